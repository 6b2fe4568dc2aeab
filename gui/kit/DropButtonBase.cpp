#include "gui/kit/DropButtonBase.h"

#include <wx/control.h>
#include <wx/dcbuffer.h>
#include <wx/menu.h>
#include <wx/settings.h>

#include "gui/kit/TabDrawing.h"

namespace {

// A bar over a triangle pointing down.
constexpr PixelSpan kArrow[] = {
    {6, 4, 10}, {8, 4, 10}, {9, 5, 9}, {10, 6, 8}, {11, 7, 7},
};

}  // namespace

DropButtonBase::DropButtonBase(wxWindow* parent) {
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    Create(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxBORDER_NONE);
    SetMinSize(wxSize(16, 16));
    m_arrowBitmap = SpansBitmap(16, kArrow, std::size(kArrow), *wxBLACK, wxColour(123, 123, 123));
    Bind(wxEVT_LEFT_DOWN, &DropButtonBase::OnLeftDown, this);
    Bind(wxEVT_PAINT, &DropButtonBase::OnPaint, this);
}

void DropButtonBase::OnPaint(wxPaintEvent&) {
    // Not a buffer of ours: see wxTabContainer::OnPaint.
    wxAutoBufferedPaintDC dc(this);
    const wxColour face = wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE);
    dc.SetPen(wxPen(face));
    dc.SetBrush(wxBrush(face));
    dc.DrawRectangle(wxRect(GetClientSize()));
    if (IsEnabled() && GetItemCount() != 0) {
        dc.DrawBitmap(m_arrowBitmap, 0, 0, true);
    }
}

void DropButtonBase::OnLeftDown(wxMouseEvent&) {
    const size_t count = GetItemCount();
    if (count == 0) {
        return;
    }
    wxMenu menu;
    for (size_t i = 0; i < count; ++i) {
        // A tab text is shown as it is: "&" is no mnemonic here.
        const wxString text = GetItemText(i);
        auto* item = new wxMenuItem(&menu, static_cast<int>(i), wxControl::EscapeMnemonics(text), text,
                                    wxITEM_CHECK);
        // Menu items carry no font of their own on GTK; the check mark shows the
        // selected entry there.
#if wxUSE_OWNER_DRAWN
        wxFont font = wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT);
        font.SetWeight(IsItemSelected(i) ? wxFONTWEIGHT_BOLD : wxFONTWEIGHT_NORMAL);
        item->SetFont(font);
#endif
        menu.Append(item);
        if (IsItemSelected(i)) {
            item->Check(true);
        }
    }
    menu.Bind(wxEVT_MENU, &DropButtonBase::OnItemChosen, this);
    Refresh();
    PopupMenu(&menu, 0, GetSize().y);
    Refresh();
}
