/*
 * Gives one window three layout faults, expects guitest::LayoutFaults to name each, then repairs
 * the same widgets in place and expects an empty list, so a check that reports too much fails as
 * well. The faults are matched by pieces of their text, which ties this test to the wording of the
 * messages.
 */
#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/listctrl.h>
#include <wx/panel.h>
#include <wx/stattext.h>

#include <string>
#include <vector>

#include "tests/gui/support/GuiTestKit.h"

// The layout check the window tests rely on, fed windows known to be wrong: each
// fault must be found, or those tests would pass with the fault on screen.
namespace {

// Case-sensitive substring match; an empty list gives false.
bool AnyFaultHolds(const std::vector<std::string>& faults, const std::string& part) {
    for (const std::string& fault : faults) {
        if (fault.find(part) != std::string::npos) {
            return true;
        }
    }
    return false;
}

TEST(LayoutFaults, FindsOverlapsNarrowColumnsAndCutLabels) {
    guitest::TestFrame frame(wxSize(500, 300), "layout faults");
    auto* panel = new wxPanel(frame.get());
    panel->SetSize(frame->GetClientSize());
    auto* left = new wxButton(panel, wxID_ANY, "Left", wxPoint(10, 10));
    // Half of the left button's best width keeps the overlap whatever the font: at a width of 80,
    // this one starts at x 50, inside the left one.
    auto* right = new wxButton(panel, wxID_ANY, "Right", wxPoint(10 + left->GetBestSize().x / 2, 10));
    right->SetName("right");
    auto* list = new wxListCtrl(panel, wxID_ANY, wxPoint(10, 80), wxSize(300, 100), wxLC_REPORT);
    list->AppendColumn("Destination Address", wxLIST_FORMAT_LEFT, 20);
    auto* label = new wxStaticText(panel, wxID_ANY, "A label longer than its room", wxPoint(10, 200));
    // Only the width is cut. The height depends on the font, so the text expected below stops at
    // "40x".
    label->SetSize(wxSize(40, label->GetBestSize().y));
    frame->Show();
    guitest::PumpUntil([&] { return frame->IsShownOnScreen(); });
    guitest::Settle();

    const std::vector<std::string> faults = guitest::LayoutFaults(frame.get());
    std::string all;
    for (const std::string& fault : faults) {
        all += fault + "\n";
    }
    EXPECT_TRUE(AnyFaultHolds(faults, " overlaps ")) << all;
    EXPECT_TRUE(AnyFaultHolds(faults, "\"Destination Address\" is 20 wide")) << all;
    EXPECT_TRUE(AnyFaultHolds(faults, "is 40x")) << all;

    // The same window mended: nothing found.
    right->Move(wxPoint(left->GetRect().GetRight() + 10, 10));
    list->SetColumnWidth(0, 200);
    label->SetSize(label->GetBestSize());
    guitest::Settle();
    const std::vector<std::string> none = guitest::LayoutFaults(frame.get());
    // The streamed front() runs only when the expectation fails, so never on an empty vector.
    EXPECT_TRUE(none.empty()) << none.front();
}

}  // namespace
