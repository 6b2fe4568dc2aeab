// The engine library as the program uses it: this program includes probecore's
// exported headers (probecore/include) and nothing else of probecore.

#include <gtest/gtest.h>

#include <string>

#include "basekit/VaeLogger.h"
#include "probecore/include/IConfigManager.h"
#include "probecore/include/IModuleRoot.h"
#include "probecore/include/ITraceFileObjManager.h"
#include "tests/dissect/TraceFileTestSupport.h"

using tracetest::ReadText;

TEST(ModuleRootEndToEndTest, StartsAndStopsOnAFreshFolder) {
    const tracetest::ScratchDir program;
    IModuleRoot::Initialize(program.Path());
    VaeLogger::AddLine("----------------- START -----------------");
    IConfigManager* config = IModuleRoot::GetConfigManager();
    ASSERT_NE(config, nullptr);
    EXPECT_EQ(config->GetLogDir(), program / "log/");
    EXPECT_NE(ReadText(VaeLogger::GetCurrentFile()).find("----------------- START -----------------"),
              std::string::npos);

    ITraceFileObjManager* files = IModuleRoot::GetTraceFileObjManager();
    ASSERT_NE(files, nullptr);
    EXPECT_EQ(files->GetTraceFileCount(), 0u);
    EXPECT_FALSE(files->IsFileOpened(program / "none.pcap"));
    files->CloseTraceFileObj(program / "none.pcap");  // not open: nothing happens

    IModuleRoot::RealseInstance();
    VaeLogger::AddLine("------------------ END ------------------\r\n");
    EXPECT_NE(ReadText(VaeLogger::GetCurrentFile()).find("------------------ END ------------------"),
              std::string::npos);
}
