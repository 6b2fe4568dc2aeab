/*
 * Paints the swatch popup, finds what lies under the pointer and hands a chosen colour to the
 * picker that opened it. The swatches are drawn once into a masked bitmap at construction; each
 * paint puts the selection and hover highlights down first and that bitmap on top. Motion and
 * click share one hit test, ColourAt, whose geometry has to agree with what Render draws. The
 * owner must be set through PopupFor before a click can deliver a colour.
 */
#include "gui/kit/ColourPanel.h"

#include <wx/colordlg.h>
#include <wx/dcbuffer.h>
#include <wx/image.h>
#include <wx/settings.h>

#include "gui/contributes/tooltips.h"
#include "gui/kit/ColourPalette.h"
#include "gui/kit/ColourPicker.h"

namespace {

// The sizes depend on each other. Seven cells and one swatch make the bitmap's width, 7 x 18 + 12
// = 138, and four cells and one swatch its height, 4 x 18 + 12 = 84. The grid ends at 3 + 5 x 18 =
// 93, just above the box at 96.
constexpr int kCell = 18;
constexpr int kGridLeft = 3;
constexpr int kSwatch = 12;
constexpr int kSwatchWidth = 138;
constexpr int kSwatchHeight = 84;
constexpr int kMoreTop = 96;

wxColour Sys(wxSystemColour index) { return wxSystemSettings::GetColour(index); }

}  // namespace

wxBEGIN_EVENT_TABLE(wxColourPanel, wxPopupTransientWindow)
    EVT_PAINT(wxColourPanel::OnPaint)
    EVT_MOTION(wxColourPanel::OnMouseMove)
    EVT_LEAVE_WINDOW(wxColourPanel::OnMouseLeave)
    EVT_LEFT_UP(wxColourPanel::OnLeftUp)
wxEND_EVENT_TABLE()

wxColourPanel::wxColourPanel(wxWindow* parent) : wxPopupTransientWindow(parent, wxBORDER_NONE) {
    // wxAutoBufferedPaintDC in OnPaint requires this background style.
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    BuildSwatches();
    if (!m_flatMenus) {
        SetWindowStyleFlag((GetWindowStyleFlag() & ~wxBORDER_MASK) | wxBORDER_THEME);
    }
}

void wxColourPanel::BuildSwatches() {
    wxImage colours(kSwatchWidth, kSwatchHeight, true);
    // Starts black, which means transparent; the loop turns the swatch pixels white, so the
    // 6-pixel gaps between swatches let the highlight behind them show through.
    wxImage mask(kSwatchWidth, kSwatchHeight, true);
    colours.SetRGB(wxRect(0, 0, kSwatchWidth, kSwatchHeight), 255, 255, 255);
    const wxColour shadow = Sys(wxSYS_COLOUR_BTNSHADOW);
    for (int r = 0; r < ColourPalette::kRows; ++r) {
        for (int c = 0; c < ColourPalette::kColumns; ++c) {
            const wxColour colour = ColourPalette::Entry(r * ColourPalette::kColumns + c).colour;
            const int left = kCell * c;
            const int top = kCell * r;
            for (int y = 0; y < kSwatch; ++y) {
                for (int x = 0; x < kSwatch; ++x) {
                    const bool edge = x == 0 || y == 0 || x == kSwatch - 1 || y == kSwatch - 1;
                    const wxColour& pixel = edge ? shadow : colour;
                    colours.SetRGB(left + x, top + y, pixel.Red(), pixel.Green(), pixel.Blue());
                    mask.SetRGB(left + x, top + y, 255, 255, 255);
                }
            }
        }
    }
    m_swatches = wxBitmap(colours);
    // The bitmap takes ownership of the mask, so it is not deleted here.
    m_swatches.SetMask(new wxMask(wxBitmap(mask, 1)));
}

// The owner is stored before the popup shows, so that a click finds it. The panel does not own it.
void wxColourPanel::PopupFor(wxWindow* focus, wxColourPicker* owner) {
    m_owner = owner;
    Popup(focus);
}

void wxColourPanel::Dismiss() {
    SetTooltip(this, wxString());
    wxPopupTransientWindow::Dismiss();
}

wxColourPanel::Hit wxColourPanel::ColourAt(const wxPoint& point) const {
    Hit hit;
    // Integer division rounds toward zero, so the 3 pixels before the grid count as the first
    // column or row: x = 1 gives -2 / 18 = 0. The point (60, 40) gives column 57 / 18 = 3 and row
    // 37 / 18 = 2, entry 19, "Sea green".
    const int column = (point.x - kGridLeft) / kCell;
    const int row = (point.y - kGridLeft) / kCell;
    if (column >= 0 && column < ColourPalette::kColumns && point.y >= 0 && row < ColourPalette::kRows) {
        const ColourPaletteEntry& entry = ColourPalette::Entry(row * ColourPalette::kColumns + column);
        hit.colour = entry.colour;
        hit.text = entry.name;
        return hit;
    }
    const wxSize client = GetClientSize();
    // The same rectangle as the box in Render: 6 pixels in from the left, right and bottom. Change
    // both together.
    if (point.x >= 6 && point.x < client.x - 6 && point.y >= kMoreTop && point.y < client.y - 6) {
        hit.more = true;
        hit.text = wxGetTranslation("More colours");
    }
    return hit;
}

void wxColourPanel::OnPaint(wxPaintEvent&) {
    // Not a buffer of ours: see wxTabContainer::OnPaint.
    wxAutoBufferedPaintDC dc(this);
    Render(dc);
}

void wxColourPanel::Render(wxDC& dc) {
    const wxSize client = GetClientSize();
    const int w = client.x;
    const int h = client.y;
    const wxColour menu = Sys(wxSYS_COLOUR_MENU);
    const wxColour highlight = Sys(wxSYS_COLOUR_HIGHLIGHT);
    dc.SetPen(wxPen(m_flatMenus ? Sys(wxSYS_COLOUR_BTNSHADOW) : menu, 1));
    dc.SetBrush(wxBrush(menu));
    dc.SetBackground(wxBrush(menu));
    dc.Clear();
    dc.DrawRectangle(0, 0, w, h);
    // Mixes roughly 19% highlight into the menu colour. The weights add up to 255 while the shift
    // divides by 256, so the result cannot overflow a byte: highlight 0 over menu 240 gives 49680
    // >> 8 = 194.
    const auto blend = [](unsigned char hl, unsigned char mn) {
        return static_cast<unsigned char>((48 * hl + 207 * mn) >> 8);
    };
    const wxColour light(blend(highlight.Red(), menu.Red()), blend(highlight.Green(), menu.Green()),
                         blend(highlight.Blue(), menu.Blue()));
    bool selectedInGrid = false;
    for (int r = 0; r < ColourPalette::kRows; ++r) {
        for (int c = 0; c < ColourPalette::kColumns; ++c) {
            const wxColour& colour = ColourPalette::Entry(r * ColourPalette::kColumns + c).colour;
            const wxRect cell(kGridLeft + kCell * c, kGridLeft + kCell * r, kCell, kCell);
            if (m_selected.IsOk() && colour == m_selected) {
                selectedInGrid = true;
                dc.SetBrush(wxBrush(light));
                dc.SetPen(wxPen(highlight, 1));
                dc.DrawRectangle(cell);
            }
            // Drawn after the selection, so the hover colour wins on a cell that is both.
            if (m_hover.IsOk() && m_hover == colour) {
                dc.SetBrush(wxBrush(highlight));
                dc.SetPen(wxPen(highlight, 1));
                dc.DrawRectangle(cell);
            }
        }
    }
    const wxRect box(6, kMoreTop, w - 12, h - 102);
    if (m_moreHovered) {
        dc.SetBrush(wxBrush(highlight));
        dc.SetPen(wxPen(highlight, 1));
        dc.DrawRectangle(box);
        dc.SetTextForeground(Sys(wxSYS_COLOUR_HIGHLIGHTTEXT));
    } else if (!selectedInGrid) {
        // With no grid cell matching, the box carries the selection mark instead, as for a colour
        // picked in the system dialog.
        dc.SetBrush(wxBrush(light));
        dc.SetPen(wxPen(highlight, 1));
        dc.DrawRectangle(box);
        dc.SetTextForeground(Sys(wxSYS_COLOUR_MENUTEXT));
    } else {
        dc.SetTextForeground(Sys(wxSYS_COLOUR_MENUTEXT));
    }
    dc.SetFont(GetFont());
    const wxString label = wxGetTranslation("More Colours...");
    const wxSize text = dc.GetTextExtent(label);
    // Centres the label in the box, whose height is h - 102: with h = 125 and a text 15 high, y is
    // 8 / 2 + 96 = 100.
    dc.DrawText(label, (w - text.x) / 2, (h - text.y - 102) / 2 + kMoreTop);
    // Drawn last, over the cell highlights. The offset 6 is the grid's 3 plus half of the 6 pixels
    // a cell has beyond its swatch.
    dc.DrawBitmap(m_swatches, 6, 6, true);
}

void wxColourPanel::OnMouseMove(wxMouseEvent& event) {
    const Hit hit = ColourAt(event.GetPosition());
    // Compared before the members are overwritten; moving about within one swatch then causes no
    // repaint.
    const bool changed = hit.colour != m_hover || hit.more != m_moreHovered;
    m_hover = hit.colour;
    m_moreHovered = hit.more;
    if (changed) {
        SetTooltip(this, hit.text);
        Refresh();
    }
}

void wxColourPanel::OnMouseLeave(wxMouseEvent&) {
    m_moreHovered = false;
    // An invalid colour stands for no hovered swatch, which Render tests with IsOk.
    m_hover = wxColour();
    Refresh();
}

// The popup closes before the modal dialog opens, and the dialog belongs to the picker's top-level
// window, not to the hidden popup. A cancelled dialog or a click beside the swatches leaves
// m_selected as the picker set it on opening, so SetColour sees no change and sends nothing.
void wxColourPanel::OnLeftUp(wxMouseEvent& event) {
    const Hit hit = ColourAt(event.GetPosition());
    Dismiss();
    if (m_owner == nullptr) {
        return;
    }
    if (hit.more) {
        wxColourDialog dialog(wxGetTopLevelParent(m_owner));
        if (dialog.ShowModal() == wxID_OK) {
            m_selected = dialog.GetColourData().GetColour();
        }
    } else if (hit.colour.IsOk()) {
        m_selected = hit.colour;
    }
    m_owner->SetColour(m_selected);
}
