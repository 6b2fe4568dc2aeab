// One tab as it is drawn and sized, read back from the screen.
#include <gtest/gtest.h>
#include <wx/panel.h>
#include <wx/settings.h>
#include <wx/sizer.h>
#include <wx/tooltip.h>
#include <wx/uiaction.h>

#include "gui/base/BitmapCache.h"
#include "gui/kit/CustomTab.h"
#include "gui/kit/Notebook.h"
#include "gui/kit/TabContainer.h"
#include "gui/kit/TabDrawing.h"
#include "tests/gui/kit/ScreenshotPixels.h"
#include "tests/gui/support/GuiTestKit.h"

namespace {

using kittest::Pixel;
using kittest::Shot;

// Builds a frame filled by one notebook with a page for each text, all sharing the same icon. The
// constructor returns after layout and event handling, so tabs can be measured and captured at
// once. The frame owns the notebook, so the pointer is good as long as the fixture lives. Tests
// treat tab 0 as the selected one without selecting it.
struct TabFixture {
    TabFixture(long style, const std::vector<wxString>& texts, const wxBitmap& icon = wxNullBitmap,
               wxSize size = wxSize(480, 300))
        : frame(size) {
        auto* sizer = new wxBoxSizer(wxVERTICAL);
        notebook = new Notebook(frame.get(), wxID_ANY, wxDefaultPosition, wxDefaultSize, style);
        sizer->Add(notebook, 1, wxEXPAND);
        frame->SetSizer(sizer);
        for (const wxString& text : texts) {
            notebook->AddPage(new wxPanel(frame.get()), text, icon, false);
        }
        frame->Layout();
        guitest::Settle();
    }
    CustomTab* Tab(int index) const { return notebook->GetTabContainer()->GetTabAt(index); }

    guitest::TestFrame frame;
    Notebook* notebook;
};

// Sums the three channels, so black (0) is ink, while the close button's grey (85, 85, 85) adds up
// to 255 and is not.
bool IsInk(const wxImage& image, int x, int y) {
    return image.GetRed(x, y) + image.GetGreen(x, y) + image.GetBlue(x, y) < 250;
}

// Dark (text) pixels of a tab: their bounding box and how many lie in the first
// and second half along y.
struct Ink {
    wxRect box;
    int firstHalf = 0;
    int secondHalf = 0;
};
// Scans the whole image once, widening the bounds at each ink pixel. The bounds start inverted, so
// the first ink pixel sets all four. For an odd height the middle row falls in the second half: of
// 21 rows, 0 to 9 are first and 10 to 20 second.
Ink InkOf(const wxImage& image) {
    Ink ink;
    int left = image.GetWidth(), top = image.GetHeight(), right = -1, bottom = -1;
    for (int y = 0; y < image.GetHeight(); ++y) {
        for (int x = 0; x < image.GetWidth(); ++x) {
            if (!IsInk(image, x, y)) {
                continue;
            }
            left = std::min(left, x);
            right = std::max(right, x);
            top = std::min(top, y);
            bottom = std::max(bottom, y);
            (y < image.GetHeight() / 2 ? ink.firstHalf : ink.secondHalf)++;
        }
    }
    // With no ink at all, right is still -1 and the box stays empty, which callers can test for.
    // The two-point wxRect includes both corners, so a single pixel gives a 1 x 1 box.
    if (right >= 0) {
        ink.box = wxRect(wxPoint(left, top), wxPoint(right, bottom));
    }
    return ink;
}

TEST(CustomTab, TurnedTabsReadAlongTheStrip) {
    // Heavy letters first and light dots after: the heavy end shows where the text starts.
    const wxString text = "WWWWW.......";
    struct Case {
        const char* name;
        long style;
        bool startsAtBottom;
    } const cases[] = {
        {"tab-left", NB_TABS_LEFT, true},     // turned counter-clockwise: read bottom to top
        {"tab-right", NB_BORDER, false},      // turned clockwise: read top to bottom
    };
    for (const Case& c : cases) {
        TabFixture f(c.style, {text, "Other"});
        CustomTab* tab = f.Tab(0);
        EXPECT_GT(tab->GetSize().y, tab->GetSize().x) << c.name << ": standing on its side";
        // CalcTabWidth() measures along the strip and CalcTabHeight() across it, whichever way the
        // tab is turned, so a standing tab has the two swapped in its minimum size.
        EXPECT_EQ(tab->GetMinSize(), wxSize(tab->CalcTabHeight(), tab->CalcTabWidth())) << c.name;
        const wxImage image = Shot(tab, c.name);
        ASSERT_TRUE(image.IsOk());
        const Ink ink = InkOf(image);
        ASSERT_FALSE(ink.box.IsEmpty()) << c.name;
        EXPECT_GT(ink.box.height, 3 * ink.box.width) << c.name << ": the text runs along the tab";
        // Text read from bottom to top has its heavy W's in the lower half, and text read
        // downwards has them in the upper half. A tab turned the wrong way would still pass the
        // shape check above but fail here.
        if (c.startsAtBottom) {
            EXPECT_GT(ink.secondHalf, 2 * ink.firstHalf) << c.name;
        } else {
            EXPECT_GT(ink.firstHalf, 2 * ink.secondHalf) << c.name;
        }
        // The enlarged picture is saved for looking at; nothing is checked on it.
        wxImage zoomed = image.Scale(image.GetWidth() * 4, image.GetHeight() * 4);
        guitest::SaveBitmap(wxBitmap(zoomed), wxString(c.name) + "-zoomed");
    }
}

TEST(CustomTab, OnlyTheSelectedTabShowsItsCloseButton) {
    TabFixture f(NB_TABS_TOP | NB_CLOSE_BUTTON | NB_SELECTED_MARK, {"Hosts", "Matrix"});
    const wxRect close = f.Tab(0)->GetCloseRect();
    ASSERT_EQ(close.GetSize(), wxSize(16, 16));
    // An unselected tab has a close area of the same size, so the difference between the tabs lies
    // in the drawing alone.
    EXPECT_EQ(f.Tab(1)->GetCloseRect().GetSize(), wxSize(16, 16));
    // On a top strip the cross is drawn one pixel below its click area; row 4 of
    // the cross has pixels at columns 4 and 11.
    const wxImage selected = Shot(f.Tab(0), "tab-top-selected-close");
    EXPECT_EQ(Pixel(selected, close.x + 4, close.y + 1 + 4), wxColour(85, 85, 85));
    EXPECT_EQ(Pixel(selected, close.x + 11, close.y + 1 + 4), wxColour(85, 85, 85));
    // Column 7 lies between the two arms on this row, so a filled grey block would not pass for a
    // cross.
    EXPECT_NE(Pixel(selected, close.x + 7, close.y + 1 + 4), wxColour(85, 85, 85));
    const wxImage other = Shot(f.Tab(1), "tab-top-unselected");
    const wxRect hidden = f.Tab(1)->GetCloseRect();
    EXPECT_NE(Pixel(other, hidden.x + 4, hidden.y + 1 + 4), wxColour(85, 85, 85));

    // Held down, the cross turns black and moves one pixel right and down.
    wxUIActionSimulator sim;
    // Eight pixels in from each edge is the middle of the 16 x 16 area.
    guitest::MovePointer(sim, f.Tab(0)->ClientToScreen(wxPoint(close.x + 8, close.y + 8)));
    guitest::MouseDown();
    guitest::Settle();
    const wxImage pressed = Shot(f.Tab(0), "tab-top-close-pressed");
    // The arm pixel at (4, 4) is now at (5, 5), with the top strip's one-pixel offset added as
    // before.
    EXPECT_EQ(Pixel(pressed, close.x + 5, close.y + 1 + 5), *wxBLACK);
    EXPECT_NE(Pixel(pressed, close.x + 4, close.y + 1 + 4), wxColour(85, 85, 85));
    // The pointer leaves the button before the release, so the press must not count as a click and
    // both pages have to remain.
    guitest::MovePointer(sim, f.notebook->GetPage(0)->GetScreenRect().GetPosition() + wxPoint(40, 40));
    guitest::MouseUp();
    guitest::Settle();
    EXPECT_EQ(f.notebook->GetPageCount(), 2);
}

// The click area of the close button is where its cross is drawn, turned tabs
// included.
TEST(CustomTab, CloseAreaCoversTheDrawnCross) {
    const struct {
        const char* name;
        long style;
    } cases[] = {
        {"tab-close-top", NB_TABS_TOP},
        {"tab-close-bottom", NB_TABS_BOTTOM},
        {"tab-close-left", NB_TABS_LEFT},
        {"tab-close-right", NB_BORDER},
    };
    for (const auto& c : cases) {
        TabFixture f(c.style | NB_CLOSE_BUTTON, {"Conversations"});
        const wxImage image = Shot(f.Tab(0), c.name);
        ASSERT_TRUE(image.IsOk());
        wxRect cross;
        for (int y = 0; y < image.GetHeight(); ++y) {
            for (int x = 0; x < image.GetWidth(); ++x) {
                // The cross is found by its exact grey, and its bounding box grows pixel by pixel.
                // Any other pixel of that grey, in the text for instance, would widen the box and
                // fail the area check below. Comparing the area, 8 * 7 = 7 * 8 = 56, lets one
                // check serve upright and turned tabs.
                if (Pixel(image, x, y) == wxColour(85, 85, 85)) {
                    cross = cross.IsEmpty() ? wxRect(x, y, 1, 1) : cross.Union(wxRect(x, y, 1, 1));
                }
            }
        }
        // 8 x 7 pixels, 7 x 8 when turned.
        ASSERT_EQ(cross.width * cross.height, 56) << c.name << ": the cross is drawn whole";
        EXPECT_TRUE(f.Tab(0)->GetCloseRect().Contains(cross)) << c.name;
    }
}

TEST(CustomTab, SizeLeavesRoomForWhatTheTabShows) {
    const wxBitmap icon = *BitmapCache::Instance()->GetBitmap("computer.png");
    ASSERT_TRUE(icon.IsOk());
    TabFixture plain(NB_TABS_TOP, {"Hosts"});
    TabFixture close(NB_TABS_TOP | NB_CLOSE_BUTTON, {"Hosts"});
    TabFixture withIcon(NB_TABS_TOP, {"Hosts"}, icon);
    TabFixture iconsOnly(NB_TABS_TOP | NB_ICONS_ONLY, {"Hosts"}, icon);
    TabFixture empty(NB_TABS_TOP, {""});
    // Measured through the tab itself, so the extent is taken in the tab's own font.
    const int textWidth = plain.Tab(0)->GetTextExtent("Hosts").x;

    EXPECT_GE(plain.Tab(0)->CalcTabWidth(), textWidth + 12);
    // The close button adds exactly its 16-pixel width, and an icon adds its own width plus a gap
    // of 6. With a 16-pixel icon, an icons-only tab is 6 + 16 + 6 = 28 wide.
    EXPECT_EQ(close.Tab(0)->CalcTabWidth(), plain.Tab(0)->CalcTabWidth() + 16);
    EXPECT_EQ(withIcon.Tab(0)->CalcTabWidth(), plain.Tab(0)->CalcTabWidth() + icon.GetWidth() + 6);
    EXPECT_EQ(iconsOnly.Tab(0)->CalcTabWidth(), 6 + icon.GetWidth() + 6) << "no room for text";
    EXPECT_EQ(empty.Tab(0)->CalcTabWidth(), 6);
    // Thickness: margins around the taller of icon and text; 6 more for icons only.
    EXPECT_EQ(empty.Tab(0)->CalcTabHeight(), 12);
    EXPECT_EQ(iconsOnly.Tab(0)->CalcTabHeight(), 6 + 4 + icon.GetHeight() + 6);
    // A plain tab is its text height plus 12 for margins, so taking 12 off gives the text height
    // back. With an icon of 16 and text of 13, the result is 6 + 4 + 16 = 26.
    EXPECT_EQ(withIcon.Tab(0)->CalcTabHeight(),
              6 + 4 + std::max(icon.GetHeight(), plain.Tab(0)->CalcTabHeight() - 12));
    // A horizontal tab lies along the strip.
    EXPECT_EQ(plain.Tab(0)->GetMinSize(), wxSize(plain.Tab(0)->CalcTabWidth(), plain.Tab(0)->CalcTabHeight()));
    // Icons only: the text is the tooltip.
    ASSERT_NE(iconsOnly.Tab(0)->GetToolTip(), nullptr);
    EXPECT_EQ(iconsOnly.Tab(0)->GetToolTip()->GetTip(), "Hosts");
    EXPECT_EQ(plain.Tab(0)->GetToolTip(), nullptr);
}

TEST(CustomTab, TheSelectedMarkLinesTheOuterEdge) {
    TabFixture f(NB_TABS_TOP | NB_SELECTED_MARK, {"Hosts", "Matrix"});
    const wxColour caption = wxSystemSettings::GetColour(wxSYS_COLOUR_ACTIVECAPTION);
    const wxColour face = wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE);
    const wxImage selected = Shot(f.Tab(0), "tab-top-mark");
    const int w = selected.GetWidth();
    const int h = selected.GetHeight();
    // The mark is two rows deep: row 1 in the caption colour and row 2 in a lighter shade of it.
    // Reading at half the width keeps clear of the tab's corners.
    EXPECT_EQ(Pixel(selected, w / 2, 1), caption);
    EXPECT_EQ(Pixel(selected, w / 2, 2), LightenColour(caption, 40));
    EXPECT_EQ(Pixel(selected, w / 2, h - 1), face) << "open toward the page";
    const wxImage other = Shot(f.Tab(1), "tab-top-nomark");
    EXPECT_NE(Pixel(other, w / 2, 1), caption);
    // On the unselected tab the bottom row is a shadow line, where the selected tab shows plain
    // button face and runs on into the page.
    EXPECT_EQ(Pixel(other, 3, other.GetHeight() - 1), wxSystemSettings::GetColour(wxSYS_COLOUR_BTNSHADOW))
        << "closed toward the page";
}

}  // namespace
