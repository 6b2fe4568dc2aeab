/*
 * Checks a control that shows one page at a time, chosen by stacked buttons, under a title bar.
 * Each test builds a fixture holding three pages in a real frame, then drives the control by a
 * simulated click or a direct call. The result is read back from the selection, the visible page,
 * the buttons, the title and the recorded events, so a change that updates just some of them
 * fails.
 */
#include <gtest/gtest.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include <vector>

#include "gui/base/BitmapCache.h"
#include "gui/kit/CategoryCtrl.h"
#include "gui/kit/TabTitle.h"
#include "gui/kit/TitleBar.h"
#include "tests/gui/support/GuiTestKit.h"

namespace {

struct CategoryFixture {
    explicit CategoryFixture(bool selectLast = false) : frame(wxSize(260, 420)) {
        control = new CategoryCtrl(frame.get(), wxID_ANY);
        auto* sizer = new wxBoxSizer(wxVERTICAL);
        sizer->Add(control, 1, wxEXPAND);
        frame->SetSizer(sizer);
        // Bound before the categories are added, since adding one with selection can already send
        // an event. The handler captures this, so a fixture must stay where it was built.
        frame->Bind(CategorySelected, [this](wxCommandEvent& e) {
            EXPECT_EQ(e.GetEventObject(), control);
            EXPECT_EQ(e.GetId(), control->GetId());
            selections.push_back(e.GetInt());
        });
        const char* titles[] = {"Application", "Net/Transport", "Physical"};
        const char* icons[] = {"app_layer.png", "computer_net.png", "computer.png"};
        for (int i = 0; i < 3; ++i) {
            auto* page = new wxPanel(frame.get());
            new wxStaticText(page, wxID_ANY, wxString(titles[i]) + " views", wxPoint(10, 10));
            pages.push_back(page);
            // Only index 2 can ask to be selected, and only when selectLast is set.
            EXPECT_TRUE(control->AddCategory(page, titles[i], *BitmapCache::Instance()->GetBitmap(icons[i]),
                                             selectLast && i == 2));
        }
        frame->Layout();
        guitest::Settle();
    }
    // The one page shown, checked against the selection.
    int Shown() const {
        // Stays -1 when no page is visible, which then fails the callers' comparison with an
        // expected index.
        int shown = -1;
        for (int i = 0; i < 3; ++i) {
            if (pages[i]->IsShown()) {
                EXPECT_EQ(shown, -1) << "two pages shown";
                shown = i;
            }
            EXPECT_EQ(control->GetButton(i)->IsSelected(), i == control->GetSelection()) << "button " << i;
        }
        return shown;
    }

    guitest::TestFrame frame;
    // The window parents own the control and pages, so these raw pointers are not deleted here.
    CategoryCtrl* control;
    std::vector<wxWindow*> pages;
    std::vector<int> selections;
};

TEST(CategoryCtrl, TheFirstCategoryIsShownWithoutAnEvent) {
    CategoryFixture f;
    EXPECT_EQ(f.control->GetSelection(), 0);
    EXPECT_EQ(f.Shown(), 0);
    EXPECT_EQ(f.control->GetTitleBar()->GetTitle(), "Application");
    EXPECT_TRUE(f.selections.empty());
    // The page was created as a child of the frame, so adding it must have reparented it.
    EXPECT_EQ(f.pages[1]->GetParent(), f.control);
    // The buttons stack at the bottom, in order, below the page.
    EXPECT_GT(f.control->GetButton(0)->GetPosition().y, f.pages[0]->GetRect().GetBottom());
    EXPECT_LT(f.control->GetButton(0)->GetPosition().y, f.control->GetButton(2)->GetPosition().y);
    // GetBottom is inclusive: in a client area 400 high, a button flush with the edge ends at 399.
    EXPECT_EQ(f.control->GetButton(2)->GetRect().GetBottom(), f.control->GetClientSize().y - 1);
    EXPECT_FALSE(guitest::SaveScreenshot(f.frame.get(), "categoryctrl").empty());

    CategoryFixture last(true);
    // One entry, not two: showing the first category on the way sends nothing.
    EXPECT_EQ(last.selections, std::vector<int>{2});
    EXPECT_EQ(last.Shown(), 2);
    EXPECT_EQ(last.control->GetTitleBar()->GetTitle(), "Physical");
}

TEST(CategoryCtrl, ClickingAButtonShowsItsPage) {
    CategoryFixture f;
    guitest::Click(f.control->GetButton(0));
    EXPECT_TRUE(f.selections.empty()) << "the selected button";

    guitest::Click(f.control->GetButton(2));
    EXPECT_EQ(f.selections, std::vector<int>{2});
    EXPECT_EQ(f.Shown(), 2);
    EXPECT_EQ(f.control->GetTitleBar()->GetTitle(), "Physical");
    // The page fills the room between the title bar and the buttons.
    EXPECT_EQ(f.pages[2]->GetPosition().y, f.control->GetTitleBar()->GetRect().GetBottom() + 1);
    EXPECT_GT(f.pages[2]->GetSize().y, 100);
    EXPECT_FALSE(guitest::SaveScreenshot(f.frame.get(), "categoryctrl-physical").empty());
}

TEST(CategoryCtrl, SetSelectionAndFind) {
    CategoryFixture f;
    // The cases share one control, so order matters: each starts from the selection the previous
    // one left. The returned value is the selection before the call, so moving from 0 to 1 returns
    // 0.
    struct Case {
        int index;
        bool notify;
        int returned;
        int selectedAfter;
        std::vector<int> events;
    } const cases[] = {
        {1, false, 0, 1, {}},
        {1, true, 1, 1, {}},   // the current one
        {3, true, 1, 1, {}},   // out of range
        {-1, true, 1, 1, {}},  // out of range
        {0, true, 1, 0, {0}},
    };
    for (const Case& c : cases) {
        // Leaves only this case's events to compare.
        f.selections.clear();
        EXPECT_EQ(f.control->SetSelection(c.index, c.notify), c.returned) << c.index;
        EXPECT_EQ(f.control->GetSelection(), c.selectedAfter) << c.index;
        EXPECT_EQ(f.Shown(), c.selectedAfter) << c.index;
        EXPECT_EQ(f.selections, c.events) << c.index;
    }
    EXPECT_EQ(f.control->FindCategory("Net/Transport"), 1);
    // Titles match whole and by exact case, and a miss gives -1.
    EXPECT_EQ(f.control->FindCategory("net/transport"), -1);
    EXPECT_EQ(f.control->FindCategory("Net"), -1);
    EXPECT_EQ(f.control->FindCategory("Physical "), -1);
    EXPECT_EQ(f.control->FindCategory(""), -1);
}

}  // namespace
