/*
 * Drives a colour picker button and its popup palette in a test frame and checks hit testing,
 * drawing and change events. The fixture's panel listens for colour events and records them in
 * m_changes, so a test can tell a reported change from a silent one. Input is synthesised: Open()
 * sends a button event to the picker, PopupMouse() sends mouse events straight to the popup, and a
 * test that wants to see the popup close has to open it first. Popup coordinates are worked out
 * from a grid of 18-pixel cells that starts at (3, 3), eight to a row.
 */
#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/panel.h>
#include <wx/settings.h>

#include "gui/kit/ColourPalette.h"
#include "gui/kit/ColourPanel.h"
#include "gui/kit/ColourPicker.h"
#include "tests/gui/kit/ColourPrinter.h"
#include "tests/gui/kit/ScreenshotPixels.h"
#include "tests/gui/support/GuiTestKit.h"

namespace {

// Shared by the picker, the click that Open() makes up and the check in the event handler, so the
// three have to keep using the same id.
constexpr int kPickerId = 6100;

// Each test starts with a new picker set to (0, 128, 0). The raw window pointers own nothing, as
// wxWidgets deletes child windows together with their parent.
class ColourPickerTest : public testing::Test {
protected:
    ColourPickerTest() : m_frame(wxSize(320, 260), "Protocol Colour") {
        m_panel = new wxPanel(m_frame.get());
        // A frame stretches its sole child over the client area when it handles a size event, and
        // the panel was added after the frame was made.
        m_frame->SendSizeEvent();
        m_picker = new wxColourPicker(m_panel, kPickerId, wxColour(0, 128, 0));
        m_picker->SetSize(20, 20, 50, 20);
        // Bound on the parent, not on the picker, so a change counts only if its event travels up
        // to the panel with the picker's id.
        m_panel->Bind(wxEVT_COLOR_PICKER_CHANGED, [this](wxColorPickerEvent& e) {
            EXPECT_EQ(e.GetId(), kPickerId);
            m_changes.push_back(e.GetColour());
        });
        guitest::Settle();
    }

    // Returns once the popup is shown or the wait gives up. The outcome is not passed on, so a
    // test that depends on the open popup asserts IsShown() itself.
    void Open() {
        wxCommandEvent click(wxEVT_BUTTON, kPickerId);
        click.SetEventObject(m_picker);
        m_picker->GetEventHandler()->ProcessEvent(click);
        guitest::PumpUntil([&] { return m_picker->GetPanel()->IsShown(); });
    }
    // Takes a position in the popup's own coordinates and hands the event to its handler directly.
    // The real pointer stays where it is, and the popup need not be on screen.
    void PopupMouse(wxEventType type, const wxPoint& at) {
        wxMouseEvent event(type);
        event.SetPosition(at);
        event.SetEventObject(m_picker->GetPanel());
        m_picker->GetPanel()->GetEventHandler()->ProcessEvent(event);
    }

    guitest::TestFrame m_frame;
    wxPanel* m_panel = nullptr;
    wxColourPicker* m_picker = nullptr;
    std::vector<wxColour> m_changes;
};

TEST_F(ColourPickerTest, HitPointsOfThePaletteAndTheMoreBox) {
    const wxColourPanel* popup = m_picker->GetPanel();
    ASSERT_EQ(popup->GetClientSize(), wxSize(150, 125));
    // Entries are numbered row by row: (146, 0) is column (146 - 3) / 18 = 7, and (0, 92) is row
    // (92 - 3) / 18 = 4, so entry 4 * 8 = 32. The narrow margin above and left of the grid counts
    // as the nearest cell, while x = 147 and y = 93 are already past it. The box answers from (6,
    // 96) to (143, 118), both included.
    const struct {
        wxPoint at;
        int entry;  // -1: none, -2: the "More Colours..." box
    } cases[] = {
        {{0, 0}, 0},       {{2, 2}, 0},        {{20, 3}, 0},     {{21, 3}, 1},     {{146, 0}, 7},
        {{0, 92}, 32},     {{146, 92}, 39},    {{147, 50}, -1},  {{10, 93}, -1},   {{10, 95}, -1},
        {{6, 96}, -2},     {{143, 118}, -2},   {{144, 110}, -1}, {{75, 119}, -1},  {{5, 110}, -1},
        {{-20, 10}, -1},
    };
    for (const auto& c : cases) {
        const wxColourPanel::Hit hit = popup->ColourAt(c.at);
        SCOPED_TRACE(testing::Message() << "(" << c.at.x << ", " << c.at.y << ")");
        if (c.entry >= 0) {
            EXPECT_EQ(hit.colour, ColourPalette::Entry(c.entry).colour);
            EXPECT_EQ(hit.text, ColourPalette::Entry(c.entry).name);
            EXPECT_FALSE(hit.more);
        } else {
            EXPECT_FALSE(hit.colour.IsOk());
            EXPECT_EQ(hit.more, c.entry == -2);
            EXPECT_EQ(hit.text, c.entry == -2 ? "More colours" : "");
        }
    }
    EXPECT_EQ(ColourPalette::Entry(0).name, "Black");
    EXPECT_EQ(ColourPalette::Entry(23).colour, wxColour(152, 153, 153));
    EXPECT_EQ(ColourPalette::Entry(33).colour, wxColour(255, 205, 153));
    EXPECT_EQ(ColourPalette::Entry(39).name, "White");
}

// The same pixel must be opaque and keep its exact colour for magenta, black and silver, so a mask
// colour that swallowed one of these swatches would fail here.
TEST_F(ColourPickerTest, MagentaIsDrawnOnASilverMask) {
    const wxSize size(50, 20);
    const struct {
        wxColour colour;
    } cases[] = {{wxColour(255, 0, 255)}, {wxColour(0, 0, 0)}, {wxColour(192, 192, 192)}};
    for (const auto& c : cases) {
        const wxImage image = wxColourPicker::CreateColourBitmap(c.colour, size, true).ConvertToImage();
        // The bitmap is 10 pixels smaller than the button each way: 50 x 20 gives 40 x 10. The x
        // positions below still count back from the button's width, so 50 - 16 is column 34.
        ASSERT_EQ(image.GetSize(), wxSize(40, 10));
        ASSERT_TRUE(image.HasMask());
        // The swatch shows its colour, magenta too; the rest is transparent.
        EXPECT_FALSE(image.IsTransparent(5, 5));
        EXPECT_EQ(wxColour(image.GetRed(5, 5), image.GetGreen(5, 5), image.GetBlue(5, 5)), c.colour);
        EXPECT_TRUE(image.IsTransparent(39, 9));
        EXPECT_TRUE(image.IsTransparent(34, 0));
        EXPECT_EQ(wxColour(image.GetRed(0, 5), image.GetGreen(0, 5), image.GetBlue(0, 5)), *wxBLACK) << "frame";
        // The arrow's top row, black.
        EXPECT_EQ(image.GetRed(50 - 16, 3), 0);
        EXPECT_EQ(image.GetRed(50 - 16 + 4, 3), 0);
    }
    // The disabled variant: no swatch, only the etched line and a grey arrow.
    const wxImage disabled = wxColourPicker::CreateColourBitmap(*wxRED, size, false).ConvertToImage();
    EXPECT_TRUE(disabled.IsTransparent(5, 5));
    const wxColour shadow = wxSystemSettings::GetColour(wxSYS_COLOUR_BTNSHADOW);
    EXPECT_EQ(disabled.GetRed(50 - 19, 4), shadow.Red());
    const wxColour grey = wxSystemSettings::GetColour(wxSYS_COLOUR_GRAYTEXT);
    EXPECT_EQ(wxColour(disabled.GetRed(50 - 14, 4), disabled.GetGreen(50 - 14, 4), disabled.GetBlue(50 - 14, 4)),
              grey);
}

TEST_F(ColourPickerTest, OnlyAChangedColourSendsAnEvent) {
    // Setting the colour the picker was built with must stay silent.
    m_picker->SetColour(wxColour(0, 128, 0));
    EXPECT_TRUE(m_changes.empty());
    m_picker->SetColour(wxColour(255, 0, 0));
    ASSERT_EQ(m_changes.size(), 1u);
    EXPECT_EQ(m_changes[0], wxColour(255, 0, 0));

    // Picking the current colour in the popup closes it and sends nothing.
    Open();
    ASSERT_TRUE(m_picker->GetPanel()->IsShown());
    EXPECT_EQ(m_picker->GetPanel()->GetSelectedColour(), wxColour(255, 0, 0));
    // Column 0, row 2 gives the cell centre (12, 48), which is entry 2 * 8 + 0 = 16.
    PopupMouse(wxEVT_LEFT_UP, wxPoint(3 + 18 * 0 + 9, 3 + 18 * 2 + 9));  // "Red"
    EXPECT_TRUE(guitest::PumpUntil([&] { return !m_picker->GetPanel()->IsShown(); }));
    EXPECT_EQ(m_changes.size(), 1u);

    // Another cell changes it; a click beside the grid changes nothing.
    Open();
    PopupMouse(wxEVT_LEFT_UP, wxPoint(3 + 18 * 5 + 9, 3 + 18 * 1 + 9));  // "Blue"
    guitest::PumpUntil([&] { return !m_picker->GetPanel()->IsShown(); });
    ASSERT_EQ(m_changes.size(), 2u);
    EXPECT_EQ(m_changes[1], wxColour(0, 0, 255));
    EXPECT_EQ(m_picker->GetColour(), wxColour(0, 0, 255));
    Open();
    // The grid ends at 3 + 8 * 18 = 147, so x = 148 is just right of the last column.
    PopupMouse(wxEVT_LEFT_UP, wxPoint(148, 50));
    guitest::PumpUntil([&] { return !m_picker->GetPanel()->IsShown(); });
    EXPECT_EQ(m_changes.size(), 2u);
}

TEST_F(ColourPickerTest, HoverAndSelectionAreHighlighted) {
    wxColourPanel* popup = m_picker->GetPanel();
    const wxColour highlight = wxSystemSettings::GetColour(wxSYS_COLOUR_HIGHLIGHT);
    const wxColour menu = wxSystemSettings::GetColour(wxSYS_COLOUR_MENU);
    // A colour outside the palette: no cell, but the "More Colours..." box is lit.
    popup->SetSelectedColour(wxColour(1, 2, 3));
    // Render() draws into a bitmap here, so this test can check the highlights without opening the
    // popup.
    const wxBitmap outside = guitest::PaintToBitmap(wxSize(150, 125), [&](wxDC& dc) { popup->Render(dc); });
    EXPECT_NE(guitest::PixelAt(outside, 8, 100), menu) << "box lit";
    EXPECT_EQ(guitest::PixelAt(outside, 4, 4), menu) << "no cell lit";

    popup->SetSelectedColour(ColourPalette::Entry(12).colour);  // "Teal", row 1, column 4
    PopupMouse(wxEVT_MOTION, wxPoint(3 + 18 * 6 + 9, 3 + 18 * 3 + 9));  // "Plum"
    EXPECT_EQ(popup->GetHoverColour(), ColourPalette::Entry(30).colour);
    const wxBitmap picture = guitest::PaintToBitmap(wxSize(150, 125), [&](wxDC& dc) { popup->Render(dc); });
    guitest::SaveBitmap(picture, "colour-picker-popup");
    // One pixel inside a cell's corner shows the cell's background, clear of the centred swatch:
    // column 6, row 3 gives (112, 58).
    EXPECT_EQ(guitest::PixelAt(picture, 3 + 18 * 6 + 1, 3 + 18 * 3 + 1), highlight) << "hovered cell";
    EXPECT_NE(guitest::PixelAt(picture, 3 + 18 * 4 + 1, 3 + 18 * 1 + 1), menu) << "selected cell";
    EXPECT_EQ(guitest::PixelAt(picture, 3 + 18 * 3 + 1, 3 + 18 * 1 + 1), menu) << "its neighbour";
    EXPECT_EQ(guitest::PixelAt(picture, 8, 100), menu) << "no box while the selection is in the grid";
    // The swatches sit centred in their cells, framed.
    EXPECT_EQ(guitest::PixelAt(picture, 3 + 18 * 5 + 9, 3 + 18 * 1 + 9), wxColour(0, 0, 255));

    PopupMouse(wxEVT_MOTION, wxPoint(70, 110));
    EXPECT_TRUE(popup->IsMoreHovered());
    EXPECT_FALSE(popup->GetHoverColour().IsOk());
    PopupMouse(wxEVT_LEAVE_WINDOW, wxPoint(-1, -1));
    EXPECT_FALSE(popup->IsMoreHovered());

    m_picker->SetColour(wxColour(255, 0, 255));
    m_frame->Refresh();
    guitest::Settle();
    guitest::SaveScreenshot(m_frame.get(), "colour-picker-button");
}

// At its best size, as a dialog's sizer gives it, the picker shows its swatch
// and its whole drop-down arrow inside the toolkit's button frame (the arrow used
// to be cut to a dot), and it is no lower than the toolkit draws a button.
TEST_F(ColourPickerTest, AtItsBestSizeTheArrowIsWhole) {
    m_picker->SetSize(wxRect(wxPoint(20, 20), m_picker->GetBestSize()));
    m_picker->SetColour(wxColour(255, 255, 255));
    guitest::Settle();
    // Lives on the stack, so it is destroyed and leaves the panel's child list before the panel
    // itself goes.
    wxButton plain(m_panel, wxID_ANY, "OK");
    EXPECT_GE(m_picker->GetSize().y, plain.GetBestSize().y - 4) << "squashed below a button's height";
    const wxImage shot = kittest::Shot(m_picker, "kit_colour_picker_best_size");
    ASSERT_TRUE(shot.IsOk());
    // The arrow lies right of the swatch's frame: the dark pixels in the right
    // third of the button (the swatch is white, its frame left of that third).
    int dark = 0;
    for (int y = 0; y < shot.GetHeight(); ++y) {
        for (int x = shot.GetWidth() * 2 / 3; x < shot.GetWidth(); ++x) {
            dark += shot.GetRed(x, y) < 60 && shot.GetGreen(x, y) < 60 && shot.GetBlue(x, y) < 60 ? 1 : 0;
        }
    }
    // The three arrow rows add up to 5 + 3 + 1 = 9 pixels. A lower bound is used because other
    // dark pixels in that third would be counted too.
    EXPECT_GE(dark, 9) << "the arrow's 5, 3 and 1 pixels are not all drawn";
}

}  // namespace
