/*
 * Lets the user pick one of the global actions from a read-only ActionListCtrl. The OK button and
 * a double click both require a selected row and end the dialog with wxID_OK, after which the
 * caller asks GetSelectedAction for the result.
 */
#include "gui/base/ActionPickerDlg.h"

#include <wx/intl.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include "gui/base/ActionListCtrl.h"
#include "gui/base/PickerButtons.h"
#include "gui/kit/DialogFit.h"

ActionPickerDlg::ActionPickerDlg(wxWindow* parent, wxWindowID id)
    : wxDialog(parent, id, _("Select Action"), wxDefaultPosition, wxSize(450, 300),
               wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER) {
    // Set before the child controls are made, so that they take it over.
    if (parent != nullptr) {
        SetFont(parent->GetFont());
    }
    auto* top = new wxBoxSizer(wxVERTICAL);
    top->Add(new wxStaticText(this, wxID_ANY, _("Please select an action") + ":"), 0, wxALL, 5);
    m_actionList = new ActionListCtrl(this, ID_ACTION_LIST, true);
    top->Add(m_actionList, 1, wxEXPAND | wxLEFT | wxRIGHT, 5);
    top->Add(CreatePickerButtons(this), 0, wxEXPAND);
    SetSizer(top);
    FitDialogToContents(this);

    Bind(wxEVT_UPDATE_UI, [this](wxUpdateUIEvent& event) { event.Enable(m_actionList->GetSelectedItemCount() > 0); },
         wxID_OK);
    m_actionList->Bind(wxEVT_LISTEX_ITEM_DCLICK, [this](wxListEvent&) {
        if (m_actionList->GetSelectedItemCount() > 0) {
            EndModal(wxID_OK);
        }
    });
}

// Returns null without a selection. The pointer stays owned by the list, so it must be used or
// cloned before the dialog is destroyed.
ActionBase* ActionPickerDlg::GetSelectedAction() const {
    // The selected row, not the focused one: the command acts on the selection.
    const long row = m_actionList->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED);
    std::vector<ActionBase*>& actions = m_actionList->GetActions();
    return row >= 0 && row < static_cast<long>(actions.size()) ? actions[row] : nullptr;
}
