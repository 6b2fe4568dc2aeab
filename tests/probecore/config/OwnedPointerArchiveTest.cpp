// Reading objects owned through pointers from files this program did not write:
// the class numbers of a file are names within it, never indexes the archive
// trusts, and a file whose pointers name the wrong things is damaged, not a crash.

#include <gtest/gtest.h>

#include <string>

#include "ConfigTestSupport.h"
#include "probecore/config/ComponentConfigLocal.h"
#include "probecore/config/EventSettingLocal.h"
#include "probecore/config/FilterConfigLocal.h"

using namespace configtest;

namespace {

// The component loaded from fixture, saved again; "" when the load fails.
template <class Component>
std::string LoadedAndSaved(const std::string& fixture) {
    Component component;
    return component.Load(FixturePath(fixture)) ? Saved(component) : std::string();
}

}  // namespace

// The first three used to make the archive read and write past its class table: the
// library's own list form puts class attributes on the list, so the numbers after
// it no longer match what the reader counts, and any other numbers did the same.
TEST(OwnedPointerArchiveTest, ClassNumbersOfOtherWritersLoad) {
    const struct {
        const char* fixture;
        const char* same;  // the file it holds the same as
        bool component;    // else the event settings
    } kCases[] = {
        {"event-library-list.xml", "event-golden.xml", false},
        {"event-class-numbers.xml", "event-golden.xml", false},
        {"component-library-list.xml", "component-golden.xml", true},
        // Our own writer numbers the pointer's class after the derived one here;
        // numbers in strict order would refuse the user's own file.
        {"component-derived-first.xml", "component-derived-first.xml", true},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.fixture);
        if (c.component) {
            EXPECT_EQ(LoadedAndSaved<ComponentConfigLocal>(c.fixture), ReadFile(FixturePath(c.same)));
        } else {
            EXPECT_EQ(LoadedAndSaved<EventSettingLocal>(c.fixture), ReadFile(FixturePath(c.same)));
        }
    }
}

TEST(OwnedPointerArchiveTest, PointersNamingTheWrongThingsAreDamaged) {
    const struct {
        const char* fixture;
        const char* error;
    } kCases[] = {
        {"event-class-undefined.xml", "class 6 is not defined"},
        // The rule used to be kept and deleted as an action.
        {"event-action-of-another-kind.xml", "class \"RuleDataLength\" does not belong here"},
        // Read the class number of an earlier element, or before any the grammar's
        // uninitialised one, so it loaded or not by what memory held (kept as a
        // configuration fuzz regression too).
        {"event-class-id-missing.xml", "a pointer element carries no class_id"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.fixture);
        EventSettingLocal setting;
        ASSERT_TRUE(setting.Load(FixturePath("event-golden.xml")));
        LogCapture log;
        EXPECT_FALSE(setting.Load(FixturePath(c.fixture)));
        EXPECT_EQ(Saved(setting), ReadFile(FixturePath("event-golden.xml")));
        EXPECT_NE(log.Text().find(std::string("file=") + FixturePath(c.fixture) + ", err:" + c.error),
                  std::string::npos)
            << log.Text();
    }
}

// An action where a filter belongs, read by a component that imports: the import is
// refused and the list stays as it was.
TEST(OwnedPointerArchiveTest, ImportOfAnotherKindIsRefused) {
    TempDir dir;
    std::string text = ReadFile(FixturePath("filter-golden.xml"));
    const std::string from = "<item class_id=\"1\" tracking_level=\"1\"";
    ASSERT_NE(text.find(from), std::string::npos);
    text.replace(text.find(from), from.size(),
                 "<item class_id=\"1\" class_name=\"ActionSound\" tracking_level=\"1\"");
    WriteFile(dir.Path() + "import.xml", text);
    FilterConfigLocal filters;
    ASSERT_TRUE(filters.Load(FixturePath("filter-golden.xml")));
    const std::string before = Saved(filters);
    LogCapture log;
    EXPECT_FALSE(filters.Import(dir.Path() + "import.xml"));
    EXPECT_EQ(Saved(filters), before);
    EXPECT_NE(log.Text().find("class \"ActionSound\" does not belong here"), std::string::npos) << log.Text();
}
