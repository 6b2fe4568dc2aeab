/*
 * A virtual list shows a table of protocol names and numbers, and a dialog around it lets the user
 * pick one row. Choosing a type loads a fresh copy of the table's rows, sets the item count and
 * sorts by the current column; the list then asks for cell texts by row index. Sorting moves the
 * rows themselves, so an index names a protocol only until the next sort or load. The dialog
 * stores no choice of its own: it looks up the selected row when asked.
 */
#include "gui/filters/ProtoReferenceDlg.h"

#include <wx/button.h>
#include <wx/choice.h>
#include <wx/imaglist.h>
#include <wx/intl.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include <algorithm>
#include <cstring>

#include "basekit/ProtoTypeResolver.h"
#include "gui/base/BitmapCache.h"
#include "gui/base/SharedHelpers.h"
#include "gui/kit/DialogFit.h"

// The table carries no count: it ends at the first entry whose text is null, and a null table
// gives no rows. Entries are copied, so sorting leaves the table itself in its own order.
void ProtoNameRows::Load(int protocolType) {
    m_rows.clear();
    const ValueString* table =
        protocolType == 0 ? ProtoTypeResolver::EthTypeNames() : ProtoTypeResolver::IpProtoNames();
    for (const ValueString* row = table; row != nullptr && row->text != nullptr; ++row) {
        m_rows.push_back(*row);
    }
}

bool ProtoNameRows::Sort(int column, bool descending) {
    if (column == COLUMN_NAME) {
        // Descending swaps the comparison instead of reversing the result, so equal names keep
        // their earlier order in both directions.
        std::stable_sort(m_rows.begin(), m_rows.end(), [descending](const ValueString& a, const ValueString& b) {
            const int order = std::strcmp(a.text, b.text);
            return descending ? order > 0 : order < 0;
        });
        return true;
    }
    if (column == COLUMN_VALUE) {
        // Rows with equal values stay as the sort before left them: after a sort by name they
        // remain in name order.
        std::stable_sort(m_rows.begin(), m_rows.end(), [descending](const ValueString& a, const ValueString& b) {
            return descending ? a.value > b.value : a.value < b.value;
        });
        return true;
    }
    return false;
}

wxString ProtoNameRows::FormatValue(uint32_t value) {
    return wxString::Format("0x%04X", value);
}

ProtoNameListCtrl::ProtoNameListCtrl(wxWindow* parent, wxWindowID id, int protocolType)
    : ListCtrlEx(parent, id, wxDefaultPosition, wxDefaultSize,
                 wxLC_REPORT | wxLC_VIRTUAL | wxLC_SINGLE_SEL | wxLC_HRULES | wxLC_VRULES) {
    m_firstDataColumn = 1;
    auto* images = new wxImageList(16, 16);
    // Must be added before the state images, because OnGetItemColumnImage names this picture by
    // index 0.
    images->Add(*BitmapCache::Instance()->GetBitmap("protocol.png"));
    AddStateImages(images, wxIMAGE_LIST_SMALL);
    InsertColumn(ProtoNameRows::COLUMN_HIDDEN, wxString(), wxLIST_FORMAT_LEFT, 0);
    InsertColumn(ProtoNameRows::COLUMN_NAME, _("Protocol"), wxLIST_FORMAT_LEFT, 180);
    InsertColumn(ProtoNameRows::COLUMN_VALUE, _("Value"), wxLIST_FORMAT_RIGHT, 60);
    SetProtocolType(protocolType);
}

void ProtoNameListCtrl::SetProtocolType(int protocolType) {
    // A selected row would name another protocol after the reload.
    for (long row = GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED); row >= 0;
         row = GetNextItem(row, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED)) {
        SetItemState(row, 0, wxLIST_STATE_SELECTED);
    }
    // Until SetItemCount runs, the old count can exceed the new rows; OnGetItemText answers such
    // an item with an empty text.
    m_rows.Load(protocolType);
    SetItemCount(static_cast<long>(m_rows.Size()));
    SortByColumn(m_sortColumn);
}

wxString ProtoNameListCtrl::OnGetItemText(long item, long column) const {
    if (item < 0 || static_cast<size_t>(item) >= m_rows.Size()) {
        return wxString();
    }
    const ValueString& row = m_rows.Row(item);
    switch (column) {
        case ProtoNameRows::COLUMN_NAME: return ProseToWxString(row.text);
        case ProtoNameRows::COLUMN_VALUE: return ProtoNameRows::FormatValue(row.value);
        default: return wxString();
    }
}

int ProtoNameListCtrl::OnGetItemColumnImage(long, long column) const {
    return column == ProtoNameRows::COLUMN_NAME ? 0 : -1;
}

bool ProtoNameListCtrl::SortItems(int column, bool descending) {
    return m_rows.Sort(column, descending);
}

ProtoReferenceDlg::ProtoReferenceDlg(wxWindow* parent, const wxString& title, int protocolType)
    : wxDialog(parent, wxID_ANY, title, wxDefaultPosition, wxSize(280, 420),
               wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER),
      m_protocolType(protocolType == 0 ? 0 : 1) {
    // Set before the controls are created, so that they take the font over from the dialog.
    if (parent != nullptr) {
        SetFont(parent->GetFont());
    }
    auto* top = new wxBoxSizer(wxVERTICAL);
    auto* typeRow = new wxBoxSizer(wxHORIZONTAL);
    typeRow->Add(new wxStaticText(this, wxID_ANY, _("Protocol Type") + ":"), 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 5);
    m_type = new wxChoice(this, ID_TYPE);
    m_type->Append(_("Ethernet Protocols"));
    m_type->Append(_("IPv4 Protocols"));
    // The stored type doubles as the choice's index, so the two entries above must stay in this
    // order.
    m_type->SetSelection(m_protocolType);
    typeRow->Add(m_type, 1, wxALIGN_CENTER_VERTICAL);
    top->Add(typeRow, 0, wxEXPAND | wxALL, 5);

    m_list = new ProtoNameListCtrl(this, ID_LIST, m_protocolType);
    top->Add(m_list, 1, wxEXPAND | wxLEFT | wxRIGHT, 5);

    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    buttons->AddStretchSpacer();
    buttons->Add(new wxButton(this, wxID_OK, _("&OK")), 0, wxALL, 5);
    buttons->Add(new wxButton(this, wxID_CANCEL, _("&Cancel")), 0, wxALL, 5);
    top->Add(buttons, 0, wxEXPAND);
    SetSizer(top);
    SetMinSize(GetBestSize());
    Layout();
    CentreWhenFirstShown(this);

    Bind(wxEVT_CHOICE, [this](wxCommandEvent& event) {
        m_protocolType = event.GetSelection() == 0 ? 0 : 1;
        m_list->SetProtocolType(m_protocolType);
    }, ID_TYPE);
    // A double click accepts the row as the OK button does; EndModal requires that the dialog was
    // opened with ShowModal.
    Bind(wxEVT_LISTEX_ITEM_DCLICK, [this](wxListEvent&) { EndModal(wxID_OK); }, ID_LIST);
}

long ProtoReferenceDlg::SelectedRow() const {
    return m_list->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED);
}

bool ProtoReferenceDlg::HasSelectedValue() const {
    const long row = SelectedRow();
    return row >= 0 && static_cast<size_t>(row) < m_list->GetRows().Size();
}

uint16_t ProtoReferenceDlg::GetSelectedValue() const {
    // 0 may also be a row's real value, so HasSelectedValue is what tells a missing selection
    // apart. A wider value keeps its low 16 bits: 0x10800 gives 0x0800.
    return HasSelectedValue() ? static_cast<uint16_t>(m_list->GetRows().Row(SelectedRow()).value & 0xFFFF) : 0;
}
