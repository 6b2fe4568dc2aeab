#pragma once

// The modal editor of one filter: name, colour, comment and rule tree. It edits
// its own copy of the source (which it never changes); on OK it either stores the
// copy in the filter configuration (saveOnOk: ModifyFilter under the old name
// with editExisting, else AddFilter) or keeps it for DetachFilter. GUI thread.

#include <wx/dialog.h>

#include <string>

class FilterData;
class RuleEditCtrl;
class wxColourPickerCtrl;
class wxTextCtrl;

class FilterEditDlg : public wxDialog {
public:
    // source: read only, may be null (a new "Untitled" filter).
    FilterEditDlg(wxWindow* parent, const FilterData* source, wxWindowID id, const wxString& title,
                  bool editExisting, bool saveOnOk);
    ~FilterEditDlg() override;

    // The held filter, which the caller owns from now on; null after a store.
    FilterData* DetachFilter();

    bool Validate() override;
    bool TransferDataFromWindow() override;

    RuleEditCtrl* GetRuleEditor() const { return m_rules; }
    wxTextCtrl* GetNameText() const { return m_nameText; }
    wxTextCtrl* GetCommentText() const { return m_commentText; }
    wxColourPickerCtrl* GetColourPicker() const { return m_colour; }

private:
    void OnOk(wxCommandEvent& event);

    FilterData* m_filter = nullptr;
    bool m_editExisting = false;
    bool m_saveOnOk = false;
    std::wstring m_oldName;
    wxString m_name;
    wxString m_comment;
    wxTextCtrl* m_nameText = nullptr;
    wxTextCtrl* m_commentText = nullptr;
    wxColourPickerCtrl* m_colour = nullptr;
    RuleEditCtrl* m_rules = nullptr;
};
