#include <gtest/gtest.h>
#include <wx/sizer.h>

#include <string>
#include <vector>

#include "gui/base/UpdateEvent.h"
#include "gui/packet/QQListCtrl.h"
#include "probecore/include/AppObject.h"
#include "probecore/stats/QqAccountTable.h"
#include "tests/gui/support/GuiTestKit.h"

// The QQ accounts list over the engine's own account table, behind an application
// object that answers as the QQ application does (statistic 1000, table 1000).
namespace {

class QqTableApp : public AppObject {
public:
    double GetStatistic(uint32_t counter) const override {
        return counter == 1000 ? double(table.GetCount()) : 0.0;
    }
    const void* GetTableItem(uint32_t t, uint32_t index) const override {
        return t == 1000 ? table.GetItem(index) : nullptr;
    }
    AppFlow* GetFlow(uint32_t) const override { return nullptr; }
    uint32_t GetResetGeneration() const override { return generation; }
    uint16_t GetAppId() const override { return 1003; }
    std::wstring GetName() const override { return L"QQ"; }
    std::wstring GetDescription() const override { return L""; }

    QqAccountTable table;
    uint32_t generation = 0;  // moved by a test's reset, as the engine's Clear does
};

Address QqAddress(uint8_t a, uint8_t b, uint8_t c, uint8_t d) {
    const uint8_t bytes[] = {a, b, c, d};
    return Address(Address::IPV4, bytes);
}

constexpr uint64_t kSecond = 1000000000ull;
// 2026-12-12 10:00:00 UTC.
constexpr uint64_t kStart = 1797069600ull * kSecond;

std::vector<wxString> Column(const QQListCtrl& list, int column) {
    std::vector<wxString> texts;
    for (long row = 0; row < list.GetItemCount(); ++row) {
        texts.push_back(list.OnGetItemText(row, column));
    }
    return texts;
}

TEST(QQAccountsList, RowsFollowTheTableThroughSortRefreshAndReset) {
    QqTableApp app;  // outlives the frame: the list paints until the frame is gone
    guitest::TestFrame frame(wxSize(800, 300), "qq");
    app.table.Add(20001, QqAddress(10, 0, 0, 9), 4660, kStart);
    app.table.Add(10001, QqAddress(10, 0, 0, 10), 10, kStart + kSecond);
    auto* list = new QQListCtrl(frame.get(), &app, wxID_ANY);
    frame.Fill(list);
    using Texts = std::vector<wxString>;
    ASSERT_EQ(list->GetItemCount(), 2);
    EXPECT_EQ(Column(*list, 0), (Texts{"20001", "10001"}));
    EXPECT_EQ(Column(*list, 1), (Texts{"10.0.0.9", "10.0.0.10"}));
    EXPECT_EQ(Column(*list, 2), (Texts{"0x1234", "0x000A"}));
    EXPECT_EQ(list->OnGetItemText(0, 5), "");

    // Seen again: same row and start time, a new update time at the next refresh.
    const wxString started = list->OnGetItemText(0, 3);
    app.table.Add(20001, QqAddress(10, 0, 0, 9), 4660, kStart + 60 * kSecond);
    UpdateEvent refresh(0);
    list->GetEventHandler()->ProcessEvent(refresh);
    EXPECT_EQ(list->GetItemCount(), 2);
    EXPECT_EQ(list->OnGetItemText(0, 3), started);
    EXPECT_NE(list->OnGetItemText(0, 4), started);

    // Sorted by number from the header.
    wxListEvent click(wxEVT_LIST_COL_CLICK, list->GetId());
    click.m_col = 0;
    list->GetEventHandler()->ProcessEvent(click);  // first click: largest first
    EXPECT_EQ(Column(*list, 0), (Texts{"20001", "10001"}));
    list->GetEventHandler()->ProcessEvent(click);  // the same column again: smallest first
    EXPECT_EQ(Column(*list, 0), (Texts{"10001", "20001"}));
    // A new account goes to the end whatever the order.
    app.table.Add(15000, QqAddress(192, 168, 1, 1), 0x0F00, kStart + 2 * kSecond);
    list->GetEventHandler()->ProcessEvent(refresh);
    EXPECT_EQ(Column(*list, 0), (Texts{"10001", "20001", "15000"}));
    guitest::Settle();
    guitest::SaveScreenshot(frame.get(), "qq_accounts_list");

    // A reset drops every row at once; the next refresh lists the table from 0.
    ++app.generation;
    app.table.Clear();
    UpdateEvent reset(1);
    list->GetEventHandler()->ProcessEvent(reset);
    EXPECT_EQ(list->GetItemCount(), 0);
    EXPECT_TRUE(list->GetRows().empty());
    app.table.Add(777, QqAddress(10, 1, 1, 1), 1, kStart);
    list->GetEventHandler()->ProcessEvent(refresh);
    EXPECT_EQ(Column(*list, 0), (Texts{"777"}));
}

// A list that was not sent the reset (its page hidden) must not read the freed
// accounts, even when the table holds as many again by its next refresh.
TEST(QQAccountsList, AListThatMissedTheResetDropsTheFreedAccounts) {
    QqTableApp app;  // outlives the frame: the list paints until the frame is gone
    guitest::TestFrame frame(wxSize(600, 200), "qq");
    app.table.Add(20001, QqAddress(10, 0, 0, 9), 1, kStart);
    app.table.Add(10001, QqAddress(10, 0, 0, 10), 1, kStart);
    auto* list = new QQListCtrl(frame.get(), &app, wxID_ANY);
    ASSERT_EQ(list->GetItemCount(), 2);

    ++app.generation;
    app.table.Clear();
    app.table.Add(31, QqAddress(10, 2, 0, 1), 1, kStart);
    app.table.Add(32, QqAddress(10, 2, 0, 2), 1, kStart);
    // Before the refresh: rows read nothing, a sort is declined.
    EXPECT_EQ(list->OnGetItemText(0, 0), "");
    wxListEvent click(wxEVT_LIST_COL_CLICK, list->GetId());
    click.m_col = 0;
    list->GetEventHandler()->ProcessEvent(click);
    UpdateEvent refresh(0);
    list->GetEventHandler()->ProcessEvent(refresh);
    EXPECT_EQ(Column(*list, 0), (std::vector<wxString>{"31", "32"}));
}

}  // namespace
