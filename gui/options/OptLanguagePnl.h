#pragma once

// "Language": the interface languages whose catalog is installed in the
// program's "lang" folder, plus English and the system default; the choice is
// stored in "tarvine.ini" and takes effect at the next start.

#include "gui/options/OptBasePanel.h"

class wxListBox;

class OptLanguagePnl : public OptBasePanel {
public:
    OptLanguagePnl(wxWindow* parent, const wxString& title);

    bool ApplyChanges(wxString& reason) override;
    wxString GetHelpPage() const override { return "option_language.html"; }

    // The code of the selected row: 1 (the system's language) for the first row
    // or none.
    int GetSelectedLanguage() const;
    wxListBox* GetList() const { return m_list; }
    const std::vector<LanguageRow>& GetRows() const { return m_rows; }

    // The folder holding "tarvine.ini" and "lang"; the program's folder unless a
    // test put another (empty restores it).
    static void SetProgramFolder(const wxString& folder);
    static wxString GetProgramFolder();

private:
    void OnSelected(wxCommandEvent& event);

    wxListBox* m_list = nullptr;
    std::vector<LanguageRow> m_rows;  // row r + 1 of the list
    int m_initial = 1;
};
