#pragma once

// "Select Action": the global actions in a read-only list; the caller clones the
// chosen one. "&Select" is enabled only while a row is selected; a double click on
// a row selects it at once. GUI thread; modal.

#include <wx/dialog.h>

class ActionBase;
class ActionListCtrl;

class ActionPickerDlg : public wxDialog {
public:
    enum { ID_ACTION_LIST = 6000 };

    ActionPickerDlg(wxWindow* parent, wxWindowID id);

    // The action of the selected row, owned by the dialog's list (valid while the
    // dialog lives); null when no row is selected.
    ActionBase* GetSelectedAction() const;
    ActionListCtrl* GetList() const { return m_actionList; }

private:
    ActionListCtrl* m_actionList = nullptr;
};
