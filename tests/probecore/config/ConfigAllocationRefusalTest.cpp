// Each allocation a settings file's, a data file's and an import's reading asks for,
// refused in turn (operator new, and malloc for expat, ICU and the C library): the
// file is refused for want of memory, and says so, or read whole; never a crash, and
// no descriptor stays open.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "ConfigTestSupport.h"
#include "probecore/config/ConfigArchive.h"
#include "probecore/config/FilterConfigLocal.h"
#include "probecore/config/GeneralConfigLocal.h"
#include "probecore/config/GraphConfigLocal.h"
#include "probecore/include/NameResolver.h"
#include "probecore/config/NameTableLocal.h"
#include "probecore/config/PktEventConfigLocal.h"
#include "tests/fuzz/DataFileFuzzTargets.h"
#include "tests/support/AllocationRefusal.h"
#include "tests/support/OpenDescriptors.h"

using namespace configtest;

namespace {

// One reading: read runs with an allocation refused and says whether the file was
// read whole; judge, after it, gives the reason the user is told when it was not.
struct Reading {
    std::function<bool()> read;
    std::function<wxString()> reason;
};

// Runs a reading with allocation n refused for n = 0, 1 ... until it asks for fewer; a
// new reading (and what it reads into) is made for each n by make, outside the refusal.
void RefuseEachInTurn(const std::function<Reading()>& make) {
    LogCapture opensTheLog;
    const size_t descriptors = fdcount::OpenDescriptors();
    size_t refusals = 0;
    for (size_t n = 0;; ++n) {
        SCOPED_TRACE(n);
        LogCapture log;
        Reading reading = make();
        bool whole = false;
        bool refused = false;
        {
            const allocrefusal::RefuseNth refusing(n);
            EXPECT_NO_THROW(whole = reading.read());
            refused = refusing.Refused();
        }
        if (!whole) {
            ++refusals;
            const wxString reason = reading.reason();
            // Where not even the reason can be kept (memory is short still), the log says it.
            const bool loggedOnly =
                reason.empty() && log.Text().find("refused unread: out of memory") != std::string::npos;
            if (!loggedOnly) {
                EXPECT_NE(reason.find("not enough memory"), wxString::npos) << reason << "\n" << log.Text();
                EXPECT_EQ(reason.find("damaged"), wxString::npos) << reason << "\n" << log.Text();
            }
        }
        reading = Reading();
        EXPECT_EQ(fdcount::OpenDescriptors(), descriptors);
        if (!refused || testing::Test::HasFailure()) {
            break;
        }
    }
    EXPECT_GT(refusals, 0u);
}

// A settings file loaded by a new component of type T.
template <class T>
std::function<Reading()> SettingsLoad(const std::string& file) {
    return [path = FixturePath(file)] {
        auto component = std::make_shared<T>();
        return Reading{[component, path] { return component->Load(path); },
                       [] {
                           EXPECT_EQ(ConfigArchive::LastReport().failure, ConfigReadFailure::refused);
                           return ConfigArchive::LastReport().reason;
                       }};
    };
}

// An exchange file imported into a new component of type T.
template <class T>
std::function<Reading()> Import(const std::string& file) {
    return [path = FixturePath(file)] {
        auto component = std::make_shared<T>();
        return Reading{[component, path] { return component->Import(path); },
                       [component] { return wxString(component->GetLastError()); }};
    };
}

TEST(ConfigAllocationRefusalTest, SettingsFilesAreRefusedForMemoryOrReadWhole) {
    const struct {
        const char* file;
        std::function<Reading()> make;
    } kCases[] = {
        {"general-golden.xml", SettingsLoad<GeneralConfigLocal>("general-golden.xml")},
        {"filter-golden.xml", SettingsLoad<FilterConfigLocal>("filter-golden.xml")},
        {"graph-golden.xml", SettingsLoad<GraphConfigLocal>("graph-golden.xml")},
        {"pevt-golden.xml", SettingsLoad<PktEventConfigLocal>("pevt-golden.xml")},
        {"nametable-golden.xml", SettingsLoad<NameTableLocal>("nametable-golden.xml")},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.file);
        RefuseEachInTurn(c.make);
    }
}

TEST(ConfigAllocationRefusalTest, ImportsAreRefusedForMemoryOrReadWhole) {
    const struct {
        const char* file;
        std::function<Reading()> make;
    } kCases[] = {
        {"nametable-golden.xml", Import<NameTableLocal>("nametable-golden.xml")},
        {"graph-golden.xml", Import<GraphConfigLocal>("graph-golden.xml")},
        {"filter-golden.xml", Import<FilterConfigLocal>("filter-golden.xml")},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.file);
        RefuseEachInTurn(c.make);
    }
}

// The resolver's data file, read as a configuration folder's "wellknownip.xml" (whose
// two reserved entries a whole reading leaves out and names).
TEST(ConfigAllocationRefusalTest, ADataFileIsRefusedForMemoryOrReadWhole) {
    TempDir folder;
    WriteFile(folder.Path() + "wellknownip.xml", ReadFile(FixturePath("nametable-wellknownip.xml")));
    const auto reasonOf = [](const fuzz::DataFolderManager& manager) {
        return manager.GetUnreadFiles().empty() ? wxString() : manager.GetUnreadFiles().front().reason;
    };
    const auto read = [](fuzz::DataFolderManager& manager) {
        NameResolver::SetConfigManager(&manager);
        NameResolver::SetConfigManager(nullptr);
    };
    fuzz::DataFolderManager first(folder.Path());
    read(first);
    const wxString whole = reasonOf(first);
    ASSERT_EQ(whole, "2 entries were left out.");
    RefuseEachInTurn([&] {
        auto manager = std::make_shared<fuzz::DataFolderManager>(folder.Path());
        // Whole: the same two entries left out, and nothing else unread.
        return Reading{[manager, read, &whole] {
                           read(*manager);
                           const auto& unread = manager->GetUnreadFiles();
                           return unread.size() == 1 && unread.front().leftOut == 2 &&
                                  unread.front().reason.length() == whole.length();
                       },
                       [manager, reasonOf] { return reasonOf(*manager); }};
    });
}

}  // namespace
