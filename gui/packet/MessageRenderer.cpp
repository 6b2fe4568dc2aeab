#include "gui/packet/MessageRenderer.h"

#include <wx/dcgraph.h>
#include <wx/graphics.h>

#include <algorithm>
#include <cmath>
#include <memory>

#include "gui/base/BitmapCache.h"
#include "gui/kit/DrawHelpers.h"
#include "gui/packet/SequenceModel.h"

namespace {

// Shared by every renderer: the host icon with its half size, and the angle of
// the last arrow length drawn.
struct ArrowShared {
    const wxBitmap* icon = nullptr;
    int halfWidth = 0;
    int halfHeight = 0;
    int length = 0;
    double angle = 0.0;  // degrees
};

ArrowShared& Shared() {
    static ArrowShared shared;
    return shared;
}

// The font of the message texts.
wxFont MessageFont() {
    return wxFont(8, wxFONTFAMILY_SWISS, wxFONTSTYLE_NORMAL, wxFONTWEIGHT_BOLD);
}

// The host icon, loaded once.
void LoadIcon(ArrowShared& shared) {
    if (shared.icon == nullptr) {
        shared.icon = BitmapCache::Instance()->GetBitmap("computer_net.png");
        shared.halfWidth = shared.icon->GetWidth() / 2;
        shared.halfHeight = shared.icon->GetHeight() / 2;
    }
}

// The room a message text has in a cell width wide: between the icons, with
// their margins.
int TextRoom(const ArrowShared& shared, int width) {
    return std::max(0, width - 2 * shared.halfWidth - 80);
}

// The box a message text extent wide is drawn in inside cell, centred.
wxRect MessageBox(const ArrowShared& shared, const wxRect& cell, int extent) {
    const int boxWidth = std::min(TextRoom(shared, cell.width), extent);
    return wxRect(cell.x + (cell.width - boxWidth) / 2, cell.y, boxWidth, cell.height);
}

// y of the line from (x1, y1) to (x2, y2) at x, by integer interpolation.
int LineYAt(int x1, int y1, int x2, int y2, int x) {
    return x2 == x1 ? y1 : y1 + (y2 - y1) * (x - x1) / (x2 - x1);
}

}  // namespace

void MessageRenderer::Draw(wxGrid& grid, wxGridCellAttr& attr, wxDC& dc, const wxRect& rect, int row, int col,
                           bool isSelected) {
    ArrowShared& shared = Shared();
    LoadIcon(shared);
    wxGridCellRenderer::Draw(grid, attr, dc, rect, row, col, isSelected);

    wxGraphicsContext* context = wxGraphicsContext::CreateFromUnknownDC(dc);
    if (context == nullptr) {
        return;
    }
    context->SetAntialiasMode(wxANTIALIAS_DEFAULT);
    wxGCDC gc(context);  // owns the context
    gc.SetBrush(*wxBLACK_BRUSH);
    gc.SetPen(wxPen(*wxBLACK, 1, wxPENSTYLE_SOLID));
    gc.SetFont(MessageFont());
    gc.SetTextForeground(*wxBLUE);
    gc.SetBackgroundMode(wxTRANSPARENT);

    const int x = rect.x;
    const int y = rect.y;
    const int w = rect.width;
    const int h = rect.height;
    const int right = x + w - 1;
    const int bottom = y + h - 1;
    const int hw = shared.halfWidth;
    const int hh = shared.halfHeight;
    gc.DrawLine(x + 20, y, x + 20, bottom);
    gc.DrawLine(right - 20, y, right - 20, bottom);

    const int xL = x + hw + 20;
    const int xR = right - hw - 20;
    const int my = y + h / 2;
    const int length = w - 2 * hw - 40;
    if (length != shared.length) {
        shared.length = length;
        shared.angle = length != 0 ? std::atan(14.0 / length) * 180.0 / M_PI : 90.0;
    }

    const wxString message = grid.GetCellValue(row, col);
    const wxSize extent = gc.GetTextExtent(message);
    const wxRect box = MessageBox(shared, rect, extent.GetWidth());
    const int boxLeft = box.x;
    const wxString text = EllipsizeText(gc, message, box.width);

    const bool leftToRight = m_model->IsLeftToRight(row);
    wxPoint from(leftToRight ? xL : xR, my - 7);
    wxPoint to(leftToRight ? xR : xL, my + 7);
    wxPoint head[3];
    if (leftToRight) {
        head[0] = wxPoint(xR, my + 7);
        head[1] = wxPoint(xR - 12, my + 3);
        head[2] = wxPoint(xR - 12, my + 11);
    } else {
        head[0] = wxPoint(xL, my + 7);
        head[1] = wxPoint(xL + 12, my + 3);
        head[2] = wxPoint(xL + 12, my + 11);
    }
    const int textY = LineYAt(from.x, from.y, to.x, to.y, boxLeft) - extent.GetHeight() - 1;
    gc.DrawRotatedText(text, boxLeft, textY, leftToRight ? -shared.angle : shared.angle);
    gc.DrawLine(from, to);
    gc.DrawPolygon(3, head, 0, 0, wxODDEVEN_RULE);
    const int leftY = leftToRight ? my - 7 : my + 7;
    const int rightY = leftToRight ? my + 7 : my - 7;
    gc.DrawBitmap(*shared.icon, x + 20 - hw, leftY - hh, true);
    gc.DrawBitmap(*shared.icon, right - 20 - hw, rightY - hh, true);
}

int MessageRenderer::TextWidth(wxGrid& grid, int row, int col) {
    // Measured as Draw measures it: on a graphics context of the same renderer.
    std::unique_ptr<wxGraphicsContext> measure(
        wxGraphicsRenderer::GetDefaultRenderer()->CreateMeasuringContext());
    if (measure == nullptr) {
        return 0;
    }
    measure->SetFont(MessageFont(), *wxBLUE);
    wxDouble width = 0;
    wxDouble height = 0;
    measure->GetTextExtent(grid.GetCellValue(row, col), &width, &height);
    return static_cast<int>(std::ceil(width));
}

wxRect MessageRenderer::TextBox(wxGrid& grid, const wxRect& cell, int row, int col) {
    ArrowShared& shared = Shared();
    LoadIcon(shared);
    return MessageBox(shared, cell, TextWidth(grid, row, col));
}
