// The rows of the application protocol manager without a window: both lists in
// the configuration's order, exact-case search over name and description, the
// toolbar rules (Others never moves, nothing moves past it, user rows move among
// themselves) and the recognition texts.
#include <gtest/gtest.h>

#include "gui/options/AppModuleRows.h"
#include "probecore/config/ProtoConfigLocal.h"

namespace {

// The description begins with "user", so a search for that word finds the rows made here and not
// the built-in ones.
ApplicationConfig UserApp(const std::wstring& name, const std::string& ports) {
    ApplicationConfig app;
    app.appType = 2000;
    app.name = name;
    app.description = L"user " + name;
    app.ports = ports;
    return app;
}

std::vector<std::wstring> Names(const AppModuleRows& rows) {
    std::vector<std::wstring> names;
    for (int row = 0; row < rows.Count(); ++row) {
        names.push_back(rows.Entry(row)->name);
    }
    return names;
}

// Each test starts with eight rows: the six built-in ones at 0 to 5, then torrent at 6 and game at
// 7, in the order they were added.
class AppModuleRowsTest : public testing::Test {
protected:
    void SetUp() override {
        m_config.Load("/nonexistent/protocol.xml");  // the shipped table, as at a first start
        ASSERT_TRUE(m_config.AddCustomerApplication(UserApp(L"torrent", "6881")));
        ASSERT_TRUE(m_config.AddCustomerApplication(UserApp(L"game", "27015")));
        // The rows are filled from the configuration by Reload, so it comes after both additions.
        m_rows.Reload(m_config);
    }
    ProtoConfigLocal m_config;
    AppModuleRows m_rows;
};

TEST_F(AppModuleRowsTest, BothListsInOrderAndSearchOverNameAndDescription) {
    EXPECT_EQ(Names(m_rows), (std::vector<std::wstring>{L"HTTP", L"QQ", L"DNS", L"POP3", L"SMTP", L"Others",
                                                        L"torrent", L"game"}));
    EXPECT_EQ(m_rows.BuildinCount(), 6);
    bool buildin = false;
    // The optional second argument reports which list the row comes from. Rows 5 and 6 are the two
    // sides of the boundary: Others is the last built-in row, torrent the first user row.
    ASSERT_NE(m_rows.Entry(6, &buildin), nullptr);
    EXPECT_FALSE(buildin);
    ASSERT_NE(m_rows.Entry(5, &buildin), nullptr);
    EXPECT_TRUE(buildin);
    // With eight rows, 8 is one past the end; a row out of range gives null on either side.
    EXPECT_EQ(m_rows.Entry(8), nullptr);
    EXPECT_EQ(m_rows.Entry(-1), nullptr);

    // The result tells whether the text changed. The new text shows in the rows after the next
    // Reload.
    EXPECT_TRUE(m_rows.SetSearchText(L"Mail"));
    EXPECT_FALSE(m_rows.SetSearchText(L"Mail")) << "an equal text asks for no reload";
    m_rows.Reload(m_config);
    EXPECT_EQ(Names(m_rows), (std::vector<std::wstring>{L"POP3", L"SMTP"})) << "descriptions match";
    m_rows.SetSearchText(L"user");
    m_rows.Reload(m_config);
    EXPECT_EQ(Names(m_rows), (std::vector<std::wstring>{L"torrent", L"game"}));
    // The count covers only built-in rows that match the search. None does here, so the user rows
    // start at 0 and game is found at row 1 instead of 7.
    EXPECT_EQ(m_rows.BuildinCount(), 0);
    EXPECT_EQ(m_rows.FindRow(L"game"), 1);
    EXPECT_EQ(m_rows.FindRow(L"HTTP"), -1);
    m_rows.SetSearchText(L"http");
    m_rows.Reload(m_config);
    EXPECT_EQ(m_rows.Count(), 0) << "exact case";
}

TEST_F(AppModuleRowsTest, ToolbarRulesKeepOthersLastAndUserRowsAmongThemselves) {
    // Rows: 0 HTTP ... 4 SMTP, 5 Others, 6 torrent, 7 game; -1 no selection.
    struct Case {
        int row;
        bool edit, remove, up, down;
    };
    // SMTP at row 4 may go up but not down, as Others is next; torrent at row 6 may go down but
    // not up, for the same reason. Only user rows can be deleted, and rows -1 and 8 allow nothing.
    const Case cases[] = {
        {-1, false, false, false, false}, {0, true, false, false, true}, {3, true, false, true, true},
        {4, true, false, true, false},    {5, true, false, false, false}, {6, true, true, false, true},
        {7, true, true, true, false},     {8, false, false, false, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(m_rows.CanEdit(c.row), c.edit) << c.row;
        EXPECT_EQ(m_rows.CanDelete(c.row), c.remove) << c.row;
        EXPECT_EQ(m_rows.CanMoveUp(c.row), c.up) << c.row;
        EXPECT_EQ(m_rows.CanMoveDown(c.row), c.down) << c.row;
    }
    // What the rules allow, the configuration does; what they refuse, it refuses too.
    EXPECT_FALSE(m_config.MoveApplication(L"SMTP", true));
    EXPECT_FALSE(m_config.MoveApplication(L"torrent", false));
    EXPECT_TRUE(m_config.MoveApplication(L"POP3", true));
}

TEST(AppModuleRecognition, TextsByKind) {
    ApplicationConfig others;
    others.appType = kAppTypeOthers;
    // The kind decides before the ports do: this entry has no ports set and still reads as any
    // port.
    EXPECT_EQ(RecognitionText(others), "Any port");
    ApplicationConfig web = UserApp(L"web", "80,8080");
    EXPECT_EQ(RecognitionText(web), "Port: 80,8080");
    web.baseOnPort = false;
    // The ports 80,8080 are still set but no longer count once baseOnPort is false; without a
    // filter the text is empty.
    EXPECT_EQ(RecognitionText(web), "") << "no rule yet";
    web.smellFilter = new FilterData;
    web.smellFilter->SetName(L"torrent handshake");
    // With a filter present the text is built from the filter's name, not from the application's.
    EXPECT_EQ(RecognitionText(web), "Rule: torrent handshake");
}

}  // namespace
