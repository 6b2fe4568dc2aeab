/*
 * Builds a check list with one item for each warning switch, plus two buttons that set or clear
 * them all. FillWarnings also records each starting state in m_shown, which ApplyChanges later
 * compares with the boxes. Item positions double as warning ids, so the list must stay unsorted
 * and complete.
 */
#include "gui/options/OptWarningPnl.h"

#include <wx/button.h>
#include <wx/checklst.h>
#include <wx/intl.h>
#include <wx/sizer.h>

#include "gui/kit/GuiConfig.h"
#include "gui/options/OptionsCommandIds.h"
#include "probecore/include/IGeneralConfig.h"

OptWarningPnl::OptWarningPnl(wxWindow* parent, const wxString& title) : OptBasePanel(parent, title) {
    auto* top = new wxBoxSizer(wxVERTICAL);
    top->Add(MakeLabel(this, _("Warn me when")), 0, wxALL, 5);
    auto* listRow = new wxBoxSizer(wxHORIZONTAL);
    m_warningList = new wxCheckListBox(this, ID_OPT_WARNING_LIST);
    listRow->Add(m_warningList, 3, wxEXPAND);
    listRow->AddStretchSpacer(1);
    top->Add(listRow, 1, wxEXPAND | wxLEFT | wxRIGHT, 5);
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    buttons->Add(new wxButton(this, ID_OPT_WARNING_ENABLE_ALL, _("&Enable All")), 0, wxALL, 5);
    buttons->Add(new wxButton(this, ID_OPT_WARNING_DISABLE_ALL, _("&Disable All")), 0, wxALL, 5);
    top->Add(buttons);
    FinishPage(top);
    FillWarnings();

    Bind(wxEVT_CHECKLISTBOX, &OptWarningPnl::OnToggled, this, ID_OPT_WARNING_LIST);
    // Binds the whole id range to one handler. This relies on the two button ids being neighbours
    // in OptionsCommandId.
    Bind(wxEVT_BUTTON, &OptWarningPnl::OnSetAll, this, ID_OPT_WARNING_ENABLE_ALL, ID_OPT_WARNING_DISABLE_ALL);
}

void OptWarningPnl::FillWarnings() {
    IGeneralConfig* general = GetGeneralConfig();
    for (int id = 0; id < IGeneralConfig::kWarningCount; ++id) {
        const int item = m_warningList->Append(WarningText(static_cast<unsigned>(id)));
        // Without a configuration every switch is shown as on; ApplyChanges then refuses to save.
        const bool enabled = general == nullptr || general->IsWarningEnabled(id);
        m_warningList->Check(item, enabled);
        m_shown.push_back(enabled);
    }
}

bool OptWarningPnl::ApplyChanges(wxString& reason) {
    IGeneralConfig* general = GetGeneralConfig();
    if (general == nullptr) {
        reason = _("The configuration is not available.");
        return false;
    }
    for (unsigned item = 0; item < m_warningList->GetCount(); ++item) {
        const bool checked = m_warningList->IsChecked(item);
        // If item 4 was shown checked and is now clear, EnableWarning(4, false) is called; an item
        // equal to its shown state is left out.
        if (checked != m_shown[item]) {
            general->EnableWarning(static_cast<int>(item), checked);
        }
    }
    return true;
}

void OptWarningPnl::OnToggled(wxCommandEvent&) {
    MarkModified(0);
}

void OptWarningPnl::OnSetAll(wxCommandEvent& event) {
    const bool enable = event.GetId() == ID_OPT_WARNING_ENABLE_ALL;
    for (unsigned item = 0; item < m_warningList->GetCount(); ++item) {
        m_warningList->Check(item, enable);
    }
    // Check() raises no wxEVT_CHECKLISTBOX, so OnToggled does not run for these changes and the
    // page has to be marked here.
    MarkModified(0);
}
