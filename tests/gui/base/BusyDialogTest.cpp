/*
 * Checks that a shown busy dialog disables the main window and turns on the busy cursor, and that
 * both are undone whether the dialog is hidden first or destroyed while still shown. The first
 * test also checks its message, animation and placement. Destroy() on a top-level window only
 * queues the deletion, so both tests call Settle() after it.
 */
#include <gtest/gtest.h>
#include <wx/animate.h>
#include <wx/display.h>
#include <wx/stattext.h>
#include <wx/utils.h>

#include <cstdlib>

#include "gui/base/BusyDialog.h"
#include "tests/gui/support/GuiTestKit.h"

namespace {

TEST(BusyDialog, DisablesTheOtherWindowsWhileShown) {
    guitest::TestFrame frame(wxSize(400, 300), "main");
    ASSERT_TRUE(frame->IsEnabled());
    auto* busy = new BusyDialog("Please wait, saving...");
    guitest::PumpUntil([&] { return busy->IsShownOnScreen(); });
    // Its size is read once a window manager has done framing and placing it.
    guitest::WaitUntilPlaced(busy);
    EXPECT_TRUE(busy->IsShown());
    EXPECT_TRUE(busy->IsEnabled());
    EXPECT_FALSE(frame->IsEnabled());
    EXPECT_TRUE(wxIsBusy()) << "the pointer is not the busy cursor";
    auto* text = guitest::FindChild<wxStaticText>(busy);
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->GetLabel(), "Please wait, saving...");
    auto* throbber = guitest::FindChild<wxAnimationCtrl>(busy);
    ASSERT_NE(throbber, nullptr);
    EXPECT_TRUE(throbber->GetAnimation().IsOk());
    EXPECT_TRUE(throbber->IsPlaying());
    // Centred on the screen's work area, and wide enough for the message.
    const wxRect area = wxDisplay(0u).GetClientArea();
    // The area's own position has to be added, because a panel along the top or left edge shifts
    // it: an area at (0, 40) of 1280 x 984 has its middle at (640, 532).
    const wxPoint middle = area.GetPosition() + area.GetSize() / 2;
    const wxRect box = busy->GetScreenRect();
    const wxPoint centre = box.GetPosition() + box.GetSize() / 2;
    EXPECT_LE(std::abs(centre.x - middle.x), 20) << "the box's centre is at x " << centre.x << " of " << area.width;
    EXPECT_LE(std::abs(centre.y - middle.y), 20) << "the box's centre is at y " << centre.y << " of " << area.height;
    // The client width excludes the frame, so at least 70 pixels must remain beside the text: a
    // message 150 wide needs 220.
    EXPECT_GE(busy->GetClientSize().x, text->GetBestSize().x + 35 * 2);
    guitest::Settle();
    guitest::SaveScreenshot(busy, "busy-dialog");
    guitest::SaveScreen("busy-dialog-over-disabled-window");

    // Hiding comes before Destroy() so that the two checks below see the effect of Hide() alone.
    busy->Hide();
    EXPECT_TRUE(frame->IsEnabled());
    EXPECT_FALSE(wxIsBusy());
    busy->Destroy();
    guitest::Settle();
}

TEST(BusyDialog, DestroyingItShownGivesTheWindowsBack) {
    guitest::TestFrame frame(wxSize(300, 200), "main");
    auto* busy = new BusyDialog("Applying the filter, please wait...");
    EXPECT_FALSE(frame->IsEnabled());
    EXPECT_TRUE(wxIsBusy());
    busy->Destroy();
    guitest::Settle();
    EXPECT_TRUE(frame->IsEnabled());
    EXPECT_FALSE(wxIsBusy());
}

}  // namespace
