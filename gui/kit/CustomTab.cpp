/*
 * Draws one tab and turns mouse actions on it into calls to its strip. Painting composes the face
 * horizontally in a bitmap, turns it for a vertical strip, adds the outline, and on the way
 * records the close button's rectangle that the press and release handlers test. Presses select
 * through the strip, drags ask it to move the tab, and closing goes to it as a queued event. The
 * hover, press and selection flags link the handlers to the next paint, so a handler that changes
 * the look also refreshes.
 */
#include "gui/kit/CustomTab.h"

#include <wx/dcbuffer.h>
#include <wx/dcmemory.h>
#include <wx/image.h>
#include <wx/settings.h>

#include "gui/contributes/tooltips.h"
#include "gui/kit/Notebook.h"
#include "gui/kit/NotebookEvent.h"
#include "gui/kit/NotebookStyle.h"
#include "gui/kit/TabContainer.h"
#include "gui/kit/TabDrawing.h"

namespace {

constexpr int kCloseSize = 16;

// The close button's cross, strokes two pixels wide.
constexpr PixelSpan kCloseCross[] = {
    {4, 4, 5}, {4, 10, 11}, {5, 5, 6}, {5, 9, 10}, {6, 6, 9}, {7, 7, 8},
    {8, 6, 9}, {9, 5, 6},   {9, 9, 10}, {10, 4, 5}, {10, 10, 11},
};
const wxColour kCloseMask(0, 128, 128);

wxFont SystemFont() {
    return wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT);
}

// Measures with the font OnPaint draws with, whatever font the window itself has.
wxSize SystemTextExtent(const wxWindow* window, const wxString& text) {
    wxSize extent;
    const wxFont font = SystemFont();
    window->GetTextExtent(text, &extent.x, &extent.y, nullptr, nullptr, &font);
    return extent;
}

}  // namespace

CustomTab::CustomTab(wxTabContainer* strip, wxWindowID id, const wxString& text, const wxBitmap& bitmap,
                     bool selected, int orientation, long style)
    : m_text(text), m_bitmap(bitmap), m_selected(selected), m_orientation(orientation), m_style(style) {
    // The base's default constructor creates no window yet, so the style is already in place when
    // Create makes it.
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    Create(strip, id, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxBORDER_NONE);
    if (IsVerticalOrientation(orientation)) {
        // On a vertical strip the length runs downward, so the two measures swap places.
        SetMinSize(wxSize(CalcTabHeight(), CalcTabWidth()));
    } else {
        SetMinSize(wxSize(CalcTabWidth(), CalcTabHeight()));
    }
    if (style & NB_ICONS_ONLY) {
        SetTooltip(this, text);
    }
    m_closeBitmap = SpansBitmap(kCloseSize, kCloseCross, std::size(kCloseCross), wxColour(85, 85, 85), kCloseMask);
    m_closePressedBitmap =
        SpansBitmap(kCloseSize, kCloseCross, std::size(kCloseCross), wxColour(0, 0, 0), kCloseMask, 1, 1);
    // The face of a left tab is turned counter-clockwise: an icon turned clockwise
    // beforehand shows upright there.
    if (orientation == wxLEFT && m_bitmap.IsOk()) {
        m_bitmap = wxBitmap(m_bitmap.ConvertToImage().Rotate90(true));
    }

    Bind(wxEVT_PAINT, &CustomTab::OnPaint, this);
    Bind(wxEVT_ERASE_BACKGROUND, &CustomTab::OnEraseBackground, this);
    Bind(wxEVT_LEFT_DOWN, &CustomTab::OnLeftDown, this);
    Bind(wxEVT_ENTER_WINDOW, &CustomTab::OnEnterWindow, this);
    Bind(wxEVT_LEAVE_WINDOW, &CustomTab::OnLeaveWindow, this);
    Bind(wxEVT_MOTION, &CustomTab::OnMotion, this);
    Bind(wxEVT_LEFT_UP, &CustomTab::OnLeftUp, this);
    Bind(wxEVT_MIDDLE_DOWN, &CustomTab::OnMiddleDown, this);
    Bind(wxEVT_RIGHT_DOWN, &CustomTab::OnRightDown, this);
    // The strip handles the request itself, filtered by this tab's id. This comes after Create,
    // which settles the id if wxID_ANY was passed; the destructor must unbind with the same
    // arguments.
    strip->Bind(TabCloseRequest, &wxTabContainer::OnDeleteTab, strip, GetId());
}

CustomTab::~CustomTab() {
    if (wxTabContainer* strip = Strip()) {
        strip->Unbind(TabCloseRequest, &wxTabContainer::OnDeleteTab, strip, GetId());
    }
}

// Null when the parent is not, or is no longer, a wxTabContainer: while the strip is being
// destroyed and its derived part is gone, the cast fails. Callers therefore test the result.
wxTabContainer* CustomTab::Strip() const {
    return dynamic_cast<wxTabContainer*>(GetParent());
}

// Adds up the parts with a margin before and after each: a 16-pixel icon and a text 50 wide
// without a close button make 6 + 22 + 56 = 84.
int CustomTab::CalcTabWidth() const {
    const int padding = m_margin;
    int width = padding;
    if (m_bitmap.IsOk()) {
        width += m_bitmap.GetWidth() + padding;
    }
    if (!(m_style & NB_ICONS_ONLY) && !m_text.empty()) {
        width += SystemTextExtent(this, m_text).x + padding;
    }
    if (m_style & NB_CLOSE_BUTTON) {
        width += kCloseSize;
    }
    return width;
}

int CustomTab::CalcTabHeight() const {
    // An icon needs less padding than text alone: 10 pixels instead of 12. An icon 16 high beside
    // text 15 high gives 26, text alone 27, and an icon-only tab 10 + 16 + 6 = 32.
    const int base = m_bitmap.IsOk() ? m_vMargin + 4 : 2 * m_vMargin;
    int content = m_bitmap.IsOk() ? m_bitmap.GetHeight() : 0;
    if (!(m_style & NB_ICONS_ONLY) && !m_text.empty()) {
        // "Tp" has both an ascender and a descender, so the height does not vary with a tab's own
        // text.
        content = std::max(content, SystemTextExtent(this, "Tp").y);
    }
    int height = base + content;
    if (m_style & NB_ICONS_ONLY) {
        height += 6;
    }
    return height;
}

void CustomTab::OnPaint(wxPaintEvent&) {
    // Not a buffer of ours: see wxTabContainer::OnPaint.
    wxAutoBufferedPaintDC dc(this);
    const wxSize client = GetClientSize();
    const int w = client.x;
    const int h = client.y;
    // A bitmap cannot be made with a zero side. The paint DC above is still created first, as a
    // paint handler must do.
    if (w <= 0 || h <= 0) {
        return;
    }
    const bool vertical = IsVerticalOrientation(m_orientation);
    const bool top = m_orientation == wxTOP;
    const bool bottom = m_orientation == wxBOTTOM;
    const wxColour face = wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE);
    const wxColour shadow = wxSystemSettings::GetColour(wxSYS_COLOUR_BTNSHADOW);

    // The face is painted lying horizontally, long side first.
    const int W = vertical ? h : w;
    const int H = vertical ? w : h;
    wxBitmap faceBitmap(W, H);
    {
        // The inner block ends the memory DC and releases the bitmap before it is converted or
        // drawn further down.
        wxMemoryDC fdc(faceBitmap);
        fdc.SetPen(wxPen(face));
        fdc.SetBrush(wxBrush(face));
        fdc.DrawRectangle(0, 0, W, H);

        const bool hoverLook = m_hovered && !m_selected;
        wxRect r(0, 0, W, H);
        if (top || vertical) {
            // Leaves the outer rows in the face colour, 3 on an unselected tab to match its
            // cut-back outline. The rectangle is shifted, not shortened, so its last rows fall
            // outside the bitmap and are clipped.
            r.y = m_selected ? 1 : 3;
        } else if (bottom) {
            r.height = m_selected ? H - 1 : H - 3;
        }
        if (m_selected) {
            if (bottom) {
                DrawLinearGradient(fdc, r, face, *wxWHITE, true);
            } else {
                DrawLinearGradient(fdc, r, *wxWHITE, face, true);
            }
        } else {
            // An unselected face is flat in its upper half and shaded in the lower; hovering makes
            // it start from white.
            const int k = r.height / 2;
            const wxColour c1 = hoverLook ? *wxWHITE : face;
            const wxColour c2 = hoverLook ? face : LightenColour(shadow, 40);
            fdc.SetPen(wxPen(c1));
            fdc.SetBrush(wxBrush(c1));
            fdc.DrawRectangle(r.x, r.y, r.width, k);
            DrawLinearGradient(fdc, wxRect(r.x, r.y + k, r.width, k), c1, c2, true);
        }

        int x = m_margin;
        // Moves the contents one pixel away from the outer edge, toward the pages.
        const int d = top ? 1 : (bottom ? -1 : 0);
        if (m_bitmap.IsOk()) {
            fdc.DrawBitmap(m_bitmap, x, (H - m_bitmap.GetHeight()) / 2 + d, true);
            x += m_bitmap.GetWidth() + m_margin;
        }
        if (!(m_style & NB_ICONS_ONLY) && !m_text.empty()) {
            fdc.SetFont(SystemFont());
            fdc.SetTextForeground(wxSystemSettings::GetColour(wxSYS_COLOUR_WINDOWTEXT));
            const int y = (H - fdc.GetTextExtent("Tp").y) / 2 + d;
            // With W = 120, a 16-pixel icon and a close button, x is 28 here and the room is 120 -
            // 6 - 19 - 28 = 67. The close button then starts at 28 + 6 + 67 = 101, which leaves
            // its 3 pixels of spacing at the end.
            const int closeRoom = (m_style & NB_CLOSE_BUTTON) ? m_closeSpacing + kCloseSize : 0;
            const int room = W - m_margin - closeRoom - x;
            fdc.DrawText(TruncateTabText(fdc, m_text, room), x, y);
            x += m_margin + room;
        }
        if (m_style & NB_CLOSE_BUTTON) {
            int y0 = (H - kCloseSize) / 2;
            if (top || vertical) {
                y0 += 2;
            }
            // The cross shows on the selected tab alone, but the rectangle below is recorded for
            // the others too; OnLeftDown checks the selection before it treats a press there as
            // closing.
            if (m_selected) {
                fdc.DrawBitmap(m_closeState == 1 ? m_closePressedBitmap : m_closeBitmap, x, y0 + d, true);
            }
            // The click area in window coordinates; on a turned tab it is placed
            // about the turned button and covers its cross.
            if (m_orientation == wxLEFT) {
                m_closeRect = wxRect(y0, m_margin, kCloseSize, kCloseSize);
            } else if (m_orientation == wxRIGHT) {
                m_closeRect = wxRect(y0, x, kCloseSize, kCloseSize);
            } else {
                m_closeRect = wxRect(x, y0, kCloseSize, kCloseSize);
            }
        }
    }
    if (vertical) {
        // Counter-clockwise on the left puts the face's top on the outer side.
        dc.DrawBitmap(wxBitmap(faceBitmap.ConvertToImage().Rotate90(m_orientation == wxRIGHT)), 0, 0);
    } else {
        dc.DrawBitmap(faceBitmap, 0, 0);
    }

    // The outline: a tab that is not selected is cut back on the outer side and
    // closed toward the pages; the selected one opens into its page.
    dc.SetBrush(*wxTRANSPARENT_BRUSH);
    dc.SetPen(wxPen(shadow));
    wxRect outline(0, 0, w, h);
    if (!m_selected) {
        // The 3 pixels taken off here are the same ones the face left plain above. The extra line
        // runs along the edge that touches the pages.
        switch (m_orientation) {
            case wxTOP:
                outline.y = 3;
                outline.height = h - 3;
                dc.DrawLine(0, h - 1, w, h - 1);
                break;
            case wxBOTTOM:
                outline.height = h - 3;
                dc.DrawLine(0, 0, w, 0);
                break;
            case wxLEFT:
                outline.x = 3;
                outline.width = w - 3;
                dc.DrawLine(w - 1, 0, w - 1, h);
                break;
            default:
                outline.width = w - 3;
                dc.DrawLine(0, 0, 0, h);
                break;
        }
    }
    // Rounded corners for the selected tab, square ones for the rest.
    dc.DrawRoundedRectangle(outline, m_selected ? 2 : 0);
    if (!m_selected) {
        return;
    }
    // Overdraws the outline's edge toward the page, so it has to come after the rectangle.
    dc.SetPen(wxPen(face));
    switch (m_orientation) {
        case wxTOP:
            dc.DrawLine(0, h - 1, w, h - 1);
            break;
        case wxBOTTOM:
            dc.DrawLine(0, 0, w, 0);
            break;
        case wxLEFT:
            dc.DrawLine(w - 1, 0, w - 1, h);
            break;
        default:
            dc.DrawLine(0, 0, 0, h);
            break;
    }
    if (!(m_style & NB_SELECTED_MARK)) {
        return;
    }
    const wxColour caption = wxSystemSettings::GetColour(wxSYS_COLOUR_ACTIVECAPTION);
    const wxPen light(LightenColour(caption, 40));
    // A stripe two pixels thick along the outer edge. Its inner line is first drawn in the caption
    // colour and then covered by a lighter one that is a pixel shorter at each end, which leaves
    // darker ends.
    dc.SetPen(wxPen(caption));
    switch (m_orientation) {
        case wxTOP:
            dc.DrawLine(1, 1, w - 1, 1);
            dc.DrawLine(1, 2, w - 1, 2);
            dc.SetPen(light);
            dc.DrawLine(2, 2, w - 2, 2);
            break;
        case wxBOTTOM:
            dc.DrawLine(1, h - 2, w - 1, h - 2);
            dc.DrawLine(1, h - 3, w - 1, h - 3);
            dc.SetPen(light);
            dc.DrawLine(2, h - 3, w - 2, h - 3);
            break;
        case wxLEFT:
            dc.DrawLine(1, 1, 1, h + 1);
            dc.DrawLine(2, 1, 2, h + 1);
            dc.SetPen(light);
            dc.DrawLine(2, 2, 2, h);
            break;
        default:
            dc.DrawLine(w - 2, 0, w - 2, h);
            dc.DrawLine(w - 3, 0, w - 3, h);
            dc.SetPen(light);
            dc.DrawLine(w - 3, 1, w - 3, h - 1);
            break;
    }
}

// Painting covers the whole client area, so erasing beforehand would just add flicker.
void CustomTab::OnEraseBackground(wxEraseEvent&) {}

// Three outcomes: on the selected tab, a press on the close button arms it and a press elsewhere
// does nothing more; on an unselected tab any press selects, even in the close rectangle. Starting
// m_dragOver at this tab keeps the first motion inside it from counting as entering another.
void CustomTab::OnLeftDown(wxMouseEvent& event) {
    m_leftDown = true;
    m_dragOver = this;
    if (m_closeRect.Contains(event.GetPosition())) {
        if (m_selected) {
            m_closeState = 1;
            Refresh();
            return;
        }
    } else if (m_selected) {
        return;
    }
    wxTabContainer* strip = Strip();
    if (strip == nullptr) {
        return;
    }
    wxWindow* notebook = strip->GetParent();
    if (notebook != nullptr) {
        // Holds back repainting while the page changes, so the switch appears in one step. Each
        // Freeze needs its Thaw.
        notebook->Freeze();
    }
    strip->SetSelection(this, true);
    if (notebook != nullptr) {
        notebook->Thaw();
    }
}

// Queued rather than processed at once, so the strip's handler runs after this tab's mouse handler
// has returned and not in the middle of it. The id selects the binding made in the constructor.
void CustomTab::QueueCloseRequest() {
    if (wxTabContainer* strip = Strip()) {
        wxCommandEvent request(TabCloseRequest, GetId());
        request.SetEventObject(this);
        strip->GetEventHandler()->AddPendingEvent(request);
    }
}

void CustomTab::OnLeftUp(wxMouseEvent& event) {
    // The toolkit may fold the last motion into the release: the tab goes where
    // the button went up.
    if (m_leftDown) {
        FollowDrag(event.GetPosition());
    }
    m_leftDown = false;
    if (wxTabContainer* strip = Strip()) {
        strip->SetDraggedTab(nullptr);
    }
    // Closing takes both a press and a release inside the rectangle; letting go elsewhere cancels
    // it.
    if (m_closeState == 1 && m_closeRect.Contains(event.GetPosition())) {
        QueueCloseRequest();
        return;
    }
    m_closeState = 0;
    Refresh();
    event.Skip();
}

void CustomTab::OnMotion(wxMouseEvent& event) {
    // m_leftDown demands that the press began on this tab; a button already held when the pointer
    // arrives does not start a drag.
    if (event.LeftIsDown() && m_leftDown) {
        FollowDrag(event.GetPosition());
    }
    event.Skip();
}

void CustomTab::FollowDrag(const wxPoint& point) {
    wxTabContainer* strip = Strip();
    if (strip == nullptr) {
        return;
    }
    strip->SetDraggedTab(this);
    // GTK grabs the pointer for the pressed tab, so while it is dragged the other
    // tabs see no enter: the tab under the pointer is looked up here, and entering
    // it (not every move over it) moves the dragged tab there.
    auto* over = dynamic_cast<CustomTab*>(wxFindWindowAtPoint(ClientToScreen(point)));
    // A tab of another strip counts as none, so tabs cannot be moved between strips this way.
    if (over != nullptr && over->GetParent() != strip) {
        over = nullptr;
    }
    // Remembering null or this tab as well means that leaving a neighbour and coming back to it
    // moves the tab again, while further motion over the same neighbour does not.
    if (over != m_dragOver) {
        m_dragOver = over;
        if (over != nullptr && over != this && !(m_style & NB_NO_DRAG)) {
            strip->MoveDraggedTab(over);
        }
    }
}

void CustomTab::OnEnterWindow(wxMouseEvent& event) {
    // The other way a drag advances, for when the pointer is not grabbed: here this tab is the
    // target, and the one being moved is what the strip was given by SetDraggedTab.
    if (event.LeftIsDown() && !(m_style & NB_NO_DRAG)) {
        if (wxTabContainer* strip = Strip()) {
            strip->MoveDraggedTab(this);
        }
    }
    m_hovered = true;
    Refresh();
    event.Skip();
}

void CustomTab::OnLeaveWindow(wxMouseEvent& event) {
    m_hovered = false;
    // Leaving disarms the close button, so returning with the mouse button still down and
    // releasing does not close the tab.
    m_closeState = 0;
    Refresh();
    event.Skip();
}

void CustomTab::OnMiddleDown(wxMouseEvent& event) {
    // Works on an unselected tab too, without selecting it first.
    if (m_style & NB_MIDDLE_CLICK_CLOSES) {
        QueueCloseRequest();
    }
}

void CustomTab::OnRightDown(wxMouseEvent& event) {
    // Selected before the event is skipped onward, so whatever handles the right click next finds
    // this tab selected.
    if (!m_selected) {
        if (wxTabContainer* strip = Strip()) {
            strip->SetSelection(this, false);
        }
    }
    event.Skip();
}
