/*
 * Drives a real TabTitle inside a frame with simulated pointer input and checks both its painted
 * pixels and its click event. ButtonFixture builds the window tree, counts TabTitleClicked on the
 * frame and parks the pointer off the button, so a test starts with no hover and no clicks. One
 * test steps through the four pairs of selected and hovered and reads colours from a shot of each;
 * the other follows the running click count through a click, an abandoned press and a click while
 * selected.
 */
#include <gtest/gtest.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/uiaction.h>

#include "gui/kit/TabTitle.h"
#include "tests/gui/kit/ScreenshotPixels.h"
#include "tests/gui/support/GuiTestKit.h"

namespace {

using kittest::Pixel;

// The tolerance of 6 is for the gradient ends; border pixels are compared exactly.
bool Near(const wxColour& a, const wxColour& b) {
    return kittest::Near(a, b, 6);
}

struct ButtonFixture {
    ButtonFixture() : frame(wxSize(300, 200)) {
        auto* panel = new wxPanel(frame.get());
        auto* sizer = new wxBoxSizer(wxVERTICAL);
        button = new TabTitle(panel, wxID_ANY);
        button->SetTitle("Net/Transport");
        sizer->Add(button, 0, wxEXPAND);
        panel->SetSizer(sizer);
        auto* frameSizer = new wxBoxSizer(wxVERTICAL);
        frameSizer->Add(panel, 1, wxEXPAND);
        frame->SetSizer(frameSizer);
        frame->Layout();
        // Heard where the control's users listen: on a parent.
        frame->Bind(TabTitleClicked, [this](wxCommandEvent& e) {
            EXPECT_EQ(e.GetEventObject(), button);
            EXPECT_EQ(e.GetId(), button->GetId());
            EXPECT_EQ(e.GetInt(), 0);
            ++clicks;
        });
        // Needs the layout above, since it converts through the panel's final position. At y = 150
        // the point is far below the button, which is 30 pixels high at the panel's top.
        away = panel->ClientToScreen(wxPoint(150, 150));
        guitest::MovePointer(sim, away);
    }
    wxImage Shot(const wxString& name) {
        return kittest::Shot(button, name);
    }
    void Hover() {
        // 15 down is half of the 30 pixel height, so the pointer lands inside the button.
        guitest::MovePointer(sim, button->GetScreenRect().GetPosition() + wxPoint(40, 15));
    }
    void Leave() {
        guitest::MovePointer(sim, away);
    }

    guitest::TestFrame frame;
    TabTitle* button;
    wxUIActionSimulator sim;
    wxPoint away;
    int clicks = 0;
};

TEST(TabTitle, GradientFollowsHoverAndSelection) {
    ButtonFixture f;
    EXPECT_EQ(f.button->GetSize().y, 30);
    struct Case {
        const char* name;
        bool selected;
        bool hovered;
        wxColour top;
        wxColour bottom;
    } const cases[] = {
        {"tabtitle-normal", false, false, wxColour(230, 238, 247), wxColour(180, 203, 230)},
        {"tabtitle-hovered", false, true, wxColour(243, 247, 251), wxColour(205, 220, 239)},
        {"tabtitle-selected", true, false, wxColour(247, 227, 191), wxColour(233, 184, 94)},
        {"tabtitle-selected-hovered", true, true, wxColour(251, 241, 223), wxColour(236, 192, 111)},
    };
    // One button serves all four cases, so each sets both the selection and the pointer and
    // inherits nothing from the case before.
    for (const Case& c : cases) {
        f.button->SetSelected(c.selected);
        if (c.hovered) {
            f.Hover();
        } else {
            f.Leave();
        }
        const wxImage image = f.Shot(c.name);
        ASSERT_TRUE(image.IsOk());
        const int w = image.GetWidth();
        const int h = image.GetHeight();
        // Column w - 5 is inside the right border. With h = 30 the gradient is read at rows 0 and
        // 28, because row 29 is the bottom border.
        EXPECT_TRUE(Near(Pixel(image, w - 5, 0), c.top)) << c.name << " " << Pixel(image, w - 5, 0).GetAsString();
        EXPECT_TRUE(Near(Pixel(image, w - 5, h - 2), c.bottom)) << c.name << " " << Pixel(image, w - 5, h - 2).GetAsString();
        // Border left, right and bottom; none on top.
        const wxColour border(112, 142, 179);
        EXPECT_EQ(Pixel(image, 0, h / 2), border) << c.name;
        EXPECT_EQ(Pixel(image, w - 1, h / 2), border) << c.name;
        EXPECT_EQ(Pixel(image, w / 2, h - 1), border) << c.name;
        EXPECT_NE(Pixel(image, w - 5, 0), border) << c.name;
    }
}

TEST(TabTitle, OnlyACompletedClickOnAnUnselectedButtonIsReported) {
    ButtonFixture f;
    guitest::Click(f.button);
    EXPECT_EQ(f.clicks, 1);

    // Pressed, dragged off and released outside: nothing.
    f.Hover();
    guitest::MouseDown();
    guitest::Settle();
    f.Leave();
    guitest::MouseUp();
    guitest::Settle();
    EXPECT_EQ(f.clicks, 1);
    // A capture kept after the release would go on drawing mouse events to the button.
    EXPECT_FALSE(f.button->HasCapture());

    f.button->SetSelected(true);
    guitest::Click(f.button);
    EXPECT_EQ(f.clicks, 1) << "the selected button is no news";
}

}  // namespace
