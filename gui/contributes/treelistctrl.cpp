/*
 * Builds the header and the item area as child windows, stacks one above the other, and passes
 * focus, colours, font and repaints on to them. Create must succeed before a column is added,
 * since AddColumn and InsertColumn use the header unchecked. A new size, or a font that alters the
 * header's height, leads to DoHeaderLayout, which places both children from the stored
 * m_headerHeight.
 */
#include "treelistctrl.h"

#include <wx/renderer.h>

namespace treelist {

wxIMPLEMENT_DYNAMIC_CLASS(wxTreeListCtrl, wxControl);

bool wxTreeListCtrl::Create(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size, long style,
                            const wxValidator& validator, const wxString& name) {
    // The scroll flags are dropped for the outer control alone; style itself keeps them, so the
    // item area still gets them through mainStyle.
    if (!wxControl::Create(parent, id, pos, size, style & ~(wxHSCROLL | wxVSCROLL), validator, name)) return false;
    // The item area draws no border of its own; wxBORDER_NONE stays.
    const long mainStyle = (style & ~0x1F000000L) | wxWANTS_CHARS;
    m_main_win = new wxTreeListMainWindow(this, -1, wxPoint(0, 0), size, mainStyle, validator,
                                          "wxtreelistmainwindow");
    // The header needs the item area for its scroll position, so it is built second, and the item
    // area gets its link back afterwards.
    m_header_win = new wxTreeListHeaderWindow(this, -1, m_main_win, wxPoint(0, 0), wxDefaultSize, wxTAB_TRAVERSAL,
                                              "wxtreelistctrlcolumntitles");
    m_main_win->SetHeaderWindow(m_header_win);
    Bind(wxEVT_SIZE, &wxTreeListCtrl::OnSize, this);
    CalculateAndSetHeaderHeight();
    return true;
}

void wxTreeListCtrl::CalculateAndSetHeaderHeight() {
    if (!m_header_win) return;
    const int h = wxRendererNative::Get().GetHeaderButtonHeight(m_header_win);
    // The cast cuts the fraction off: a native height of 24 gives 19.2, then 19, and 21 with the 2
    // added. As m_headerHeight starts at 0, the first call lays the children out.
    const int height = 2 + static_cast<int>(h * 0.8);
    if (height != m_headerHeight) {
        m_headerHeight = height;
        DoHeaderLayout();
    }
}

void wxTreeListCtrl::DoHeaderLayout() {
    int w, h;
    GetClientSize(&w, &h);
    if (m_header_win) {
        m_header_win->SetSize(0, 0, w, m_headerHeight, wxSIZE_AUTO);
        m_header_win->Refresh();
    }
    // Never a negative height (the control may still be smaller than its header).
    if (m_main_win) m_main_win->SetSize(0, m_headerHeight, w, std::max(0, h - m_headerHeight), wxSIZE_AUTO);
}

void wxTreeListCtrl::OnSize(wxSizeEvent&) { DoHeaderLayout(); }

void wxTreeListCtrl::AddColumn(const wxTreeListColumnInfo& column) {
    m_header_win->AddColumn(column);
    DoHeaderLayout();
}

void wxTreeListCtrl::InsertColumn(int before, const wxTreeListColumnInfo& column) {
    m_header_win->InsertColumn(before, column);
    m_header_win->Refresh();
}

wxString wxTreeListCtrl::OnGetItemText(wxTreeItemData*, long) const { return wxEmptyString; }

int wxTreeListCtrl::OnCompareItems(const wxTreeItemId& item1, const wxTreeItemId& item2) {
    return m_main_win->GetItemText(item1).compare(m_main_win->GetItemText(item2));
}

// Adds the item area's flags, so callers also see those Create withheld from the outer control.
// Before the item area exists, the control's own flags are the answer.
long wxTreeListCtrl::GetWindowStyleFlag() const {
    long style = wxControl::GetWindowStyleFlag();
    if (m_main_win) style |= m_main_win->GetWindowStyleFlag();
    return style;
}

void wxTreeListCtrl::SetFocus() {
    if (m_main_win) m_main_win->SetFocus();
}

void wxTreeListCtrl::Refresh(bool erase, const wxRect* rect) {
    if (m_main_win) m_main_win->Refresh(erase, rect);
    if (m_header_win) m_header_win->Refresh(erase, rect);
}

bool wxTreeListCtrl::SetBackgroundColour(const wxColour& colour) {
    return m_main_win ? m_main_win->SetBackgroundColour(colour) : false;
}

bool wxTreeListCtrl::SetForegroundColour(const wxColour& colour) {
    return m_main_win ? m_main_win->SetForegroundColour(colour) : false;
}

// The header's font is set before its height is taken again, so the new height can follow the new
// font. The result is the item area's, or false before Create.
bool wxTreeListCtrl::SetFont(const wxFont& font) {
    if (m_header_win) {
        m_header_win->SetFont(font);
        CalculateAndSetHeaderHeight();
        m_header_win->Refresh();
    }
    return m_main_win ? m_main_win->SetFont(font) : false;
}

}  // namespace treelist
