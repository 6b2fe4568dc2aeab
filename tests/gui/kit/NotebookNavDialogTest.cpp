// The page switcher through the keyboard: Ctrl held, Tab pressed, Ctrl released,
// as a person does it, through the real input path.
#include <gtest/gtest.h>
#include <wx/listbox.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/uiaction.h>

#include <string>
#include <vector>

#include "gui/kit/CustomTab.h"
#include "gui/kit/Notebook.h"
#include "gui/kit/NotebookEvent.h"
#include "gui/kit/NotebookNavDialog.h"
#include "gui/kit/TabContainer.h"
#include "tests/gui/support/GuiTestKit.h"

namespace {

// A notebook with the given number of pages, a log of its Changed events and the keys to work the
// switcher. CtrlTab runs one whole switch and sets opened afresh; changes keeps growing until a
// test clears it.
struct SwitcherFixture {
    explicit SwitcherFixture(int pages) : frame(wxSize(480, 300)) {
        auto* sizer = new wxBoxSizer(wxVERTICAL);
        notebook = new Notebook(frame.get(), wxID_ANY, wxDefaultPosition, wxDefaultSize, NB_TABS_TOP);
        sizer->Add(notebook, 1, wxEXPAND);
        frame->SetSizer(sizer);
        for (int i = 0; i < pages; ++i) {
            notebook->AddPage(new wxPanel(frame.get()), wxString::Format("Page %d", i), wxNullBitmap, false);
        }
        frame->Layout();
        // The handler keeps a pointer to this fixture, so the fixture must not be copied or moved.
        frame->Bind(NotebookPageChanged, [this](NotebookEvent& e) {
            changes.push_back(e.GetSelection());
            e.Skip();
        });
        guitest::Settle();
    }

    // Focuses the shown page with the pointer over it (keys go where the pointer
    // is on a bare X server), holds Ctrl, presses Tab, then lets whileOpen look at
    // the open switcher and press more keys; Ctrl is released at the end.
    void CtrlTab(const std::function<void(NotebookNavDialog&)>& whileOpen, bool shift = false) {
        // With no selection (-1) there is no page to focus, so the notebook itself takes the keys.
        wxWindow* page = notebook->GetSelection() >= 0 ? notebook->GetPage(notebook->GetSelection()) : notebook;
        sim.MouseMove(page->GetScreenRect().GetPosition() + wxPoint(40, 40));
        page->SetFocus();
        guitest::Settle();
        opened = 0;
        // Set up before any key goes down, because the switcher can open and run its modal loop
        // while Tab is still settling events.
        guitest::ModalAnswer answer([&](wxDialog& dialog) {
            auto* nav = dynamic_cast<NotebookNavDialog*>(&dialog);
            ASSERT_NE(nav, nullptr);
            ++opened;
            whileOpen(*nav);
            // Comes after whileOpen, so the keys pressed there still act with Ctrl held.
            sim.KeyUp(WXK_CONTROL);
            // The dialog ends its modal loop on the release.
            if (!guitest::PumpUntil([&] { return !dialog.IsModal(); })) {
                ADD_FAILURE() << "the switcher stayed open";
                // Ends the modal loop by hand, so a failure here does not block the tests that
                // follow.
                dialog.EndModal(wxID_CANCEL);
            }
        });
        sim.KeyDown(WXK_CONTROL);
        Tab(shift);
        guitest::PumpUntil([&] { return opened > 0; });
        guitest::Settle();
        if (opened == 0) {
            sim.KeyUp(WXK_CONTROL);  // never leave Ctrl held
            guitest::Settle();
        }
    }
    // Leaves Ctrl to the caller and settles at the end, so the highlight can be read right after
    // it.
    void Tab(bool shift = false) {
        if (shift) {
            sim.KeyDown(WXK_SHIFT);
        }
        sim.KeyDown(WXK_TAB);
        sim.KeyUp(WXK_TAB);
        if (shift) {
            sim.KeyUp(WXK_SHIFT);
        }
        guitest::Settle();
    }
    // Without a list box the result is empty, so a comparison fails instead of using a null
    // pointer.
    static std::vector<std::string> Items(NotebookNavDialog& nav) {
        std::vector<std::string> items;
        auto* list = guitest::FindChild<wxListBox>(&nav);
        for (unsigned i = 0; list != nullptr && i < list->GetCount(); ++i) {
            items.push_back(list->GetString(i).ToStdString());
        }
        return items;
    }
    // Gives an empty string when there is no list box or nothing is selected in it.
    static std::string Highlighted(NotebookNavDialog& nav) {
        auto* list = guitest::FindChild<wxListBox>(&nav);
        return list != nullptr && list->GetSelection() >= 0 ? list->GetStringSelection().ToStdString() : "";
    }

    guitest::TestFrame frame;
    Notebook* notebook;
    std::vector<int> changes;
    wxUIActionSimulator sim;
    int opened = 0;
};

using Texts = std::vector<std::string>;

TEST(NotebookNavDialog, ListsPagesMostRecentFirstAndWrapsForward) {
    SwitcherFixture f(3);
    f.notebook->SetSelection(1, true);
    f.notebook->SetSelection(2, true);
    // The two selections above were made with notification and would otherwise count as changes.
    f.changes.clear();
    std::vector<std::string> highlights;
    f.CtrlTab([&](NotebookNavDialog& nav) {
        EXPECT_EQ(SwitcherFixture::Items(nav), (Texts{"Page 2", "Page 1", "Page 0"}));
        EXPECT_TRUE(f.notebook->GetNavDialog() == &nav);
        highlights.push_back(SwitcherFixture::Highlighted(nav));
        f.Tab();
        highlights.push_back(SwitcherFixture::Highlighted(nav));
        f.Tab();
        highlights.push_back(SwitcherFixture::Highlighted(nav));
    });
    EXPECT_EQ(f.opened, 1);
    // The switcher opens on the second entry of 2, 1, 0. The first Tab goes on to Page 0, the next
    // wraps to Page 2.
    EXPECT_EQ(highlights, (Texts{"Page 1", "Page 0", "Page 2"}));
    // Released on the page that was already selected: nothing changes.
    EXPECT_EQ(f.notebook->GetSelection(), 2);
    EXPECT_TRUE(f.changes.empty());
    EXPECT_EQ(f.notebook->GetNavDialog(), nullptr);

    // The order is still 2, 1, 0, so releasing at once takes the second entry, Page 1.
    f.CtrlTab([&](NotebookNavDialog&) {});
    EXPECT_EQ(f.notebook->GetSelection(), 1) << "a quick Ctrl+Tab goes back to the previous page";
    EXPECT_EQ(f.changes, std::vector<int>{1});
}

TEST(NotebookNavDialog, ShiftStepsBackwardWithWrap) {
    SwitcherFixture f(4);
    // Page 0 was selected when it was added, so the list becomes 3, 2, 1, 0.
    for (int i : {1, 2, 3}) {
        f.notebook->SetSelection(i, false);
    }
    std::vector<std::string> highlights;
    f.CtrlTab([&](NotebookNavDialog& nav) {
        highlights.push_back(SwitcherFixture::Highlighted(nav));
        f.Tab(true);
        highlights.push_back(SwitcherFixture::Highlighted(nav));
        f.Tab(true);
        highlights.push_back(SwitcherFixture::Highlighted(nav));
        f.Tab(true);
        highlights.push_back(SwitcherFixture::Highlighted(nav));
    });
    // From index 1 (Page 2) each Shift+Tab goes one up: index 0 is Page 3, then it wraps to index
    // 3, Page 0, and on to index 2, Page 1.
    EXPECT_EQ(highlights, (Texts{"Page 2", "Page 3", "Page 0", "Page 1"}));
    EXPECT_EQ(f.notebook->GetSelection(), 1);
}

TEST(NotebookNavDialog, OnePageAndNoPage) {
    {
        SwitcherFixture f(1);
        f.changes.clear();
        std::string highlighted;
        f.CtrlTab([&](NotebookNavDialog& nav) { highlighted = SwitcherFixture::Highlighted(nav); });
        EXPECT_EQ(f.opened, 1);
        // With a single entry the step to the next one wraps back to it.
        EXPECT_EQ(highlighted, "Page 0");
        EXPECT_EQ(f.notebook->GetSelection(), 0);
        EXPECT_TRUE(f.changes.empty());
    }
    {
        SwitcherFixture f(0);
        // The callback is not reached here; CtrlTab waits in vain for the switcher and then
        // releases Ctrl itself.
        f.CtrlTab([&](NotebookNavDialog&) {});
        EXPECT_EQ(f.opened, 0) << "no switcher over an empty notebook";
    }
}

TEST(NotebookNavDialog, Screenshot) {
    SwitcherFixture f(3);
    f.notebook->SetSelection(2, false);
    // Taken inside the callback, because the switcher closes once Ctrl is released.
    f.CtrlTab([&](NotebookNavDialog& nav) { EXPECT_FALSE(guitest::SaveScreenshot(&nav, "notebook-switcher").empty()); });
}

}  // namespace
