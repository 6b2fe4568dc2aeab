// The filter list's search and sort without a window, and the "Select Filter"
// dialog over the real filter configuration.
#include <gtest/gtest.h>
#include <wx/button.h>

#include <memory>
#include <string>
#include <vector>

#include "gui/base/DialogSeam.h"
#include "gui/base/ViewFolders.h"
#include "gui/base/ViewRegistry.h"
#include "gui/filters/FilterListCtrl.h"
#include "gui/filters/FilterPickerDlg.h"
#include "gui/kit/GuiConfig.h"
#include "probecore/include/FilterData.h"
#include "probecore/include/IConfigManager.h"
#include "probecore/include/IFilterConfig.h"
#include "probecore/include/RuleData.h"
#include "tests/gui/filters/FilterTestSupport.h"

namespace {

// Owns the filters built from name and comment pairs, in the order given, since the vector holds
// raw pointers and the destructor deletes them. Copy construction is ruled out because a copy
// would delete the same filters a second time.
struct OwnedFilters {
    OwnedFilters(std::initializer_list<std::pair<const wchar_t*, const wchar_t*>> rows) {
        for (const auto& [name, comment] : rows) {
            auto* filter = new FilterData();
            filter->SetName(name);
            filter->SetComment(comment);
            all.push_back(filter);
        }
    }
    OwnedFilters(const OwnedFilters&) = delete;
    ~OwnedFilters() {
        for (FilterData* filter : all) {
            delete filter;
        }
    }
    std::vector<FilterData*> all;
};

// Takes the names in row order, so comparing the result checks both which rows are present and how
// they are arranged.
std::vector<std::wstring> RowNames(const FilterRows& rows) {
    std::vector<std::wstring> names;
    for (size_t i = 0; i < rows.Size(); ++i) {
        names.push_back(rows.Row(i)->GetName());
    }
    return names;
}

using Names_ = std::vector<std::wstring>;

// Rows keep the order of the loaded list whichever field matched: "web" finds mail through its
// comment "smtp web" and then webcam through its name, while "Web" and "WEB" differ in case and
// stay out.
TEST(FilterRows, SearchesNameThenCommentCaseSensitively) {
    OwnedFilters filters({{L"Web", L"http"}, {L"mail", L"smtp web"}, {L"dns", L"WEB"}, {L"webcam", L""}});
    FilterRows rows;
    const struct {
        std::wstring search;
        Names_ expected;
    } cases[] = {
        {L"", {L"Web", L"mail", L"dns", L"webcam"}},
        {L"web", {L"mail", L"webcam"}},
        {L"WEB", {L"dns"}},
        {L"W", {L"Web", L"dns"}},
        {L"none", {}},
    };
    // One FilterRows serves all the cases, so each Load has to replace the rows of the search
    // before it.
    for (const auto& c : cases) {
        rows.Load(filters.all, c.search);
        EXPECT_EQ(RowNames(rows), c.expected) << std::string(wxString(c.search).utf8_str());
    }
}

TEST(FilterRows, SortsStablyByNameOrComment) {
    OwnedFilters filters({{L"b", L"2"}, {L"a", L"1"}, {L"b", L"0"}, {L"B", L"3"}});
    FilterRows rows;
    rows.Load(filters.all, L"");
    // The header's first click asks for descending: Z to A, equal names in place.
    ASSERT_TRUE(rows.Sort(FilterRows::COLUMN_NAME, true));
    // Capitals sort below small letters, so B comes last in descending order, after a.
    EXPECT_EQ(RowNames(rows), (Names_{L"b", L"b", L"a", L"B"}));
    EXPECT_EQ(rows.Row(0)->GetComment(), L"2");
    // Sorting the other way must not simply reverse the rows: that would put the b with comment
    // "0" ahead of the one with "2". Row 2 still holding "2" shows that equal names keep their
    // order.
    ASSERT_TRUE(rows.Sort(FilterRows::COLUMN_NAME, false));
    EXPECT_EQ(RowNames(rows), (Names_{L"B", L"a", L"b", L"b"}));
    EXPECT_EQ(rows.Row(2)->GetComment(), L"2");
    ASSERT_TRUE(rows.Sort(FilterRows::COLUMN_COMMENT, false));
    EXPECT_EQ(rows.Row(0)->GetComment(), L"0");
    // A column index outside the list's columns is refused with false, on either side of the
    // range.
    EXPECT_FALSE(rows.Sort(2, false));
    EXPECT_FALSE(rows.Sort(-1, false));
}

// The name is built from the filter alone, so duplicating a duplicate adds a second suffix.
TEST(FilterRows, DuplicateAppendsCopyEachTime) {
    FilterData filter;
    filter.SetName(L"web");
    EXPECT_EQ(FilterRows::DuplicateName(filter), "web (copy)");
    filter.SetName(FilterRows::DuplicateName(filter).wc_str());
    EXPECT_EQ(FilterRows::DuplicateName(filter), "web (copy) (copy)");
}

// Returns a heap filter with one port rule; the tests hand it to AddFilter and don't delete it
// themselves.
FilterData* Named(const wchar_t* name, uint32_t colour) {
    auto* filter = new FilterData();
    filter->SetName(name);
    filter->SetColour(colour);
    auto* rule = new RuleDataPort();
    rule->SetPorts1(PORT_LIST, "53");
    filter->AddRuleData(rule);
    return filter;
}

// The configuration is declared before the frame, so it is set up first and torn down last,
// outliving the window.
class FilterPicker : public ::testing::Test {
protected:
    IFilterConfig& Filters() { return *GetConfigManager()->GetFilterConfig(); }
    guitest::TestConfig m_config;
    guitest::TestFrame m_frame;
};

TEST_F(FilterPicker, EmptyListKeepsSelectDisabledAndSelectWithoutRowCancels) {
    FilterPickerDlg dialog(m_frame.get());
    const int answer = filtertest::RunModal(dialog, [&] {
        // Runs the update-UI handlers at once, so the button's state is current when it is read.
        dialog.UpdateWindowUI(wxUPDATE_UI_RECURSE);
        EXPECT_FALSE(dialog.FindWindow(wxID_OK)->IsEnabled());
        EXPECT_EQ(dialog.GetList()->GetItemCount(), 0);
        // The press is sent although the button is disabled; with no row chosen the dialog must
        // end as cancelled.
        guitest::PressButton(&dialog, wxID_OK);
    });
    EXPECT_EQ(answer, wxID_CANCEL);
    EXPECT_EQ(dialog.GetSelectedFilter(), nullptr);
    EXPECT_EQ(dialog.GetSelectedName(), "");
}

TEST_F(FilterPicker, SelectionEnablesSelectAndADoubleClickChooses) {
    ASSERT_TRUE(Filters().AddFilter(Named(L"dns", 0xFF0000)));
    ASSERT_TRUE(Filters().AddFilter(Named(L"web", 0x0000FF)));
    ASSERT_TRUE(Filters().AddFilter(Named(L"mail", 0)));
    FilterPickerDlg dialog(m_frame.get());
    const int answer = filtertest::RunModal(dialog, [&] {
        FilterListCtrl* list = dialog.GetList();
        ASSERT_EQ(list->GetItemCount(), 3);
        guitest::Settle();
        guitest::SaveScreenshot(&dialog, "filters_filter_picker");
        // Selects mail, the third filter added. The double-click later lands on web, so the final
        // answer shows that the clicked row wins over this earlier selection.
        list->SelectOnly(2);
        dialog.UpdateWindowUI(wxUPDATE_UI_RECURSE);
        EXPECT_TRUE(dialog.FindWindow(wxID_OK)->IsEnabled());
        // Sorted by name Z-A the rows are web, mail, dns: a double-click on row 0.
        wxListEvent header(wxEVT_LIST_COL_CLICK, list->GetId());
        header.m_col = 0;
        header.SetEventObject(list);
        // ProcessEvent handles the click before it returns, so the rows are already sorted when
        // the next line reads row 0.
        list->GetEventHandler()->ProcessEvent(header);
        EXPECT_EQ(list->GetFilter(0)->GetName(), L"web");
        wxListEvent dclick(wxEVT_LISTEX_ITEM_DCLICK, list->GetId());
        dclick.m_itemIndex = 0;
        dclick.SetEventObject(list);
        list->GetEventHandler()->ProcessEvent(dclick);
    });
    EXPECT_EQ(answer, wxID_OK);
    EXPECT_EQ(dialog.GetSelectedName(), "web");
    // Compares pointers: the dialog hands out the configuration's own filter, not a copy.
    EXPECT_EQ(dialog.GetSelectedFilter(), Filters().GetFilter(L"web"));
}

TEST_F(FilterPicker, TheSeamsPickFilterReturnsTheChoice) {
    RegisterFilterViews(ViewRegistry::Instance());
    ASSERT_TRUE(Filters().AddFilter(Named(L"dns", 0)));
    // Has to exist before PickFilter is called, because that call shows the dialog modally and
    // returns only once it has been answered.
    guitest::ModalAnswer answer([](wxDialog& shown) {
        auto* picker = dynamic_cast<FilterPickerDlg*>(&shown);
        ASSERT_NE(picker, nullptr);
        picker->GetList()->SelectOnly(0);
        guitest::PressButton(picker, wxID_OK);
    });
    EXPECT_EQ(DialogSeam::PickFilter(m_frame.get()), Filters().GetFilter(L"dns"));
}

}  // namespace
