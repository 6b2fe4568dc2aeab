#pragma once

// The modal "Select Filter" dialog: the user chooses one saved filter. It changes
// nothing itself; the caller reads the choice after wxID_OK, before destroying it.
// GUI thread.

#include <wx/dialog.h>

class FilterData;
class FilterListCtrl;

class FilterPickerDlg : public wxDialog {
public:
    enum Id { ID_LIST = 6000 };

    FilterPickerDlg(wxWindow* parent, wxWindowID id = wxID_ANY);

    // The filter of the selected row (owned by the filter configuration: copy it
    // to keep it), or null.
    FilterData* GetSelectedFilter() const;
    // Its name, or empty.
    wxString GetSelectedName() const;
    FilterListCtrl* GetList() const { return m_list; }

private:
    FilterListCtrl* m_list = nullptr;
};
