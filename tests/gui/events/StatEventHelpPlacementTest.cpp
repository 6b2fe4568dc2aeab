// Help opened from the statistic event editor on a desktop: where the screen
// holds the dialog and a readable help side by side, or one above the other, the
// help covers none of the dialog's controls.
#include <gtest/gtest.h>
#include <wx/control.h>
#include <wx/display.h>
#include <wx/html/helpctrl.h>
#include <wx/html/helpfrm.h>
#include <wx/statbox.h>
#include <wx/statline.h>

#include <string>
#include <vector>

#include "gui/events/StatEventDlg.h"
#include "gui/kit/HelpAccess.h"
#include "tests/gui/support/GuiTestKit.h"

namespace {

// What the help covers of window's controls (frames and rules aside), by their
// names or labels.
std::vector<std::string> ControlsUnder(const wxRect& help, wxWindow* window) {
    std::vector<std::string> covered;
    for (wxWindow* child : window->GetChildren()) {
        if (child->IsTopLevel() || !child->IsShown()) {
            continue;
        }
        const bool grouping =
            dynamic_cast<wxStaticBox*>(child) != nullptr || dynamic_cast<wxStaticLine*>(child) != nullptr;
        if (dynamic_cast<wxControl*>(child) != nullptr && !grouping && help.Intersects(child->GetScreenRect())) {
            covered.push_back((child->GetClassInfo()->GetClassName() + wxString(" \"") + child->GetLabel() + "\"")
                                  .utf8_string());
        }
        for (const std::string& inner : ControlsUnder(help, child)) {
            covered.push_back(inner);
        }
    }
    return covered;
}

// At 1280 x 800 the help used to lie over the Statistic, Threshold and Duration
// fields of a dialog centred on the main window.
TEST(StatEventHelpPlacement, HelpCoversNoControlWhereTheScreenHoldsBoth) {
    const wxRect area = wxDisplay(0u).GetClientArea();
    guitest::TestFrame main(area.GetSize(), "main");
    main->SetSize(area);
    guitest::WaitUntilPlaced(main.get());
    StatEventDlg dialog(main.get(), "Create Statistic Event", nullptr, [] { return nullptr; });
    wxRect dialogRect;
    wxRect help;
    std::vector<std::string> covered;
    guitest::ModalAnswer answer([&](wxDialog& shown) {
        guitest::WaitUntilPlaced(&shown);
        guitest::PressButton(&shown, wxID_HELP);
        wxHtmlHelpFrame* viewer = GetHelpController()->GetFrame();
        if (viewer != nullptr && guitest::PumpUntil([&] { return viewer->IsShownOnScreen(); })) {
            guitest::WaitUntilPlaced(viewer);
            guitest::WaitUntilPlaced(&shown);
            help = viewer->GetScreenRect();
            dialogRect = shown.GetScreenRect();
            covered = ControlsUnder(help, &shown);
            guitest::SaveScreen(wxString::Format("help_from_statistic_event_%dx%d", area.width, area.height));
        }
        CloseHelpController();
        guitest::Settle();
        shown.EndModal(wxID_CANCEL);
    });
    dialog.ShowModal();
    ASSERT_FALSE(help.IsEmpty()) << "no help shown";
    EXPECT_TRUE(area.Contains(help));
    EXPECT_TRUE(area.Contains(dialogRect));
    const bool sideBySide = dialogRect.width + kHelpReadableSize.x + 8 <= area.width;
    const bool stacked = dialogRect.height + kHelpReadableSize.y + 8 <= area.height;
    ASSERT_TRUE(sideBySide || stacked) << "this screen is too small for the case";
    std::string names;
    for (const std::string& name : covered) {
        names += name + "; ";
    }
    EXPECT_TRUE(covered.empty()) << "the help covers " << names;
    EXPECT_GE(help.width, kHelpReadableSize.x);
    EXPECT_GE(help.height, kHelpReadableSize.y);
}

// Where the screen holds no room for both, the help covers the fewest controls:
// on a dialog whose fields fill its left third, it lies over the rest, below
// the one field at the top right and above the buttons.
TEST(StatEventHelpPlacement, WithoutRoomTheHelpCoversTheFewestControls) {
    const wxRect area(0, 0, 800, 600);
    const wxRect owner(100, 50, 600, 500);
    std::vector<wxRect> controls;
    for (int row = 0; row < 8; ++row) {
        controls.emplace_back(110, 60 + row * 50, 190, 30);
    }
    controls.emplace_back(560, 60, 130, 30);  // one control at the top right
    const std::vector<wxRect> buttons = {wxRect(520, 510, 80, 30), wxRect(610, 510, 80, 30)};
    const HelpPlacement placed = PlaceHelpViewer(area, owner, buttons, controls, true);
    EXPECT_EQ(placed.owner, owner.GetPosition()) << "moved, though there is no room for both";
    int met = 0;
    for (const wxRect& control : controls) {
        met += placed.viewer.Intersects(control) ? 1 : 0;
    }
    EXPECT_EQ(met, 0);
    for (const wxRect& button : buttons) {
        EXPECT_FALSE(placed.viewer.Intersects(button));
    }
    EXPECT_TRUE(area.Contains(placed.viewer));
}

}  // namespace
