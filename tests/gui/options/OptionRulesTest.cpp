// The options dialog's decisions without a window: the notice of the restart
// flags, the start page, stored values kept in range, the Decode page's columns
// and protocol colours, the languages offered over a real folder, and the
// warning texts.
#include <gtest/gtest.h>
#include <wx/ffile.h>
#include <wx/filename.h>
#include <wx/intl.h>

#include <filesystem>
#include <string>
#include <vector>

#include "gui/options/OptionRules.h"
#include "probecore/include/IGeneralConfig.h"
#include "tests/gui/support/GuiTestKit.h"

namespace {

// Checks the plain functions and row models behind the options pages by feeding them values and
// comparing the results, mostly from tables of cases. The functions turn flags, names, numbers or
// a folder into an answer, while DecodeColumns and ProtocolColourRows are filled once and then
// edited step by step. In those two tests each expectation builds on the edits before it, so the
// order of the steps matters.
const wxString kStart = "Your changes will take effect the next time you start Tarvine.";
const wxString kEither =
    "Your changes will take effect the next time you start Tarvine or open a trace file.";
const wxString kTrace = "Your changes will take effect the next time you open a trace file.";

// The flags are bits that may come together, and one notice stands for them all. With 1 | 4 the
// notice of 4 wins, and with 7 that of 2. Bit 8 has no notice, so it gives an empty text.
TEST(OptionRules, NoticeTakesFlagTwoBeforeFourBeforeOne) {
    const struct {
        uint32_t flags;
        wxString notice;
    } cases[] = {
        {0, ""},          {1, kTrace},     {2, kStart}, {4, kEither}, {1 | 2, kStart},
        {1 | 4, kEither}, {2 | 4, kStart}, {7, kStart}, {8, ""},
    };
    for (const auto& row : cases) {
        EXPECT_EQ(RestartNotice(row.flags), row.notice) << "flags " << row.flags;
    }
}

// A name that is given decides alone: "decode" with last page 2 gives 0, not 2, because an unknown
// name does not fall back to the last page. The last index counts only for an empty name and must
// be below the eight titles, so 8 gives 0.
TEST(OptionRules, StartPageIsTheNamedPageOrTheLastOne) {
    const std::vector<wxString> titles = {"Analysis Modules", "Decode",   "Matrix Map", "Graphs",
                                          "Events",           "Warnings", "Language",   "Others"};
    const struct {
        wxString name;
        int last;
        int expected;
    } cases[] = {
        {"", 0, 0},                           // first opening
        {"", 2, 2},                           // the page shown last
        {"", 8, 0},                           // a last page that is no page
        {"", -1, 0},       {"Decode", 2, 1},  // the named page, whatever was shown last
        {"Graphs", 0, 3},  {"decode", 2, 0},  // names compare case-sensitively
        {"Decode ", 2, 0},                    // and by their whole length
        {"Nowhere", 5, 0},                    // an unknown name: the first page
    };
    for (const auto& row : cases) {
        EXPECT_EQ(ChooseStartPage(titles, row.name, row.last), row.expected)
            << "\"" << row.name << "\" last " << row.last;
    }
}

TEST(OptionRules, OnlyTheMapAndGraphPagesApplyAtOnce) {
    EXPECT_TRUE(PageAppliesAtOnce("Matrix Map"));
    EXPECT_TRUE(PageAppliesAtOnce("Graphs"));
    for (const char* page : {"", "Decode", "Analysis Modules", "Others", "graphs"}) {
        EXPECT_FALSE(PageAppliesAtOnce(page)) << page;
    }
}

TEST(OptionRules, StoredValuesAreKeptInRange) {
    // The arguments are value, number of choices and fallback. With two choices only 0 and 1 are
    // valid, so 2 falls back to 1 and -1 to 0.
    EXPECT_EQ(ValidChoice(1, 2, 0), 1);
    EXPECT_EQ(ValidChoice(2, 2, 1), 1);
    EXPECT_EQ(ValidChoice(-1, 2, 0), 0);
    // Both limits belong to the range: 99 is raised to 100, while 100000 stays as it is.
    EXPECT_EQ(ClampToRange(99, OptionLimits::kTableMin, OptionLimits::kTableMax), 100);
    EXPECT_EQ(ClampToRange(100000, OptionLimits::kTableMin, OptionLimits::kTableMax), 100000);
    EXPECT_EQ(ClampToRange(4097, OptionLimits::kVlanMin, OptionLimits::kVlanMax), 4096);
    EXPECT_EQ(ClampToRange(0, OptionLimits::kFilesMin, OptionLimits::kFilesMax), 1);
    EXPECT_EQ(ClampToRange(11, OptionLimits::kFilesMin, OptionLimits::kFilesMax), 10);
    // A stored unsigned count far beyond int still clamps to the top.
    EXPECT_EQ(ClampToRange(4294967295LL, OptionLimits::kTableMin, OptionLimits::kTableMax), 100000);
}

TEST(DecodeColumns, MovesKeepTheCheckMarkAndIds) {
    DecodeColumns columns;
    // Ids outside 0..15 and a repeated id are dropped.
    columns.Fill({{0, true}, {16, true}, {2, false}, {-1, true}, {10, true}, {2, true}, {15, false}});
    // Four of the seven entries stay. Of the two with id 2 the first one wins, so the column is
    // unticked.
    ASSERT_EQ(columns.Columns(),
              (std::vector<PktListColumn>{{0, true}, {2, false}, {10, true}, {15, false}}));

    EXPECT_FALSE(columns.CanMove(0, -1)) << "the first cannot go up";
    EXPECT_FALSE(columns.CanMove(3, 1)) << "the last cannot go down";
    // -1 is also what a wx list returns when no row is selected, so the page can pass its
    // selection on unchecked.
    EXPECT_FALSE(columns.CanMove(-1, 1)) << "nothing selected";
    EXPECT_TRUE(columns.CanMove(1, 1));
    EXPECT_EQ(columns.Move(1, 1), 2) << "the unticked column moves down";
    EXPECT_EQ(columns.Columns(),
              (std::vector<PktListColumn>{{0, true}, {10, true}, {2, false}, {15, false}}));
    EXPECT_EQ(columns.Move(0, -1), 0) << "a move that cannot be made changes nothing";
    // Move returns the row's new index, here 2 after 15 and 2 have changed places, so the caller
    // can select the same column again.
    EXPECT_EQ(columns.Move(3, -1), 2);
    EXPECT_EQ(columns.Columns(),
              (std::vector<PktListColumn>{{0, true}, {10, true}, {15, false}, {2, false}}));
    columns.SetShown(3, true);
    // Row 9 lies beyond the four columns and must be ignored; only row 3 gets its tick.
    columns.SetShown(9, true);
    EXPECT_EQ(columns.Columns().back(), (PktListColumn{2, true}));
}

TEST(ProtocolColourRows, AProtocolIsListedOrAvailableNeverBoth) {
    ProtocolColourRows rows;
    // Available is the known names without the listed ones, in the known order. GONE is listed but
    // not known, so it takes nothing away from Available.
    rows.Fill({"ARP", "DNS", "HTTP", "TCP"}, {{"DNS", 0x112233, 0xFFFFFF}, {"GONE", 0x0, 0xFF0000}});
    EXPECT_EQ(rows.Rows().size(), 2u) << "a stored name the dissectors do not know is still listed";
    EXPECT_EQ(rows.Available(), (std::vector<std::string>{"ARP", "HTTP", "TCP"}));

    rows.Add({"HTTP", 0x000000, 0xFFFFFF});
    EXPECT_EQ(rows.Available(), (std::vector<std::string>{"ARP", "TCP"}));
    EXPECT_TRUE(rows.Replace(2, {"ignored", 0xABCDEF, 0x010203}));
    EXPECT_EQ(rows.Rows()[2], (ProtocolColor{"HTTP", 0xABCDEF, 0x010203})) << "an edit keeps the name";
    // Row 0 is DNS. Its name goes behind TCP instead of back to its sorted place between ARP and
    // TCP.
    EXPECT_TRUE(rows.Delete(0));
    EXPECT_EQ(rows.Available(), (std::vector<std::string>{"ARP", "TCP", "DNS"})) << "back at the end";
    EXPECT_FALSE(rows.Delete(5));
    EXPECT_FALSE(rows.Replace(-1, {}));
    // GONE and HTTP are left: the refused Delete and Replace changed nothing.
    EXPECT_EQ(rows.Rows().size(), 2u);
}

void WriteFile(const std::string& path) {
    // Opening a file for writing does not create its folder, so the parent folders come first.
    // Folders that exist already are no error.
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    wxFFile file(path, "wb");
    file.Write("\xde\x12\x04\x95", 4);
}

TEST(OptionRules, LanguagesAreTheInstalledCatalogsBesideEnglish) {
    const std::string lang = guitest::TestHome() + "lang/";
    // This must come before the first WriteFile, which creates the folder.
    EXPECT_EQ(FindLanguages(lang), (std::vector<LanguageRow>{{wxLANGUAGE_ENGLISH, "English"}}))
        << "no folder";

    WriteFile(lang + "fr/tarvine.mo");
    WriteFile(lang + "de/LC_MESSAGES/tarvine.mo");  // the toolkit's own layout
    WriteFile(lang + "xx_bogus/tarvine.mo");        // no language of that name
    WriteFile(lang + "it/readme.txt");              // no catalog
    WriteFile(lang + "stray.mo");                   // a file, not a language folder
    std::filesystem::create_directories(lang + "es");
    const std::vector<LanguageRow> rows = FindLanguages(lang);
    // The expected ids and descriptions come from wxWidgets itself, so the test does not depend on
    // how the library words a language name.
    const wxLanguageInfo* french = wxLocale::FindLanguageInfo("fr");
    const wxLanguageInfo* german = wxLocale::FindLanguageInfo("de");
    ASSERT_NE(french, nullptr);
    ASSERT_NE(german, nullptr);
    EXPECT_EQ(rows, (std::vector<LanguageRow>{{wxLANGUAGE_ENGLISH, "English"},
                                              {french->Language, french->Description},
                                              {german->Language, german->Description}}))
        << "sorted by name";

    // A catalog of English itself gives a second English row.
    WriteFile(lang + "en/tarvine.mo");
    // The rows are counted by name, because both English rows carry the same text and their
    // positions do not matter here.
    int english = 0;
    for (const LanguageRow& row : FindLanguages(lang)) {
        english += row.name == "English" ? 1 : 0;
    }
    EXPECT_EQ(english, 2);
}

// The valid ids run from 0 to 20. 21 is the first one beyond them, and -1 becomes the largest
// unsigned value; both must get the fallback text instead of reading past the table.
TEST(OptionRules, WarningTextsCoverTheTwentyOneSwitches) {
    EXPECT_EQ(WarningText(0), "Reseting monitor statistics");
    EXPECT_EQ(WarningText(8), "Deleting actions");
    EXPECT_EQ(WarningText(14), "Disabled modules in graphs");
    EXPECT_EQ(WarningText(18), "Saving configuration");
    EXPECT_EQ(WarningText(20), "Deleting overview component");
    EXPECT_EQ(WarningText(21), "Unkown warning");
    EXPECT_EQ(WarningText(static_cast<unsigned>(-1)), "Unkown warning");
    // Comparing addresses shows that a reference to a lasting string is returned, so a caller may
    // keep it.
    EXPECT_EQ(&WarningText(3), &WarningText(3)) << "the same string every call";
    // A switch added to kWarningCount without a text of its own fails here.
    for (unsigned id = 0; id < IGeneralConfig::kWarningCount; ++id) {
        EXPECT_FALSE(WarningText(id).empty());
        EXPECT_NE(WarningText(id), "Unkown warning") << id;
    }
}

}  // namespace
