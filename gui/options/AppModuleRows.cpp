/*
 * Filters the two entry lists of the configuration into copies and maps one row number onto both.
 * A changed search text takes effect at the next Reload, which the caller must run, and that
 * Reload invalidates pointers handed out by Entry.
 */
#include "gui/options/AppModuleRows.h"

#include <wx/intl.h>

namespace {

bool Matches(const ApplicationConfig& app, const std::wstring& text) {
    return text.empty() || app.name.find(text) != std::wstring::npos ||
           app.description.find(text) != std::wstring::npos;
}

void CopyMatching(const std::vector<ApplicationConfig>& from, const std::wstring& text,
                  std::vector<ApplicationConfig>& to) {
    to.clear();
    for (const ApplicationConfig& app : from) {
        if (Matches(app, text)) {
            to.push_back(app);
        }
    }
}

}  // namespace

void AppModuleRows::Reload(IProtoConfig& config) {
    CopyMatching(config.GetBuildinConfigs(), m_search, m_buildin);
    CopyMatching(config.GetCustomerConfigs(), m_search, m_customer);
}

bool AppModuleRows::SetSearchText(const std::wstring& text) {
    if (text == m_search) {
        return false;
    }
    m_search = text;
    return true;
}

const ApplicationConfig* AppModuleRows::Entry(int row, bool* buildin) const {
    if (row < 0 || row >= Count()) {
        return nullptr;
    }
    // With 4 built-in rows, row 3 is m_buildin[3] and row 4 is m_customer[0].
    const bool isBuildin = row < BuildinCount();
    if (buildin != nullptr) {
        *buildin = isBuildin;
    }
    return isBuildin ? &m_buildin[row] : &m_customer[row - BuildinCount()];
}

int AppModuleRows::FindRow(const std::wstring& name) const {
    for (int row = 0; row < Count(); ++row) {
        if (Entry(row)->name == name) {
            return row;
        }
    }
    return -1;
}

// With 4 built-in and 3 user rows, rows 1, 2, 5 and 6 can move up.
bool AppModuleRows::CanMoveUp(int row) const {
    const int b = BuildinCount();
    return (row > 0 && row < b - 1) || (row >= b + 1 && row < Count());
}

// With the same counts, rows 0, 1, 4 and 5 can move down; row 2 would pass the fixed row 3.
bool AppModuleRows::CanMoveDown(int row) const {
    const int b = BuildinCount();
    return (row >= 0 && row < b - 2) || (row >= b && row < Count() - 1);
}

wxString RecognitionText(const ApplicationConfig& app) {
    if (app.baseOnPort) {
        if (app.appType == kAppTypeOthers) {
            return _("Any port");
        }
        return _("Port") + ": " + wxString(app.ports);
    }
    if (app.smellFilter == nullptr) {
        return wxString();
    }
    return _("Rule") + ": " + wxString(app.smellFilter->GetName());
}
