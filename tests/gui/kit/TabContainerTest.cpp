// The tab strip's own face behind the tabs.
#include <gtest/gtest.h>
#include <wx/panel.h>
#include <wx/settings.h>
#include <wx/sizer.h>

#include "gui/kit/CustomTab.h"
#include "gui/kit/Notebook.h"
#include "gui/kit/TabContainer.h"
#include "gui/kit/TabDrawing.h"
#include "tests/gui/kit/ScreenshotPixels.h"
#include "tests/gui/support/GuiTestKit.h"

namespace {

using kittest::Pixel;

// Compares the strip before and after its first page. Empty, it is plain button face from top to
// bottom; with a tab, the free part runs from the face colour on the outer side to a darker tone
// near the pages.
TEST(TabContainer, StripFacePaintsAGradientTowardThePagesOnlyWithTabs) {
    const wxColour face = wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE);
    const wxColour shadow = wxSystemSettings::GetColour(wxSYS_COLOUR_BTNSHADOW);
    const wxColour inner = LightenColour(shadow, 30);
    // With both ends alike a gradient would look just like the plain face, and the checks below
    // would prove nothing.
    ASSERT_NE(face, inner) << "the desktop colours leave nothing to see";
    guitest::TestFrame frame(wxSize(300, 200));
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    // The drop button keeps an empty strip from collapsing.
    auto* notebook = new Notebook(frame.get(), wxID_ANY, wxDefaultPosition, wxDefaultSize,
                                  NB_TABS_TOP | NB_GRADIENT | NB_DROP_BUTTON);
    sizer->Add(notebook, 1, wxEXPAND);
    frame->SetSizer(sizer);
    frame->Layout();
    guitest::Settle();
    wxTabContainer* strip = notebook->GetTabContainer();

    const wxImage empty = kittest::Shot(strip, "strip-empty");
    ASSERT_TRUE(empty.IsOk());
    ASSERT_GT(empty.GetHeight(), 4);
    for (int y = 0; y < empty.GetHeight(); ++y) {
        // Ten pixels in from the right edge; the same column is read again once there is a tab.
        EXPECT_EQ(Pixel(empty, empty.GetWidth() - 10, y), face) << "row " << y;
    }

    notebook->AddPage(new wxPanel(frame.get()), "Hosts", wxNullBitmap, true);
    frame->Layout();
    guitest::Settle();
    const wxImage strip1 = kittest::Shot(strip, "strip-gradient");
    ASSERT_TRUE(strip1.IsOk());
    const int h = strip1.GetHeight();
    const int x = strip1.GetWidth() - 10;  // right of the tab
    EXPECT_EQ(Pixel(strip1, x, 0), face) << "outer side";
    // From the pages outward: three rows of face, one row of shadow at h - 4, then the gradient
    // from h - 5 up to row 0.
    for (int y : {h - 1, h - 2, h - 3}) {
        EXPECT_EQ(Pixel(strip1, x, y), face) << "row " << y << " next to the pages";
    }
    EXPECT_EQ(Pixel(strip1, x, h - 4), shadow);
    // Toward the pages the face darkens to the lightened shadow.
    auto sum = [](const wxColour& c) { return c.Red() + c.Green() + c.Blue(); };
    const wxColour deep = Pixel(strip1, x, h - 5);
    EXPECT_LT(sum(deep), sum(face));
    EXPECT_GE(sum(deep), sum(inner));
    // The last gradient row is a step short of the end colour, so it is asked to lie nearer to
    // that than to the face. With channel sums of 720 for the face and 564 for the end, it must
    // stay below 642.
    EXPECT_LT(sum(deep) - sum(inner), sum(face) - sum(deep));
}

}  // namespace
