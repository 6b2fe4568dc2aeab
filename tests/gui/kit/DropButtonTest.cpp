// The drop button at the start of a tab strip: its menu lists every tab, and
// choosing an entry selects that tab with notification.
#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/menu.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/uiaction.h>

#include <string>
#include <vector>

#include "gui/kit/CustomTab.h"
#include "gui/kit/DropButton.h"
#include "gui/kit/Notebook.h"
#include "gui/kit/NotebookEvent.h"
#include "gui/kit/TabContainer.h"
#include "tests/gui/kit/ScreenshotPixels.h"
#include "tests/gui/support/GuiTestKit.h"

namespace {

struct DropFixture {
    explicit DropFixture(int pages) : frame(wxSize(480, 300)) {
        auto* sizer = new wxBoxSizer(wxVERTICAL);
        notebook = new Notebook(frame.get(), wxID_ANY, wxDefaultPosition, wxDefaultSize,
                                NB_TABS_TOP | NB_DROP_BUTTON | NB_SELECTED_MARK);
        sizer->Add(notebook, 1, wxEXPAND);
        frame->SetSizer(sizer);
        for (int i = 0; i < pages; ++i) {
            notebook->AddPage(new wxPanel(frame.get()), wxString::Format("Page %d", i), wxNullBitmap, false);
        }
        frame->Layout();
        button = guitest::FindChild<DropButton>(notebook);
        frame->Bind(NotebookPageChanging, [this](NotebookEvent& e) {
            events.push_back("Changing " + std::to_string(e.GetSelection()) + " " +
                             std::to_string(e.GetOldSelection()));
            e.Skip();
        });
        frame->Bind(NotebookPageChanged, [this](NotebookEvent& e) {
            events.push_back("Changed " + std::to_string(e.GetSelection()) + " " +
                             std::to_string(e.GetOldSelection()));
            e.Skip();
        });
        // Waited out: under a window manager a click on a window it has just mapped,
        // or just after a menu closed, may go to the manager, which tells nobody
        // when it is done (waiting for the frame's focus or for the menu's grab to
        // end is not enough: tried).
        guitest::Pump(100);
    }

    // Presses the button; while its menu is shown, whileOpen reads it and then
    // keys (the menu holds the keyboard) choose an entry or close it.
    bool WithMenu(const std::function<void(wxMenu&)>& whileOpen) {
        bool shown = false;
        button->Bind(wxEVT_MENU_OPEN, [&](wxMenuEvent& e) {
            wxMenu* menu = e.GetMenu();
            shown = true;
            wxTheApp->CallAfter([&, menu] {
                guitest::Pump(100);
                whileOpen(*menu);
            });
        });
        guitest::Click(button);
        // A button with tabs opens its menu from the click; one without opens none,
        // which the click's handling, done once the toolkit has settled, shows.
        if (notebook->GetPageCount() > 0) {
            guitest::WaitUntil([&] { return shown; }, "the drop button's menu");
        }
        guitest::Settle();
        guitest::Pump(300);
        return shown;
    }
    // Down to entry index and Return.
    void Choose(int index) {
        for (int i = 0; i <= index; ++i) {
            sim.Char(WXK_DOWN);
        }
        sim.Char(WXK_RETURN);
    }

    guitest::TestFrame frame;
    Notebook* notebook;
    DropButton* button = nullptr;
    std::vector<std::string> events;
    wxUIActionSimulator sim;
};

using Lines = std::vector<std::string>;

TEST(DropButton, MenuListsEveryTabWithTheSelectedOneChecked) {
    DropFixture f(4);
    ASSERT_NE(f.button, nullptr);
    f.notebook->SetSelection(2, false);
    std::vector<std::string> texts;
    std::vector<bool> checked;
    ASSERT_TRUE(f.WithMenu([&](wxMenu& menu) {
        for (size_t i = 0; i < menu.GetMenuItemCount(); ++i) {
            wxMenuItem* item = menu.FindItemByPosition(i);
            texts.push_back(item->GetItemLabelText().ToStdString());
            EXPECT_EQ(item->GetId(), static_cast<int>(i));
            EXPECT_TRUE(item->IsCheckable());
            checked.push_back(item->IsChecked());
        }
        f.Choose(0);
    }));
    EXPECT_EQ(texts, (Lines{"Page 0", "Page 1", "Page 2", "Page 3"}));
    EXPECT_EQ(checked, (std::vector<bool>{false, false, true, false}));
    EXPECT_EQ(f.notebook->GetSelection(), 0);
    EXPECT_EQ(f.events, (Lines{"Changing 0 2", "Changed 0 2"}));
}

TEST(DropButton, ChoosingTheSelectedTabSendsEqualIndices) {
    DropFixture f(3);
    f.notebook->SetSelection(1, false);
    ASSERT_TRUE(f.WithMenu([&](wxMenu&) { f.Choose(1); }));
    EXPECT_EQ(f.events, (Lines{"Changing 1 1", "Changed 1 1"}));
}

TEST(DropButton, ClosingTheMenuChangesNothing) {
    DropFixture f(3);
    ASSERT_TRUE(f.WithMenu([&](wxMenu&) { f.sim.Char(WXK_ESCAPE); }));
    EXPECT_TRUE(f.events.empty());
    EXPECT_EQ(f.notebook->GetSelection(), 0);
}

TEST(DropButton, WithoutTabsNoArrowAndNoMenu) {
    DropFixture f(0);
    ASSERT_NE(f.button, nullptr);
    EXPECT_FALSE(f.WithMenu([&](wxMenu&) { f.sim.Char(WXK_ESCAPE); }));
    // Painted: nothing but the face colour.
    f.notebook->AddPage(new wxPanel(f.frame.get()), "Page 0", wxNullBitmap, false);
    guitest::Pump(100);
    const wxImage arrow = kittest::Shot(f.button, "dropbutton-arrow");
    ASSERT_TRUE(arrow.IsOk());
    // The bar and the tip of the triangle are black, beside them the face.
    EXPECT_EQ(kittest::Pixel(arrow, 4, 6), *wxBLACK);
    EXPECT_EQ(kittest::Pixel(arrow, 7, 11), *wxBLACK);
    EXPECT_NE(kittest::Pixel(arrow, 6, 11), *wxBLACK);
    EXPECT_NE(kittest::Pixel(arrow, 4, 7), *wxBLACK);
    f.notebook->DeletePage(0, false);
    guitest::Pump(100);
    const wxImage empty = kittest::Shot(f.button, "dropbutton-empty");
    ASSERT_TRUE(empty.IsOk());
    EXPECT_NE(kittest::Pixel(empty, 4, 6), *wxBLACK);
}

}  // namespace
