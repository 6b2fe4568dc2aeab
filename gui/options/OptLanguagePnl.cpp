/*
 * Lists the installed interface languages and stores the chosen one through the configuration
 * manager. Row 0 of the list stands for the system language and the found languages follow, so
 * list row n belongs to m_rows[n - 1]. Reading, searching and storing go through GetProgramFolder,
 * which keeps them on the same folder even when it has been overridden.
 */
#include "gui/options/OptLanguagePnl.h"

#include <wx/intl.h>
#include <wx/listbox.h>
#include <wx/sizer.h>

#include "gui/base/SharedHelpers.h"
#include "gui/kit/GuiConfig.h"
#include "gui/options/OptionsCommandIds.h"
#include "probecore/include/IConfigManager.h"

namespace {

// The stored value of the system's own language.
constexpr int kSystemLanguage = 1;

// A static inside the function is constructed on first use, so the override works whatever the
// initialization order of other globals. The reference lets the same function serve for reading
// and writing.
wxString& ProgramFolderOverride() {
    static wxString folder;
    return folder;
}

}  // namespace

void OptLanguagePnl::SetProgramFolder(const wxString& folder) {
    ProgramFolderOverride() = folder;
}

wxString OptLanguagePnl::GetProgramFolder() {
    return ProgramFolderOverride().empty() ? GetAppDir() : ProgramFolderOverride();
}

OptLanguagePnl::OptLanguagePnl(wxWindow* parent, const wxString& title) : OptBasePanel(parent, title) {
    auto* top = new wxBoxSizer(wxVERTICAL);
    top->Add(MakeLabel(this, _("Please select a language")), 0, wxALL, 5);
    m_list = new wxListBox(this, ID_OPT_LANGUAGE_LIST, wxDefaultPosition, wxSize(240, -1), 0, nullptr,
                           wxLB_SINGLE);
    top->Add(m_list, 1, wxLEFT | wxRIGHT | wxBOTTOM, 5);

    const wxString folder = GetProgramFolder();
    if (IConfigManager* manager = GetConfigManager()) {
        m_initial = manager->GetLanguage(folder);
    }
    m_list->Append(_("Default system language"));
    if (m_initial == kSystemLanguage) {
        m_list->SetSelection(0);
    }
    // The name is appended without a separator, so the folder must already end with one.
    m_rows = FindLanguages(folder + "lang");
    for (const LanguageRow& row : m_rows) {
        const int item = m_list->Append(row.name);
        // If the stored code matches no row, nothing is selected and GetSelectedLanguage reports
        // the system language.
        if (row.code == m_initial) {
            m_list->SetSelection(item);
        }
    }
    FinishPage(top);

    Bind(wxEVT_LISTBOX, &OptLanguagePnl::OnSelected, this, ID_OPT_LANGUAGE_LIST);
}

int OptLanguagePnl::GetSelectedLanguage() const {
    const int selected = m_list->GetSelection();
    // Catches wxNOT_FOUND (-1) as well as row 0. With three languages found, selection 3 passes
    // and reads m_rows[2].
    if (selected <= 0 || selected > static_cast<int>(m_rows.size())) {
        return kSystemLanguage;
    }
    return m_rows[selected - 1].code;
}

bool OptLanguagePnl::ApplyChanges(wxString& reason) {
    IConfigManager* manager = GetConfigManager();
    if (manager == nullptr) {
        reason = _("The configuration is not available.");
        return false;
    }
    std::string error;
    if (!manager->SetLanguage(GetProgramFolder(), GetSelectedLanguage(), &error)) {
        reason = wxString::Format(_("The language could not be stored in %s."), ProseToWxString(error));
        return false;
    }
    AddRestartFlags(RESTART_PROGRAM);
    return true;
}

void OptLanguagePnl::OnSelected(wxCommandEvent&) {
    // Compares with the stored code, not the previous selection. If the stored code has no row,
    // choosing row 0 still counts as a change, because 1 differs from it.
    if (GetSelectedLanguage() != m_initial) {
        MarkModified(0);
    }
}
