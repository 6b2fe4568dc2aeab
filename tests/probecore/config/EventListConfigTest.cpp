// The list behaviour that the statistic and packet event components share, run on both.

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "ConfigTestSupport.h"
#include "EventTestSupport.h"
#include "probecore/config/PktEventConfigLocal.h"
#include "probecore/config/StatEventConfigLocal.h"

using namespace configtest;
using namespace eventtest;

namespace {

// Declared without a body, so adding a component to Configs without a specialization here fails to
// compile instead of running with the wrong event type.
template <class Config>
struct ListCase;

template <>
struct ListCase<StatEventConfigLocal> {
    using Event = StatisticEvent;
    // Returned by value: a test may rename or change its samples without touching those of another
    // test.
    static std::vector<Event> Samples() { return SampleStatEvents(); }
};

template <>
struct ListCase<PktEventConfigLocal> {
    using Event = PacketEvent;
    static std::vector<Event> Samples() { return SamplePktEvents(); }
};

// The base depends on the template parameter, so the tests reach these helpers and m_dir through
// this->.
template <class Config>
class EventListConfigTest : public ::testing::Test {
protected:
    using Event = typename ListCase<Config>::Event;

    static Event Named(const std::wstring& name) {
        Event event;
        event.name = name;
        return event;
    }

    // count events named "e0", "e1" ...
    static void AddNumbered(Config& config, int count, int first = 0) {
        // A failed ASSERT leaves only this helper, not the test that called it. With count 3 and
        // first 1000 the names are e1000, e1001 and e1002.
        for (int i = first; i < first + count; ++i) {
            ASSERT_TRUE(config.AddEvent(Named(L"e" + std::to_wstring(i))));
        }
    }

    // Gives names and enabled state in list order, each entry closed by a blank: an enabled e0 and
    // a disabled e2 read "e0 e2- ".
    static std::string Names(const Config& config) {
        std::string text;
        for (const Event* event : config.GetEvents()) {
            text += wxString(event->name).utf8_string() + (event->enable ? "" : "-") + " ";
        }
        return text;
    }

    // The component's own format filled in with the limit of 500, so the log is searched for the
    // exact wording of the type under test.
    static std::string LimitLine() {
        char line[128];
        std::snprintf(line, sizeof line, Config::kLimitLine, 500);
        return line;
    }

    TempDir m_dir;
};

using Configs = ::testing::Types<StatEventConfigLocal, PktEventConfigLocal>;
TYPED_TEST_SUITE(EventListConfigTest, Configs);

TYPED_TEST(EventListConfigTest, AddRefusesAFullListAndTakenNames) {
    TypeParam config;
    // One place is left free on purpose: the refusal of e7 can then only be due to its name. E7
    // takes the 500th place, and e500, a new name, meets the limit.
    this->AddNumbered(config, 499);
    EXPECT_FALSE(config.AddEvent(this->Named(L"e7")));
    EXPECT_STREQ(config.GetLastError(), L"The event with the same name already exists!");
    // Names are compared exactly.
    EXPECT_TRUE(config.AddEvent(this->Named(L"E7")));
    EXPECT_FALSE(config.AddEvent(this->Named(L"e500")));
    EXPECT_STREQ(config.GetLastError(), L"Too many events (should not more than 500)!");
    EXPECT_EQ(config.GetEvents().size(), 500u);
    EXPECT_TRUE(config.IsNeedSave());
}

TYPED_TEST(EventListConfigTest, AddedEventsAreIndependentCopies) {
    TypeParam config;
    std::string expected;
    {
        // The block ends the samples' lifetime before the last comparison, so a copy that shared
        // an action or a rule with them would show up there.
        auto samples = ListCase<TypeParam>::Samples();
        for (const auto& event : samples) {
            ASSERT_TRUE(config.AddEvent(event));
        }
        // The braces make a vector of two pointers; parentheses would take the two addresses as
        // the begin and end of a range. The text is kept now because the samples will be gone when
        // it is compared.
        expected = Describe(std::vector{&samples[0], &samples[1]});
        EXPECT_NE(config.GetEvents()[0]->action, samples[0].action);
    }
    // The samples, their actions and rules are gone; the listed copies are intact.
    EXPECT_EQ(Describe(config.GetEvents()), expected);
}

TYPED_TEST(EventListConfigTest, ModifyAssignsInPlaceAndRefusesTakenOrMissingNames) {
    TypeParam config;
    this->AddNumbered(config, 3);
    // The adds set the flag; it is cleared so that the check further down sees the effect of
    // ModifyEvent alone.
    config.SetNeedSave(false);
    auto* second = config.GetEvents()[1];

    auto changed = ListCase<TypeParam>::Samples()[0];
    // An event that keeps its own name does not clash with itself; only a name held by another
    // event, as e2 below, is refused.
    changed.name = L"e1";
    ASSERT_TRUE(config.ModifyEvent(L"e1", changed));
    EXPECT_EQ(config.GetEvents()[1], second);
    EXPECT_EQ(Describe(*second), Describe(changed));
    EXPECT_TRUE(config.IsNeedSave());

    changed.name = L"e2";
    EXPECT_FALSE(config.ModifyEvent(L"e1", changed));
    EXPECT_STREQ(config.GetLastError(), L"The event with the same name already exists!");
    changed.name = L"renamed";
    // An unknown old name used to be reported as done.
    EXPECT_FALSE(config.ModifyEvent(L"nope", changed));
    EXPECT_STREQ(config.GetLastError(), L"The event doesn't exist!");
    ASSERT_TRUE(config.ModifyEvent(L"e1", changed));
    EXPECT_EQ(this->Names(config), "e0 renamed e2 ");
    // The listed event itself may be passed.
    ASSERT_TRUE(config.ModifyEvent(L"renamed", *second));
    // Source and target were the same object here, so an assignment that emptied the target before
    // reading the source would lose the event. The separate copy in changed tells what must be
    // left.
    EXPECT_EQ(Describe(*second), Describe(changed));
}

TYPED_TEST(EventListConfigTest, DeleteAndEnableByName) {
    TypeParam config;
    // Sets the changed flag even on an empty list, where there is no event to switch.
    config.EnableAllEvents(false);
    EXPECT_TRUE(config.IsNeedSave());
    config.SetNeedSave(false);

    this->AddNumbered(config, 3);
    config.SetNeedSave(false);
    EXPECT_FALSE(config.DeleteEvent(L"e9"));
    EXPECT_STREQ(config.GetLastError(), L"The event doesn't exist!");
    EXPECT_FALSE(config.EnableEvent(L"e9", false));
    EXPECT_STREQ(config.GetLastError(), L"The event doesn't exist!");
    // Both failed calls must leave the flag alone, or a mistyped name would cause a needless save.
    EXPECT_FALSE(config.IsNeedSave());

    // e0 is enabled already: the call sets the flag without comparing the old state with the new
    // one.
    EXPECT_TRUE(config.EnableEvent(L"e0", true));
    EXPECT_TRUE(config.IsNeedSave());
    EXPECT_TRUE(config.DeleteEvent(L"e1"));
    EXPECT_TRUE(config.EnableEvent(L"e2", false));
    EXPECT_EQ(this->Names(config), "e0 e2- ");
    config.EnableAllEvents(false);
    EXPECT_EQ(this->Names(config), "e0- e2- ");
}

TYPED_TEST(EventListConfigTest, SaveKeepsTheChangedFlagAndLoadReadsBack) {
    TypeParam saved;
    for (const auto& event : ListCase<TypeParam>::Samples()) {
        saved.AddEvent(event);
    }
    const std::string path = this->m_dir.Path() + "events.xml";
    ASSERT_TRUE(saved.Save(path));
    // Save leaves the flag set, so clearing it is up to the caller.
    EXPECT_TRUE(saved.IsNeedSave());

    TypeParam loaded;
    // These two events must vanish: the comparison after the load holds only if Load replaces the
    // list instead of adding to it.
    this->AddNumbered(loaded, 2);
    ASSERT_TRUE(loaded.Load(path));
    EXPECT_EQ(Describe(loaded.GetEvents()), Describe(saved.GetEvents()));
    EXPECT_TRUE(loaded.IsNeedSave());  // from the adds before; a load changes nothing
}

TYPED_TEST(EventListConfigTest, ImportReplacesNamedEventsInPlaceAndAppendsTheRest) {
    TypeParam source;
    auto samples = ListCase<TypeParam>::Samples();
    // The first sample takes the name of a listed event and the second keeps its own, so one
    // import covers both ways: e1 is replaced at index 1 and the other lands at index 3, making 3
    // + 1 = 4 events.
    samples[0].name = L"e1";
    source.AddEvent(samples[0]);
    source.AddEvent(samples[1]);
    const std::string path = this->m_dir.Path() + "import.evt";
    ASSERT_TRUE(source.Export(path, {L"e1", samples[1].name}));

    TypeParam config;
    this->AddNumbered(config, 3);
    config.SetNeedSave(false);
    auto* listed = config.GetEvents()[1];
    ASSERT_TRUE(config.Import(path));
    EXPECT_TRUE(config.IsNeedSave());
    ASSERT_EQ(config.GetEvents().size(), 4u);
    // Replaced where it stood, so a pointer handed out before still shows it.
    EXPECT_EQ(config.GetEvents()[1], listed);
    EXPECT_EQ(Describe(*listed), Describe(samples[0]));
    EXPECT_EQ(Describe(*config.GetEvents()[3]), Describe(samples[1]));
}

TYPED_TEST(EventListConfigTest, ImportStopsAtTheLimitWithOneLogLine) {
    TypeParam source;
    this->AddNumbered(source, 3, 1000);
    const std::string path = this->m_dir.Path() + "three.evt";
    ASSERT_TRUE(source.Export(path, {L"e1000", L"e1001", L"e1002"}));

    TypeParam config;
    this->AddNumbered(config, 499);
    LogCapture log;
    // Reaching the limit does not fail the import: 499 + 1 = 500, so e1000 gets in, e1001 and
    // e1002 stay out, and the result is still true.
    EXPECT_TRUE(config.Import(path));
    EXPECT_EQ(config.GetEvents().size(), 500u);
    EXPECT_EQ(config.GetEvents().back()->name, L"e1000");
    const std::string text = log.Text();
    const size_t first = text.find(this->LimitLine());
    ASSERT_NE(first, std::string::npos) << text;
    // Searching on from just behind the first hit finds no second one, although two events were
    // left out: the line is logged per import, not per event.
    EXPECT_EQ(text.find(this->LimitLine(), first + 1), std::string::npos);
}

TYPED_TEST(EventListConfigTest, ExportWritesTheNamedEventsOnceAndKeepsThemListed) {
    TypeParam config;
    this->AddNumbered(config, 4);
    const std::string before = Describe(config.GetEvents());

    const std::string empty = this->m_dir.Path() + "empty.evt";
    // With no names to write, Export fails before it creates a file.
    EXPECT_FALSE(config.Export(empty, {}));
    EXPECT_FALSE(Exists(empty));

    EXPECT_FALSE(config.Export(this->m_dir.Path() + "missing/folder.evt", {L"e1"}));
    EXPECT_EQ(Describe(config.GetEvents()), before);

    // A repeated name used to store the event twice, which the import then refused.
    const std::string path = this->m_dir.Path() + "some.evt";
    ASSERT_TRUE(config.Export(path, {L"e3", L"nope", L"e1", L"e3"}));
    EXPECT_EQ(Describe(config.GetEvents()), before);
    TypeParam imported;
    ASSERT_TRUE(imported.Import(path));
    // The file follows the order of the names asked for, not that of the list, where e1 stands
    // before e3. The unknown name is skipped without failing the export.
    EXPECT_EQ(this->Names(imported), "e3 e1 ");
}

// Events the editor refuses used to be imported as they were.
TYPED_TEST(EventListConfigTest, ImportRefusesWhatTheEditorRefusesAndCountsIt) {
    TypeParam source;
    const std::wstring refused[] = {L"",       std::wstring(101, L'x'), L"two\nlines",
                                    L"bell\a", L"rlo\u202eexe",         L"lrm\u200e"};
    std::vector<std::wstring> names;
    for (const std::wstring& name : refused) {
        // AddEvent takes these names as they are, which is what lets the test build such a file;
        // the name rule is applied on import.
        ASSERT_TRUE(source.AddEvent(this->Named(name)));
        names.push_back(name);
    }
    ASSERT_TRUE(source.AddEvent(this->Named(L"e1")));
    // Exactly 100 characters, though 200 bytes in UTF-8: the limit counts characters, so this one
    // is accepted while the 101 above are not.
    ASSERT_TRUE(source.AddEvent(this->Named(std::wstring(100, L'\u00fc'))));
    names.push_back(L"e1");
    names.push_back(std::wstring(100, L'\u00fc'));
    const std::string path = this->m_dir.Path() + "mixed.evt";
    ASSERT_TRUE(source.Export(path, names));
    PutBackRaw(path, "\a");

    TypeParam config;
    this->AddNumbered(config, 2);
    ImportCounts counts;
    ASSERT_TRUE(config.Import(path, counts));
    // All six are counted, but only the first five are described in leftOut; the last, with
    // U+200E, shows in the count alone.
    EXPECT_EQ(counts.invalid, std::size(refused));
    // The first named with the refused character and its position, where that is why.
    const std::pair<char32_t, size_t> named[] = {{0, 0}, {0, 0}, {U'\n', 4}, {U'\a', 5}, {U'\u202e', 4}};
    // An ASSERT, since the loop below indexes leftOut. Positions count from 1: in "two\nlines" the
    // line feed is the 4th character. An empty or overlong name has no character to blame, so both
    // values are 0.
    ASSERT_EQ(counts.leftOut.size(), std::size(named));
    for (size_t i = 0; i < std::size(named); ++i) {
        EXPECT_EQ(counts.leftOut[i].key, refused[i]) << i;
        EXPECT_EQ(unsigned(counts.leftOut[i].character), unsigned(named[i].first)) << i;
        EXPECT_EQ(counts.leftOut[i].position, named[i].second) << i;
    }
    EXPECT_EQ(counts.replaced, 1u);
    EXPECT_EQ(counts.added, 1u);
    EXPECT_EQ(counts.refused, 0u);
    // The list held e0 and e1: e1 was replaced in place and one event was appended, 2 + 1 = 3.
    ASSERT_EQ(config.GetEvents().size(), 3u);
    EXPECT_EQ(config.GetEvents()[2]->name, std::wstring(100, L'\u00fc'));

    // A file far beyond what 500 events make is refused unread, changing nothing.
    WriteFile(this->m_dir.Path() + "huge.evt", std::string(TypeParam::kMaxImportBytes + 1, '<'));
    config.SetNeedSave(false);
    LogCapture log;
    EXPECT_FALSE(config.Import(this->m_dir.Path() + "huge.evt", counts));
    EXPECT_EQ(config.GetEvents().size(), 3u);
    EXPECT_FALSE(config.IsNeedSave());
    EXPECT_NE(std::wstring(config.GetLastError()).find(L"too large to import"), std::wstring::npos);
    // The size is refused before the content is read as XML, so the log must not carry the message
    // of a failed read as well.
    EXPECT_EQ(log.Text().find("Failed to read config file"), std::string::npos) << log.Text();

    // An NFD name is brought to the form the editor keeps: it used to be dropped.
    TypeParam decomposed;
    ASSERT_TRUE(decomposed.AddEvent(this->Named(L"cafe\u0301")));
    ASSERT_TRUE(decomposed.Export(this->m_dir.Path() + "nfd.evt", {L"cafe\u0301"}));
    ASSERT_TRUE(config.Import(this->m_dir.Path() + "nfd.evt", counts));
    // The counts start afresh with an import: the first one had already left added at 1, and a
    // running sum would give 2 here.
    EXPECT_EQ(counts.added, 1u);
    EXPECT_EQ(config.GetEvents().back()->name, L"caf\u00e9");

    // At the limit the rest of the file is counted refused.
    TypeParam full;
    // Numbered from 100, the names run from e100 to e598, so e1 is not taken and needs a place of
    // its own. It gets the 500th, and the name of 100 characters is refused. The six invalid names
    // do not count as refused.
    this->AddNumbered(full, 499, 100);
    ASSERT_TRUE(full.Import(path, counts));
    EXPECT_EQ(counts.added, 1u);
    EXPECT_EQ(counts.refused, 1u);
}

}  // namespace
