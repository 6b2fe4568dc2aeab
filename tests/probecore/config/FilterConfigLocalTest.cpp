#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "probecore/config/FilterConfigLocal.h"
#include "probecore/config/OwnedPointerArchive.h"
#include "probecore/config/SettingsXmlGuard.h"
#include "probecore/include/RuleData.h"
#include "tests/probecore/config/ConfigTestSupport.h"

using namespace configtest;

namespace {

class FilterConfigTest : public ::testing::Test {
protected:
    std::string Path(const std::string& name) const { return m_dir.Path() + name; }
    std::string Log() const { return m_log.Text(); }

    TempDir m_dir;
    LogCapture m_log;
};

FilterData* MakeFilter(const std::wstring& name) {
    auto* filter = new FilterData;
    filter->SetName(name.c_str());
    return filter;
}

void Fill(FilterConfigLocal& config, unsigned count) {
    for (unsigned i = 0; i < count; ++i) {
        ASSERT_TRUE(config.AddFilter(MakeFilter(L"filter " + std::to_wstring(i))));
    }
}

std::vector<std::wstring> Names(FilterConfigLocal& config) {
    std::vector<std::wstring> names;
    for (const FilterData* filter : config.GetFilters()) {
        names.push_back(filter->GetName());
    }
    return names;
}

// A readable picture of a rule tree: kind, not-flag, summary, then the children.
std::wstring Shape(const std::vector<RuleData*>& rules) {
    std::wstring text;
    for (const RuleData* rule : rules) {
        text += std::wstring(L"[") + rule->GetName() + (rule->IsNot() ? L" not " : L" ") + rule->GetSummary();
        text += Shape(rule->GetChildRules()) + L"]";
    }
    return text;
}

// Every kind with every field away from its default, nested three deep.
FilterData* MakeEveryKind() {
    auto* filter = MakeFilter(L"Gr\u00fc\u00dfe \u65e5\u672c <&>");
    filter->SetComment(L"Kommentar \u00e9\u00e8 \"quoted\"");
    filter->SetColour(0x00C08040);

    auto* address = new RuleDataAddress;
    address->SetAddress1(ADDRESS_MAC, "00:11:22:33:44:55");
    address->SetAddress2(ADDRESS_MAC, "66-77-88-99-aa-bb");
    address->SetDirection(PAIR_SECOND_TO_FIRST);
    address->SetNot(true);

    auto* port = new RuleDataPort;
    port->SetPorts1(PORT_RANGE, "1024-80");
    port->SetPorts2(PORT_LIST, "53,67-68");
    port->SetDirection(PAIR_FIRST_TO_SECOND);

    auto* proto = new RuleDataProto;
    proto->SetProtoType(PROTOCOL_IPV4);
    proto->SetProtoValue(17);

    auto* length = new RuleDataLength;
    length->SetMinLength(64);
    length->SetMaxLength(1518);

    auto* pattern = new RuleDataPattern;
    pattern->SetPattern(PATTERN_HEX, L"0d 0a", ENCODE_EBCDIC, true);
    pattern->SetOffset(FROM_APPLICATION, 4, 100);

    auto* value = new RuleDataValue;
    value->SetFormat(8, ~0ull, true, false);
    value->SetOffset(FROM_NETWORK, -2);
    value->SetOptorValue(OP_LESS_EQUAL, uint64_t(-1), false);

    auto* error = new RuleDataError;
    error->SetErrors(0x41);

    // address( port( proto( length ), pattern ), value ), error
    proto->AddChildRule(length);
    port->AddChildRule(proto);
    port->AddChildRule(pattern);
    address->AddChildRule(port);
    address->AddChildRule(value);
    filter->AddRuleData(address);
    filter->AddRuleData(error);
    return filter;
}

TEST_F(FilterConfigTest, LimitIsTestedBeforeTheName) {
    FilterConfigLocal config;
    Fill(config, 499);
    ASSERT_TRUE(config.AddFilter(MakeFilter(L"last")));
    EXPECT_EQ(config.GetFilters().size(), 500u);

    std::unique_ptr<FilterData> refused(MakeFilter(L"last"));
    EXPECT_FALSE(config.AddFilter(refused.get()));
    EXPECT_STREQ(config.GetLastError(), L"Too many filters (should not more than 500)!");
    EXPECT_EQ(config.GetFilters().size(), 500u);

    ASSERT_TRUE(config.DeleteFilter(L"filter 0"));
    EXPECT_FALSE(config.AddFilter(refused.get()));
    EXPECT_STREQ(config.GetLastError(), L"The filter with the same name already exists!");
    EXPECT_EQ(config.GetFilters().size(), 499u);
}

TEST_F(FilterConfigTest, EditsRefuseWithoutChanging) {
    FilterConfigLocal config;
    EXPECT_FALSE(config.IsNeedSave());
    EXPECT_STREQ(config.GetLastError(), L"");
    Fill(config, 3);
    EXPECT_TRUE(config.IsNeedSave());

    // Keeping the name replaces the filter at its place.
    FilterData* kept = MakeFilter(L"filter 1");
    kept->SetComment(L"new");
    ASSERT_TRUE(config.ModifyFilter(L"filter 1", kept));
    EXPECT_EQ(config.GetFilters()[1], kept);

    // Renaming onto another filter's name leaves both as they were.
    std::unique_ptr<FilterData> clash(MakeFilter(L"filter 2"));
    EXPECT_FALSE(config.ModifyFilter(L"filter 1", clash.get()));
    EXPECT_STREQ(config.GetLastError(), L"The filter with the same name already exists!");
    EXPECT_EQ(config.GetFilter(L"filter 1"), kept);
    EXPECT_EQ(config.GetFilter(L"filter 1")->GetComment(), L"new");

    // An old name that is not listed is refused and the caller keeps the object.
    std::unique_ptr<FilterData> stray(MakeFilter(L"stray"));
    EXPECT_FALSE(config.ModifyFilter(L"gone", stray.get()));
    EXPECT_STREQ(config.GetLastError(), L"The filter doesn't exist!");
    EXPECT_FALSE(config.DeleteFilter(L"FILTER 0"));  // names compare exactly
    EXPECT_STREQ(config.GetLastError(), L"The filter doesn't exist!");
    EXPECT_EQ(Names(config), (std::vector<std::wstring>{L"filter 0", L"filter 1", L"filter 2"}));

    // Handing back the listed object itself keeps it listed once.
    ASSERT_TRUE(config.ModifyFilter(L"filter 1", kept));
    ASSERT_TRUE(config.DeleteFilter(L"filter 0"));
    EXPECT_EQ(config.GetFilter(L"filter 1"), kept);
    EXPECT_EQ(config.GetFilter(L"stray"), nullptr);
}

TEST_F(FilterConfigTest, LentFiltersOutliveTheirRemovalUntilTheNext) {
    FilterConfigLocal config;
    Fill(config, 4);
    FilterData* deleted = config.GetFilter(L"filter 0");
    FilterData* replaced = config.GetFilter(L"filter 1");
    ASSERT_TRUE(config.DeleteFilter(L"filter 0"));
    EXPECT_EQ(deleted->GetName(), L"filter 0");  // the sanitizer would see a freed object

    ASSERT_TRUE(config.ModifyFilter(L"filter 1", MakeFilter(L"filter 1")));
    EXPECT_EQ(replaced->GetName(), L"filter 1");

    // Every filter an import replaces stays readable until the next removal.
    FilterConfigLocal other;
    Fill(other, 4);
    ASSERT_TRUE(other.Export(Path("all.flt"), {L"filter 1", L"filter 2", L"filter 3"}));
    FilterData* second = config.GetFilter(L"filter 2");
    FilterData* third = config.GetFilter(L"filter 3");
    replaced = config.GetFilter(L"filter 1");
    ASSERT_TRUE(config.Import(Path("all.flt")));
    EXPECT_NE(config.GetFilter(L"filter 2"), second);
    EXPECT_EQ(replaced->GetName() + second->GetName() + third->GetName(), L"filter 1filter 2filter 3");
    EXPECT_EQ(Names(config), (std::vector<std::wstring>{L"filter 1", L"filter 2", L"filter 3"}));

    // A second load retires the filters it replaces the same way; they used to be
    // deleted twice, once by the load and once at the next removal.
    FilterData* beforeReload = config.GetFilter(L"filter 2");
    ASSERT_TRUE(config.Load(Path("all.flt")));
    EXPECT_EQ(beforeReload->GetName(), L"filter 2");
    ASSERT_TRUE(config.Load(Path("all.flt")));
}

TEST_F(FilterConfigTest, EveryKindRoundTripsWithItsShape) {
    FilterConfigLocal config;
    ASSERT_TRUE(config.AddFilter(MakeEveryKind()));
    ASSERT_TRUE(config.AddFilter(MakeFilter(L"")));
    ASSERT_TRUE(config.Save(Path("filter.xml")));
    EXPECT_TRUE(config.IsNeedSave());  // once changed, written at every save-all

    // The stored form is fixed: element names, order, class names, -1 as its 64 bits.
    EXPECT_EQ(ReadFile(Path("filter.xml")), ReadFile(FixturePath("filter-golden.xml")));

    FilterConfigLocal loaded;
    ASSERT_TRUE(loaded.Load(FixturePath("filter-golden.xml")));
    EXPECT_FALSE(loaded.IsNeedSave());
    // The filter with the blank name is left out, as an import leaves it out.
    ASSERT_EQ(loaded.GetFilters().size(), 1u);
    const FilterData* original = config.GetFilters()[0];
    const FilterData* read = loaded.GetFilters()[0];
    EXPECT_EQ(read->GetName(), original->GetName());
    EXPECT_EQ(read->GetComment(), original->GetComment());
    EXPECT_EQ(read->GetColour(), 0x00C08040u);
    EXPECT_EQ(Shape(read->GetRuleDatas()), Shape(original->GetRuleDatas()));
    EXPECT_EQ(Shape(read->GetRuleDatas()),
              L"[Address not 00:11:22:33:44:55 <- 66:77:88:99:aa:bb"
              L"[Port 1024-80 -> 53,67-68[Protocol IPv4 - UDP[Length >=64 & <=1518]][Pattern 0d 0a]]"
              L"[Value (FI-2)&0xFFFFFFFFFFFFFFFF <= -1]][Error C,S]");

    const auto* address = static_cast<const RuleDataAddress*>(read->GetRuleDatas()[0]);
    const auto* port = static_cast<const RuleDataPort*>(address->GetChildRules()[0]);
    EXPECT_EQ(port->GetPortType1(), PORT_RANGE);
    EXPECT_EQ(port->GetPortType2(), PORT_LIST);
    const auto* pattern = static_cast<const RuleDataPattern*>(port->GetChildRules()[1]);
    EXPECT_EQ(pattern->GetPatternType(), PATTERN_HEX);
    EXPECT_EQ(pattern->GetTextEncode(), ENCODE_EBCDIC);
    EXPECT_FALSE(pattern->IsCaseSensitive());
    EXPECT_EQ(pattern->GetOffsetFrom(), FROM_APPLICATION);
    EXPECT_EQ(pattern->GetStartOffset(), 4u);
    EXPECT_EQ(pattern->GetEndOffset(), 100u);
    const auto* value = static_cast<const RuleDataValue*>(address->GetChildRules()[1]);
    EXPECT_EQ(value->GetLength(), 8);
    EXPECT_TRUE(value->IsSigned());
    EXPECT_FALSE(value->IsBigEndian());
    EXPECT_EQ(value->GetValue(), uint64_t(-1));
    EXPECT_EQ(value->GetOffset(), -2);
    EXPECT_EQ(read->GetRuleDatas()[1]->GetType(), RULE_ERROR);

    // A copy of a filter is independent of it.
    std::unique_ptr<FilterData> copy(read->Clone());
    loaded.GetFilters()[0]->DeleteRuleDatas();
    EXPECT_EQ(Shape(copy->GetRuleDatas()), Shape(original->GetRuleDatas()));
}

TEST_F(FilterConfigTest, SetRulesMayBeGivenTheFiltersOwnRules) {
    std::unique_ptr<FilterData> filter(MakeEveryKind());
    const std::wstring shape = Shape(filter->GetRuleDatas());
    filter->SetRules(filter->GetRuleDatas());
    EXPECT_EQ(Shape(filter->GetRuleDatas()), shape);

    std::vector<RuleData*> rules = filter->GetRuleDatas();
    rules.push_back(rules[0]);  // named twice, taken once
    rules.erase(rules.begin() + 1);
    rules.push_back(new RuleDataLength);
    filter->SetRules(rules);  // the error rule is deleted, the others kept
    ASSERT_EQ(filter->GetRuleDatas().size(), 2u);
    EXPECT_EQ(filter->GetRuleDatas()[1]->GetType(), RULE_LENGTH);

    std::unique_ptr<FilterData> fresh(new FilterData);
    EXPECT_EQ(fresh->GetName(), L"Untitled");
    EXPECT_EQ(fresh->GetColour(), 0u);
}

TEST_F(FilterConfigTest, DamagedFilesAreRefusedWhole) {
    // Each would own one object twice, recurse for ever, or hold a null rule.
    struct Case {
        const char* file;
        const char* reason;
    };
    const Case cases[] = {
        {"filter-shared-rule.xml", "an object is named twice or inside itself"},
        {"filter-shared-filter.xml", "an object is named twice or inside itself"},
        {"filter-cycle.xml", "an object is named twice or inside itself"},
        {"filter-null-item.xml", "a list holds a null item"},
    };
    for (const Case& c : cases) {
        FilterConfigLocal config;
        Fill(config, 2);
        const std::vector<FilterData*> before = config.GetFilters();
        LogCapture log;
        EXPECT_FALSE(config.Load(FixturePath(c.file))) << c.file;
        EXPECT_FALSE(config.Import(FixturePath(c.file))) << c.file;
        EXPECT_EQ(config.GetFilters(), before) << c.file;
        EXPECT_NE(log.Text().find("Failed to read config file:"), std::string::npos) << c.file;
        EXPECT_NE(log.Text().find("file=" + FixturePath(c.file) + ", err:" + c.reason), std::string::npos)
            << c.file;
    }
}

TEST_F(FilterConfigTest, RuleTreesNestOnlySoDeep) {
    auto nested = [](int depth) {
        auto* filter = MakeFilter(L"deep");
        RuleData* parent = new RuleDataLength;
        filter->AddRuleData(parent);
        for (int i = 1; i < depth; ++i) {
            RuleData* child = new RuleDataLength;
            parent->AddChildRule(child);
            parent = child;
        }
        return filter;
    };
    // The filter list and the filter's own list count as two levels.
    for (int depth : {OwnedPointers::kMaxNesting - 2, OwnedPointers::kMaxNesting - 1}) {
        FilterConfigLocal config;
        config.AddFilter(nested(depth));
        ASSERT_TRUE(config.Save(Path("deep.xml")));
        FilterConfigLocal loaded;
        LogCapture log;
        const bool refused = depth == OwnedPointers::kMaxNesting - 1;
        EXPECT_EQ(loaded.Load(Path("deep.xml")), !refused) << depth;
        EXPECT_EQ(log.Text().find("lists nested too deep") != std::string::npos, refused) << depth;
    }
}

TEST_F(FilterConfigTest, ExportWritesEachChosenFilterOnce) {
    FilterConfigLocal config;
    Fill(config, 3);
    config.SetNeedSave(false);

    EXPECT_FALSE(config.Export(Path("none.flt"), {}));
    EXPECT_FALSE(Exists(Path("none.flt")));

    ASSERT_TRUE(config.Export(Path("unknown.flt"), {L"nobody"}));
    EXPECT_NE(ReadFile(Path("unknown.flt")).find("<count>0</count>"), std::string::npos);

    ASSERT_TRUE(config.Export(Path("two.flt"), {L"filter 2", L"nobody", L"filter 0", L"filter 2"}));
    FilterConfigLocal imported;
    ASSERT_TRUE(imported.Import(Path("two.flt")));
    EXPECT_EQ(Names(imported), (std::vector<std::wstring>{L"filter 2", L"filter 0"}));

    ASSERT_TRUE(config.Export(Path("missing/dir/x.flt"), {L"filter 1"}) == false);
    EXPECT_NE(Log().find("Failed to open config file: " + Path("missing/dir/x.flt")), std::string::npos);
    EXPECT_EQ(Names(config), (std::vector<std::wstring>{L"filter 0", L"filter 1", L"filter 2"}));
    EXPECT_FALSE(config.IsNeedSave());
}

TEST_F(FilterConfigTest, ExportAllWritesEveryFilterAndAnEmptyList) {
    FilterConfigLocal empty;
    ASSERT_TRUE(empty.ExportAll(Path("none.flt")));
    FilterConfigLocal config;
    Fill(config, 3);
    ASSERT_TRUE(config.Import(Path("none.flt")));
    EXPECT_EQ(config.GetFilters().size(), 3u) << "an empty export imports as nothing";

    ASSERT_TRUE(config.ExportAll(Path("all.flt")));
    FilterConfigLocal back;
    ImportCounts counts;
    ASSERT_TRUE(back.Import(Path("all.flt"), counts));
    ASSERT_EQ(back.GetFilters().size(), 3u);
    EXPECT_EQ(counts.added, 3u);
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(back.GetFilters()[i]->GetName(), config.GetFilters()[i]->GetName());
    }
    EXPECT_FALSE(config.ExportAll(Path("no such folder/all.flt")));
}

TEST_F(FilterConfigTest, ImportMergesUpToTheLimit) {
    FilterConfigLocal source;
    ASSERT_TRUE(source.AddFilter(MakeFilter(L"filter 3")));
    ASSERT_TRUE(source.AddFilter(MakeFilter(L"new 1")));
    ASSERT_TRUE(source.AddFilter(MakeFilter(L"new 2")));
    ASSERT_TRUE(source.AddFilter(MakeFilter(L"new 3")));
    source.GetFilter(L"filter 3")->SetComment(L"imported");
    ASSERT_TRUE(source.Save(Path("in.flt")));

    FilterConfigLocal config;
    Fill(config, 499);
    config.SetNeedSave(false);
    ImportCounts counts;
    ASSERT_TRUE(config.Import(Path("in.flt"), counts));
    EXPECT_EQ(counts.added, 1u);
    EXPECT_EQ(counts.replaced, 1u);
    EXPECT_EQ(counts.refused, 2u);
    EXPECT_TRUE(config.IsNeedSave());
    ASSERT_EQ(config.GetFilters().size(), 500u);
    EXPECT_EQ(config.GetFilters()[3]->GetComment(), L"imported");  // replaced in place
    EXPECT_EQ(config.GetFilters()[499]->GetName(), L"new 1");
    const std::string log = Log();
    const std::string line = "The number of filter exceeds the limit (500)";
    ASSERT_NE(log.find(line), std::string::npos);
    EXPECT_EQ(log.find(line, log.find(line) + 1), std::string::npos);  // once

    // A full list still takes replacements, also those after a refused filter.
    source.GetFilter(L"filter 3")->SetComment(L"again");
    ASSERT_TRUE(source.AddFilter(MakeFilter(L"filter 7")));
    source.GetFilter(L"filter 7")->SetComment(L"after the refused");
    ASSERT_TRUE(source.Save(Path("in.flt")));
    ASSERT_TRUE(config.Import(Path("in.flt"), counts));
    EXPECT_EQ(config.GetFilters()[3]->GetComment(), L"again");
    EXPECT_EQ(config.GetFilters()[7]->GetComment(), L"after the refused");
    EXPECT_EQ(config.GetFilters().size(), 500u);
    EXPECT_EQ(counts.added, 0u);
    EXPECT_EQ(counts.replaced, 3u);  // filter 3, new 1, filter 7
    EXPECT_EQ(counts.refused, 2u);

    EXPECT_FALSE(config.Import(Path("absent.flt"), counts));
    EXPECT_EQ(counts.added + counts.replaced + counts.refused, 0u);
}

TEST_F(FilterConfigTest, AnyRootNameLoadsAndTheDefaultFileReads) {
    std::string text = ReadFile(FixturePath("filter-golden.xml"));
    // Files of archive library version 5 read as well.
    const std::string version = "version=\"18\"";
    text.replace(text.find(version), version.size(), "version=\"5\"");
    for (const char* root : {"filter_config", "filterConfig"}) {
        const std::string name = std::string(root) + ".xml";
        std::string renamed = text;
        for (size_t at = 0; (at = renamed.find("filter_config", at)) != std::string::npos; at += 1) {
            renamed.replace(at, 13, root);
        }
        WriteFile(Path(name), renamed);
        FilterConfigLocal config;
        EXPECT_TRUE(config.Load(Path(name))) << root;
        EXPECT_EQ(config.GetFilters().size(), 1u) << root;  // and one with a blank name, left out
    }

    FilterConfigLocal shipped;
    ASSERT_TRUE(shipped.Load(std::string(TARVINE_TEST_DIR) + "/../probecore/config/data/filter.dft"));
    EXPECT_FALSE(shipped.GetFilters().empty());
    for (const FilterData* filter : shipped.GetFilters()) {
        EXPECT_FALSE(filter->GetRuleDatas().empty()) << filter->GetName();
    }
}

// Filters the editor refuses used to be imported as they were: a 100 MB name was
// stored and written at exit.
TEST_F(FilterConfigTest, ImportRefusesWhatTheEditorRefusesAndCountsIt) {
    const struct {
        const char* what;
        std::wstring name;
        size_t commentLength;
    } kCases[] = {
        {"empty name", L"", 0},
        {"name of 101 characters", std::wstring(101, L'n'), 0},
        {"name of the longest text a file holds", std::wstring(kMaxXmlTextCharacters, L'n'), 0},
        {"line break", L"two\nlines", 0},
        {"escape", L"esc\x1b[31m", 0},
        {"C1 control", L"c1\x85", 0},
        {"right-to-left override", L"evil\u202etxt.exe", 0},
        {"isolate", L"a\u2067b", 0},
        {"blanks only", L"   ", 0},
        {"no-break and ideographic spaces only", L"\u00a0\u3000", 0},
        {"zero-width space", L"exa\u200bmple", 0},
        {"tag character", L"flag\U000E0041", 0},
        {"comment of 201 characters", L"fine", 201},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.what);
        FilterConfigLocal source;
        FilterData* bad = MakeFilter(c.name);
        bad->SetComment(std::wstring(c.commentLength, L'c').c_str());
        source.GetFilters().push_back(bad);  // as a file could hold it
        ASSERT_TRUE(source.AddFilter(MakeFilter(L"good")));
        ASSERT_TRUE(source.Save(Path("in.flt")));
        PutBackRaw(Path("in.flt"), "\x1b");

        FilterConfigLocal config;
        Fill(config, 2);
        ImportCounts counts;
        ASSERT_TRUE(config.Import(Path("in.flt"), counts));
        EXPECT_EQ(counts.invalid, 1u);
        EXPECT_EQ(counts.added, 1u);
        EXPECT_EQ(Names(config), (std::vector<std::wstring>{L"filter 0", L"filter 1", L"good"}));
    }
    // The longest the editor takes passes.
    FilterConfigLocal source;
    FilterData* longest = MakeFilter(std::wstring(100, L'\u00e9'));
    longest->SetComment(std::wstring(200, L'c').c_str());
    ASSERT_TRUE(source.AddFilter(longest));
    ASSERT_TRUE(source.Save(Path("in.flt")));
    FilterConfigLocal config;
    ImportCounts counts;
    ASSERT_TRUE(config.Import(Path("in.flt"), counts));
    EXPECT_EQ(counts.added, 1u);
    EXPECT_EQ(counts.invalid, 0u);
    // An NFD name is brought to the form the editor keeps: it used to be dropped.
    FilterConfigLocal decomposed;
    decomposed.GetFilters().push_back(MakeFilter(L"cafe\u0301"));
    ASSERT_TRUE(decomposed.Save(Path("nfd.flt")));
    ASSERT_TRUE(config.Import(Path("nfd.flt"), counts));
    EXPECT_EQ(counts.added, 1u);
    EXPECT_EQ(Names(config).back(), L"caf\u00e9");
    // A name of the most characters that compose within the length is kept composed; one
    // more is too long.
    std::wstring widest;
    for (size_t i = 0; i < IFilterConfig::kMaxNameLength; ++i) {
        widest += L"\u03b1\u0314\u0342\u0345";  // U+1F87 decomposed
    }
    ASSERT_EQ(widest.size(), IFilterConfig::kMaxNameLength * kMaxCharactersComposedIntoOne);
    for (const std::wstring& name : {widest, widest + L"\u03b1"}) {
        FilterConfigLocal wide;
        wide.GetFilters().push_back(MakeFilter(name));
        ASSERT_TRUE(wide.Save(Path("wide.flt")));
        FilterConfigLocal into;
        ASSERT_TRUE(into.Import(Path("wide.flt"), counts));
        EXPECT_EQ(counts.added, name == widest ? 1u : 0u);
        if (name == widest) {
            EXPECT_EQ(Names(into).back(), std::wstring(IFilterConfig::kMaxNameLength, L'\u1f87'));
        }
    }
}

// A name too long for any composing to bring within the limit is read only as far as
// shows that: the filter is refused as before, the others are taken, and the notice
// names it by that much (with a character no name may hold, when it stands there).
TEST_F(FilterConfigTest, ANameTooLongToKeepIsReadOnlyAsFarAsShowsIt) {
    const size_t kRead = IFilterConfig::kMaxNameLength * kMaxCharactersComposedIntoOne + 1;
    const std::wstring kLong(kMaxXmlTextCharacters - 8, L'n');
    const struct {
        const char* what;
        std::wstring name;
        char32_t character;  // named in the notice, at position
        size_t position;
    } kCases[] = {
        {"a name of plain letters", kLong, 0, 0},
        {"an override within what is read", L"ab\u202e" + kLong, U'\u202e', 3},
        {"an override past what is read", kLong + L"\u202e", 0, 0},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.what);
        FilterConfigLocal source;
        source.GetFilters().push_back(MakeFilter(c.name));  // as a file could hold it
        ASSERT_TRUE(source.AddFilter(MakeFilter(L"good")));
        ASSERT_TRUE(source.Save(Path("long.flt")));
        for (const bool load : {false, true}) {
            FilterConfigLocal config;
            ImportCounts counts;
            if (load) {
                ASSERT_TRUE(config.Load(Path("long.flt")));
                EXPECT_EQ(config.GetLeftOutOnLoad(), 1u);
                counts.leftOut = config.GetLeftOutEntriesOnLoad();
            } else {
                ASSERT_TRUE(config.Import(Path("long.flt"), counts));
                EXPECT_EQ(counts.invalid, 1u);
            }
            EXPECT_EQ(Names(config), std::vector<std::wstring>{L"good"});
            ASSERT_EQ(counts.leftOut.size(), 1u);
            EXPECT_TRUE(counts.leftOut[0].key == c.name.substr(0, kRead));
            EXPECT_EQ(counts.leftOut[0].character, c.character);
            EXPECT_EQ(counts.leftOut[0].position, c.position);
        }
    }
}

// A blank name in the user's own filter file loaded as an empty row, though an import
// refuses it: the file passes the import's check, a refused filter is left out and
// the file is kept aside at the next save.
TEST_F(FilterConfigTest, OwnFileRefusesWhatImportRefuses) {
    for (const std::wstring& name : {std::wstring(), std::wstring(L"   "), std::wstring(L"a\u202eb")}) {
        SCOPED_TRACE(testing::PrintToString(name));
        FilterConfigLocal source;
        ASSERT_TRUE(source.AddFilter(MakeFilter(L"first")));
        source.GetFilters().push_back(MakeFilter(name));  // as a file could hold it
        ASSERT_TRUE(source.AddFilter(MakeFilter(L"last")));
        ASSERT_TRUE(source.Save(Path("filter.xml")));
        const std::string bytes = ReadFile(Path("filter.xml"));

        FilterConfigLocal config;
        ASSERT_TRUE(config.Load(Path("filter.xml")));
        EXPECT_EQ(Names(config), (std::vector<std::wstring>{L"first", L"last"}));
        config.SetNeedSave(true);
        ASSERT_TRUE(config.Save(Path("filter.xml")));
        EXPECT_TRUE(ReadFile(Path("filter.xml.bak")) == bytes) << "the user's file is kept aside";
        std::filesystem::remove(Path("filter.xml.bak"));
    }
}

// A file far beyond what 500 filters make is refused by its size, before any of it
// is parsed: nothing changes, and the reason is there for the window to show.
TEST_F(FilterConfigTest, ImportRefusesAFileFarTooLargeUnread) {
    FilterConfigLocal source;
    ASSERT_TRUE(source.AddFilter(MakeFilter(L"NAME")));
    ASSERT_TRUE(source.Save(Path("small.flt")));
    std::string text = ReadFile(Path("small.flt"));
    const size_t at = text.find("NAME");
    ASSERT_NE(at, std::string::npos);
    // One filter whose name makes the file one byte too large.
    text.replace(at, 4, std::string(IFilterConfig::kMaxImportBytes + 1 - (text.size() - 4), 'n'));
    ASSERT_EQ(text.size(), IFilterConfig::kMaxImportBytes + 1);
    WriteFile(Path("huge.flt"), text);

    FilterConfigLocal config;
    Fill(config, 2);
    config.SetNeedSave(false);
    ImportCounts counts;
    EXPECT_FALSE(config.Import(Path("huge.flt"), counts));
    EXPECT_EQ(counts.added + counts.replaced + counts.refused + counts.invalid, 0u);
    EXPECT_EQ(Names(config), (std::vector<std::wstring>{L"filter 0", L"filter 1"}));
    EXPECT_FALSE(config.IsNeedSave());
    const std::wstring reason = config.GetLastError();
    EXPECT_NE(reason.find(L"too large to import: 16777217 bytes"), std::wstring::npos) << wxString(reason);
    EXPECT_NE(Log().find(Path("huge.flt") + " refused unread: 16777217 bytes > 16777216"),
              std::string::npos)
        << Log();
    // Refused before the parser saw it: no parse failure was logged.
    EXPECT_EQ(Log().find("Failed to read config file"), std::string::npos) << Log();

    // Not a regular file: refused too (a pipe or a device could be read for ever).
    EXPECT_FALSE(config.Import("/dev/zero", counts));
    EXPECT_NE(std::wstring(config.GetLastError()).find(L"is not a file that can be imported"),
              std::wstring::npos);
    // A damaged file's reason names the file, the line and what is wrong (it used to
    // be only in the log, the box said just that the import failed).
    WriteFile(Path("damaged.flt"), "<?xml version=\"1.0\"?>\n\n<not a filter file");
    EXPECT_FALSE(config.Import(Path("damaged.flt"), counts));
    EXPECT_EQ(wxString(config.GetLastError()),
              "\"" + Path("damaged.flt") +
                  "\" is damaged at line 3: not well-formed (invalid token).");
    EXPECT_EQ(Names(config), (std::vector<std::wstring>{L"filter 0", L"filter 1"}));
}

// An archive of a library version this program does not know used to be read
// as if it were its own.
TEST_F(FilterConfigTest, ImportRefusesAnUnknownArchiveVersion) {
    FilterConfigLocal source;
    ASSERT_TRUE(source.AddFilter(MakeFilter(L"web")));
    ASSERT_TRUE(source.Save(Path("in.flt")));
    const std::string text = ReadFile(Path("in.flt"));
    const std::string signature = "signature=\"serialization::archive\" version=\"";
    const size_t at = text.find(signature);
    ASSERT_NE(at, std::string::npos);
    const size_t end = text.find('"', at + signature.size());
    for (const char* version : {"4294967295", "65535", "19"}) {
        SCOPED_TRACE(version);
        std::string changed = text;
        changed.replace(at + signature.size(), end - at - signature.size(), version);
        WriteFile(Path("version.flt"), changed);
        FilterConfigLocal config;
        ImportCounts counts;
        EXPECT_FALSE(config.Import(Path("version.flt"), counts));
        EXPECT_TRUE(config.GetFilters().empty());
    }
    FilterConfigLocal config;
    EXPECT_TRUE(config.Import(Path("in.flt")));
}

// The reason of a refused import named the file through a conversion that gave an
// empty text for a name that is not UTF-8; it shows the name with the bad byte
// written out.
TEST_F(FilterConfigTest, ImportReasonNamesAFileWhoseNameIsNotUtf8) {
    const std::string path = Path("caf\xE9.flt");  // Latin-1
    WriteFile(path, std::string(IFilterConfig::kMaxImportBytes + 1, ' '));
    FilterConfigLocal config;
    ImportCounts counts;
    EXPECT_FALSE(config.Import(path, counts));
    const std::wstring reason = config.GetLastError();
    EXPECT_NE(reason.find(L"caf\\xe9.flt\" is too large to import"), std::wstring::npos) << wxString(reason);
    WriteFile(path, "<?xml damaged");
    EXPECT_FALSE(config.Import(path, counts));
    EXPECT_NE(std::wstring(config.GetLastError()).find(L"caf\\xe9.flt\" is damaged at line 1"), std::wstring::npos)
        << wxString(config.GetLastError());
}

// An import read off the window's thread is stopped by its progress callback: the
// import is marked cancelled, applying it changes nothing and nothing is logged as
// damaged.
TEST_F(FilterConfigTest, AnImportReadStoppedByItsCallbackChangesNothing) {
    FilterConfigLocal source;
    Fill(source, 3);
    ASSERT_TRUE(source.ExportAll(Path("three.flt")));
    FilterConfigLocal config;
    Fill(config, 1);
    config.SetNeedSave(false);
    int calls = 0;
    auto stop = [](void* context, unsigned) {
        ++*static_cast<int*>(context);
        return false;
    };
    const std::unique_ptr<ExchangeConfig::FileImport> file = config.NewImport(Path("three.flt"));
    file->Read(stop, &calls);
    EXPECT_GT(calls, 0);
    EXPECT_TRUE(file->IsCancelled());
    ImportCounts counts;
    EXPECT_FALSE(file->Apply(counts));
    EXPECT_EQ(Names(config), (std::vector<std::wstring>{L"filter 0"}));
    EXPECT_FALSE(config.IsNeedSave());
    EXPECT_EQ(Log().find("Failed to read config file"), std::string::npos) << Log();

    // Read whole, with the progress heard up to the end, it merges as Import does.
    std::vector<unsigned> heard;
    auto listen = [](void* context, unsigned percent) {
        static_cast<std::vector<unsigned>*>(context)->push_back(percent);
        return true;
    };
    const std::unique_ptr<ExchangeConfig::FileImport> whole = config.NewImport(Path("three.flt"));
    whole->Read(listen, &heard);
    EXPECT_FALSE(whole->IsCancelled());
    EXPECT_FALSE(heard.empty());
    EXPECT_TRUE(std::is_sorted(heard.begin(), heard.end()));
    ASSERT_TRUE(whole->Apply(counts));
    EXPECT_EQ(counts.added, 2u);
    EXPECT_EQ(counts.replaced, 1u);
}

}  // namespace
