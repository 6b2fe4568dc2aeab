/*
 * Drives a DissectConfigLocal through loading, saving and its setters, and checks columns,
 * protocol colours, the colouring switch and the flag that says a save is due. Input files come
 * from ColumnsFile, which writes a small archive into the test's own TempDir, or from the fixtures
 * folder. Results are read back through the getters and compared as whole lists, so order counts
 * as much as content.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ConfigTestSupport.h"
#include "dissect/DissectEngine.h"
#include "probecore/config/DissectConfigLocal.h"

using namespace configtest;

namespace {

// A "dissect.xml" holding the given columns (code, shown) and no colours.
std::string ColumnsFile(const TempDir& dir, const std::vector<PktListColumn>& columns) {
    std::string items;
    for (const PktListColumn& column : columns) {
        items += "<item><column.colId>" + std::to_string(column.colId) + "</column.colId><column.display>" +
                 (column.display ? "1" : "0") + "</column.display></item>\n";
    }
    // Only the first item carries the class attributes: find('>') stops at index 5, the end of the
    // first "<item>", and the text goes in before it. With no columns find would return npos and
    // insert would throw, hence the check.
    if (!columns.empty()) {
        items.insert(items.find('>'), " class_id=\"1\" tracking_level=\"0\" version=\"0\"");
    }
    const std::string text =
        "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\" ?>\n"
        "<!DOCTYPE boost_serialization>\n"
        "<boost_serialization signature=\"serialization::archive\" version=\"18\">\n"
        "<dissect_config class_id=\"0\" tracking_level=\"1\" version=\"0\" object_id=\"_0\">\n"
        "<m_columns><count>" +
        std::to_string(columns.size()) + "</count><item_version>0</item_version>\n" + items +
        "</m_columns>\n"
        "<m_colours><count>0</count><item_version>0</item_version></m_colours>\n"
        "<m_colorize>0</m_colorize>\n"
        "</dissect_config>\n"
        "</boost_serialization>\n";
    WriteFile(dir.Path() + "dissect.xml", text);
    return dir.Path() + "dissect.xml";
}

std::vector<PktListColumn> Columns(const IDissectConfig& config) {
    std::vector<PktListColumn> columns;
    config.GetColumns(columns);
    return columns;
}

}  // namespace

TEST(DissectConfigLocalTest, DefaultsSaveAsTheGoldenFile) {
    TempDir dir;
    DissectConfigLocal config;
    // The 99 put in beforehand must survive, which shows that GetShownColumns appends. Codes 4 to
    // 7 are absent because they are hidden by default.
    std::vector<int> shown{99};
    config.GetShownColumns(shown);
    EXPECT_EQ(shown, (std::vector<int>{99, 0, 1, 2, 3, 8, 9, 10, 11, 12, 13, 14, 15}));
    ASSERT_TRUE(config.Save(dir.Path() + "dissect.xml"));
    EXPECT_EQ(ReadFile(dir.Path() + "dissect.xml"), ReadFile(FixturePath("dissect-golden.xml")));
}

TEST(DissectConfigLocalTest, RoundTripKeepsColumnsColoursAndSwitch) {
    TempDir dir;
    DissectConfigLocal saved;
    std::vector<PktListColumn> columns = Columns(saved);
    std::swap(columns[0], columns[15]);
    columns[4].display = true;
    saved.SetColumns(columns);
    // 0xFFFFFFFF sets all 32 bits, so a colour that lost its top byte in the file would fail the
    // comparison below.
    saved.SetProtocolColors({{"QQ", 0x010203, 0xA0B0C0}, {"TCP", 0, 0xFFFFFFFF}});
    saved.SetColorize(false);
    ASSERT_TRUE(saved.Save(dir.Path() + "dissect.xml"));
    EXPECT_FALSE(saved.IsNeedSave());

    DissectConfigLocal loaded;
    ASSERT_TRUE(loaded.Load(dir.Path() + "dissect.xml"));
    EXPECT_EQ(Columns(loaded), columns);
    std::vector<ProtocolColor> colours;
    loaded.GetProtocolColors(colours);
    EXPECT_EQ(colours, (std::vector<ProtocolColor>{{"QQ", 0x010203, 0xA0B0C0}, {"TCP", 0, 0xFFFFFFFF}}));
    EXPECT_FALSE(loaded.IsColorize());
    EXPECT_FALSE(loaded.IsNeedSave());
}

TEST(DissectConfigLocalTest, ShortColumnListIsCompletedWithHiddenColumns) {
    TempDir dir;
    DissectConfigLocal config;
    ASSERT_TRUE(config.Load(ColumnsFile(dir, {{3, true}, {0, false}, {12, true}})));
    std::vector<PktListColumn> expected{{3, true}, {0, false}, {12, true}};
    // The three columns from the file keep their order, and the 13 missing codes follow in
    // ascending order, making 16. The completed list differs from the file, so a save is due.
    for (int code : {1, 2, 4, 5, 6, 7, 8, 9, 10, 11, 13, 14, 15}) {
        expected.push_back({code, false});
    }
    EXPECT_EQ(Columns(config), expected);
    EXPECT_TRUE(config.IsNeedSave());
}

TEST(DissectConfigLocalTest, FullColumnListIsTakenAsItIs) {
    TempDir dir;
    std::vector<PktListColumn> columns;
    // Codes run 0 to 3 over and over, so 4 to 15 are missing and others repeat. With 17 entries
    // the list is still not completed: its length decides, not which codes it holds.
    for (int i = 0; i < 17; ++i) {
        columns.push_back({i % 4, i % 2 == 0});
    }
    DissectConfigLocal config;
    ASSERT_TRUE(config.Load(ColumnsFile(dir, columns)));
    EXPECT_EQ(Columns(config), columns);
    EXPECT_FALSE(config.IsNeedSave());
}

TEST(DissectConfigLocalTest, UnknownColumnCodesAreDropped) {
    TempDir dir;
    // Must exist before Load, as it returns only what is logged after its construction.
    LogCapture log;
    DissectConfigLocal config;
    // 16 and -1 lie just outside the valid codes 0 to 15. One column remains, and completion then
    // starts with code 0, hidden.
    ASSERT_TRUE(config.Load(ColumnsFile(dir, {{3, true}, {16, true}, {-1, true}})));
    const std::vector<PktListColumn> columns = Columns(config);
    ASSERT_EQ(columns.size(), 16u);
    EXPECT_EQ(columns[0], (PktListColumn{3, true}));
    EXPECT_EQ(columns[1], (PktListColumn{0, false}));
    EXPECT_NE(log.Text().find("2 columns with an unknown code dropped"), std::string::npos) << log.Text();
}

TEST(DissectConfigLocalTest, FailedReadNeitherCompletesNorChanges) {
    TempDir dir;
    std::string text = ReadFile(ColumnsFile(dir, {{3, true}}));
    // 26 is the length of the replaced element. The columns stand before it in the file, so this
    // checks that a late failure leaves even those unapplied.
    text.replace(text.find("<m_colorize>0</m_colorize>"), 26, "<m_colourise>0</m_colourise>");
    WriteFile(dir.Path() + "dissect.xml", text);
    DissectConfigLocal config;
    EXPECT_FALSE(config.Load(dir.Path() + "dissect.xml"));
    std::vector<PktListColumn> defaults;
    config.GetDefaultColumns(defaults);
    EXPECT_EQ(Columns(config), defaults);
    EXPECT_TRUE(config.IsColorize());
    EXPECT_FALSE(config.IsNeedSave());
}

TEST(DissectConfigLocalTest, LoadsTheVersion5Archive) {
    DissectConfigLocal config;
    ASSERT_TRUE(config.Load(FixturePath("dissect-v5.xml")));
    const std::vector<PktListColumn> columns = Columns(config);
    ASSERT_EQ(columns.size(), 16u);
    EXPECT_EQ(columns[0], (PktListColumn{1, true}));
    EXPECT_EQ(columns[1], (PktListColumn{0, true}));
    std::vector<ProtocolColor> colours;
    config.GetProtocolColors(colours);
    ASSERT_EQ(colours.size(), 2u);
    EXPECT_EQ(colours[1], (ProtocolColor{"HTTP", 0x800080, 0xCCFFCC}));
    EXPECT_FALSE(config.IsColorize());
    EXPECT_FALSE(config.IsNeedSave());
}

TEST(DissectConfigLocalTest, SettersMarkOnlyRealChanges) {
    DissectConfigLocal config;
    std::vector<PktListColumn> columns = Columns(config);
    config.SetColumns(columns);
    std::vector<ProtocolColor> colours;
    config.GetProtocolColors(colours);
    config.SetProtocolColors(colours);
    config.SetColorize(true);
    EXPECT_FALSE(config.IsNeedSave());

    std::swap(columns[1], columns[2]);
    config.SetColumns(columns);
    EXPECT_TRUE(config.IsNeedSave());
    // Cleared by hand, or the flag left by SetColumns would satisfy the last check whatever
    // SetProtocolColors did.
    config.SetNeedSave(false);
    // Flipping the lowest bit gives a different colour whatever the default is.
    colours[0].backColor ^= 1;
    config.SetProtocolColors(colours);
    EXPECT_TRUE(config.IsNeedSave());
}

TEST(DissectConfigLocalTest, SupportedProtocolsAreAppended) {
    DissectConfigLocal config;
    std::vector<std::string> names{"kept"};
    config.GetSupportedProtocols(names);
    std::vector<std::string> engine;
    DissectEngine::GetSupportedProtocols(engine);
    // With an empty engine list the comparison would only prove that "kept" stayed.
    ASSERT_FALSE(engine.empty());
    engine.insert(engine.begin(), "kept");
    EXPECT_EQ(names, engine);
}
