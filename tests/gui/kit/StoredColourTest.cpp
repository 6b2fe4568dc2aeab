#include <gtest/gtest.h>
#include <wx/dc.h>

#include <vector>

#include "gui/kit/GuiConfig.h"
#include "gui/kit/StoredColour.h"
#include "probecore/include/IConfigManager.h"
#include "probecore/include/IDissectConfig.h"
#include "probecore/include/IGeneralConfig.h"
#include "tests/gui/kit/ColourPrinter.h"
#include "tests/gui/support/GuiTestKit.h"

namespace {

// The default colours of a fresh configuration, painted as a view paints them,
// come out as their tables mean them: a protocol colour and a chart option read
// as 0x00RRGGBB, a matrix-map colour as 0x00BBGGRR.
TEST(StoredColour, DefaultColoursAppearAsIntended) {
    guitest::TestConfig config;
    std::vector<ProtocolColor> protocols;
    GetConfigManager()->GetDissectConfig()->GetProtocolColors(protocols);
    uint32_t dnsRows = 0;
    for (const ProtocolColor& colour : protocols) {
        dnsRows = colour.protocol == "DNS" ? colour.backColor : dnsRows;
    }
    const MatrixConfig& matrix = config.General().GetMatrixConfig();
    const PlotConfig& plot = config.General().GetPlotConfig();
    const struct {
        const char* what;
        wxColour shown;
        wxColour intended;
    } kCases[] = {
        {"DNS rows: light yellow", ColourFromRGB(dnsRows), wxColour(255, 249, 193)},
        {"chart stripe: light blue", ColourFromRGB(plot.stripe2Color), wxColour(242, 248, 255)},
        {"matrix map track: red", ColourFromBGR(matrix.trackColor), wxColour(255, 0, 0)},
        {"matrix map lines: orange", ColourFromBGR(matrix.normalLineColor), wxColour(192, 128, 0)},
        {"matrix map docking sign: cyan", ColourFromBGR(matrix.dockingSignColor), wxColour(0, 255, 255)},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.what);
        const wxBitmap swatch = guitest::PaintToBitmap(wxSize(8, 8), [&](wxDC& dc) {
            dc.SetBrush(wxBrush(c.shown));
            dc.SetPen(wxPen(c.shown));
            dc.DrawRectangle(0, 0, 8, 8);
        });
        EXPECT_EQ(guitest::PixelAt(swatch, 4, 4), c.intended);
    }
}

// Each layout turns into an opaque colour whatever the top byte holds, and a
// picked colour is stored back in the layout it came from.
TEST(StoredColour, EachLayoutRoundTrips) {
    const struct {
        uint32_t stored;
        wxColour rgb;  // read as 0x00RRGGBB
        wxColour bgr;  // read as 0x00BBGGRR
    } kCases[] = {
        {0x00123456, wxColour(0x12, 0x34, 0x56), wxColour(0x56, 0x34, 0x12)},
        {0xFF0000FF, wxColour(0, 0, 255), wxColour(255, 0, 0)},
        {0x00000000, wxColour(0, 0, 0), wxColour(0, 0, 0)},
        {0x00FFFFFF, wxColour(255, 255, 255), wxColour(255, 255, 255)},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.stored);
        EXPECT_EQ(ColourFromRGB(c.stored), c.rgb);
        EXPECT_EQ(ColourFromBGR(c.stored), c.bgr);
        EXPECT_EQ(ColourFromRGB(c.stored).Alpha(), wxALPHA_OPAQUE);
        EXPECT_EQ(ColourFromBGR(c.stored).Alpha(), wxALPHA_OPAQUE);
        EXPECT_EQ(RGBFromColour(c.rgb), c.stored & 0xFFFFFF);
        EXPECT_EQ(BGRFromColour(c.bgr), c.stored & 0xFFFFFF);
    }
    EXPECT_EQ(RGBFromColour(wxColour(1, 2, 3, 0)), 0x010203u);
}

}  // namespace
