/*
 * Lets the user pick one filter and ends with wxID_OK only when one is selected. The constructor
 * creates the list, measures its texts to size the columns and the dialog, then binds the two ways
 * to accept, the button and a double click. No choice is stored: the getters read the list's
 * selection at the time of the call.
 */
#include "gui/filters/FilterPickerDlg.h"

#include <wx/button.h>
#include <wx/intl.h>
#include <wx/sizer.h>
#include <wx/settings.h>
#include <wx/stattext.h>

#include <algorithm>

#include "gui/filters/FilterListCtrl.h"
#include "gui/kit/DialogFit.h"
#include "probecore/include/FilterData.h"

FilterPickerDlg::FilterPickerDlg(wxWindow* parent, wxWindowID id)
    : wxDialog(parent, id, _("Select Filter"), wxDefaultPosition, wxSize(320, 380),
               wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER) {
    if (parent != nullptr) {
        SetFont(parent->GetFont());
    }
    auto* top = new wxBoxSizer(wxVERTICAL);
    top->Add(new wxStaticText(this, wxID_ANY, _("Please select a filter") + ":"), 0, wxALL, 5);
    m_list = new FilterListCtrl(this, ID_LIST, wxLC_SINGLE_SEL | wxLC_HRULES | wxLC_VRULES);
    // Each column as wide as its longest text (the name's icon and the cells'
    // margins too), the dialog as wide as both up to half the screen; the comment
    // takes what is left.
    constexpr int kCellRoom = 32;
    int nameWidth = 100;
    int commentWidth = 180;
    // The list loaded its rows in its own constructor, so they can be measured already. A name 90
    // pixels wide asks for 122.
    for (long row = 0; row < m_list->GetItemCount(); ++row) {
        nameWidth = std::max(nameWidth, m_list->GetTextExtent(m_list->GetItemText(row, 0)).x + kCellRoom);
        commentWidth = std::max(commentWidth, m_list->GetTextExtent(m_list->GetItemText(row, 1)).x + kCellRoom);
    }
    const int most = wxGetDisplaySize().x / 2;
    // On a screen 1920 pixels wide, most is 960 and the name column gets at most 480. The comment
    // column is not capped; only the list's width is, below.
    nameWidth = std::min(nameWidth, most / 2);
    m_list->SetColumnWidth(0, nameWidth);
    m_list->SetColumnWidth(1, commentWidth);
    m_list->SetStretchColumn(1, 60);
    const int listWidth = std::min(nameWidth + commentWidth + wxSystemSettings::GetMetric(wxSYS_VSCROLL_X) + 8, most);
    top->Add(m_list, 1, wxEXPAND | wxLEFT | wxRIGHT, 5);
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    buttons->AddStretchSpacer();
    buttons->Add(new wxButton(this, wxID_OK, _("&Select")), 0, wxALL, 5);
    buttons->Add(new wxButton(this, wxID_CANCEL, _("&Cancel")), 0, wxALL, 5);
    top->Add(buttons, 0, wxEXPAND);
    SetSizer(top);

    Bind(wxEVT_UPDATE_UI, [this](wxUpdateUIEvent& event) { event.Enable(GetSelectedFilter() != nullptr); },
         wxID_OK);
    // Without a chosen row OK is a Cancel (the button may be pressed before its
    // update-UI runs).
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { EndModal(GetSelectedFilter() != nullptr ? wxID_OK : wxID_CANCEL); },
         wxID_OK);
    m_list->Bind(wxEVT_LISTEX_ITEM_DCLICK, [this](wxListEvent& event) {
        // A double click outside the rows has no filter and leaves the dialog open.
        if (m_list->GetFilter(event.GetIndex()) != nullptr) {
            // Selected before closing, because the caller's answer is read from the selection.
            m_list->SelectOnly(event.GetIndex());
            EndModal(wxID_OK);
        }
    });

    // The added 10 is the list's border of 5 pixels on the left and on the right.
    FitDialogToContents(this, wxSize(std::max(320, listWidth + 10), 380));
}

FilterData* FilterPickerDlg::GetSelectedFilter() const {
    return m_list->GetFirstSelected();
}

wxString FilterPickerDlg::GetSelectedName() const {
    const FilterData* filter = GetSelectedFilter();
    return filter != nullptr ? wxString(filter->GetName()) : wxString();
}
