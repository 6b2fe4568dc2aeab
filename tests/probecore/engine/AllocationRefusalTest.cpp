// Each allocation a file's reading asks for, refused in turn: the file is refused for
// want of memory or read whole, never a crash, and no descriptor stays open.

#include <gtest/gtest.h>

#include <string>

#include "EngineTestSupport.h"
#include "probecore/engine/TraceFileObjLocal.h"
#include "probecore/include/IVaEngine.h"
#include "probecore/stats/PhysicalStat.h"
#include "tests/CaptureReference.h"
#include "tests/support/AllocationRefusal.h"
#include "tests/support/OpenDescriptors.h"

namespace {

const StatisticId kPacketsCounted = MakeStatisticId(kModulePhyGeneral, PhysicalStat::kTotalPackets);

// Opening, indexing, reading ahead and post analysis of a small real capture, with
// allocation n of the reading thread refused (operator new or the C library's, the
// libraries' own included), until the reading asks for fewer.
TEST(AllocationRefusalTest, ATraceFileIsRefusedForMemoryOrReadWhole) {
    const std::string path = capturetest::CapturePath("dns.pcap");
    enginetest::TestConfig config;
    double whole = 0;
    {
        TraceFileObjLocal object(*config);
        ASSERT_EQ(object.Load(path, nullptr, nullptr), RESULT_OK);
        ASSERT_EQ(object.DoPostAnalysis(nullptr, nullptr), RESULT_OK);
        whole = object.GetVaEngine()->GetStatistic(kPacketsCounted);
        ASSERT_GT(whole, 0);
    }
    size_t refusedLoads = 0;
    size_t stoppedAnalyses = 0;
    configtest::LogCapture opensTheLog;
    const size_t descriptors = fdcount::OpenDescriptors();
    for (size_t n = 0;; ++n) {
        SCOPED_TRACE(n);
        configtest::LogCapture log;
        uint32_t loaded = RESULT_OK;
        uint32_t analysed = RESULT_OK;
        double counted = 0;
        bool refused = false;
        TraceFileRefusalKind refusal = TraceFileRefusalKind::None;
        {
            TraceFileObjLocal object(*config);
            const allocrefusal::RefuseNth refusing(n);
            loaded = object.Load(path, nullptr, nullptr);
            refusal = object.GetLoadRefusal().kind;
            if (loaded == RESULT_OK) {
                analysed = object.DoPostAnalysis(nullptr, nullptr);
                counted = object.GetVaEngine()->GetStatistic(kPacketsCounted);
            }
            refused = refusing.Refused();
        }
        EXPECT_EQ(fdcount::OpenDescriptors(), descriptors);
        if (loaded != RESULT_OK) {
            ++refusedLoads;
            EXPECT_EQ(loaded, RESULT_FAILED);
            EXPECT_EQ(refusal, TraceFileRefusalKind::OutOfMemory);
            EXPECT_NE(log.Text().find(path + ": refused unread: out of memory"), std::string::npos) << log.Text();
        } else if (analysed != RESULT_OK) {
            ++stoppedAnalyses;
            EXPECT_EQ(analysed, RESULT_FAILED);
            EXPECT_NE(log.Text().find(path + ": analysis stopped: out of memory"), std::string::npos)
                << log.Text();
        } else {
            EXPECT_EQ(counted, whole);
        }
        if (!refused || testing::Test::HasFailure()) {
            break;
        }
    }
    EXPECT_GT(refusedLoads, 0u);
    EXPECT_GT(stoppedAnalyses, 0u);
}

}  // namespace
