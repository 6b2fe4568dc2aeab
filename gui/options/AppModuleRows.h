#pragma once

// The rows of the application protocol manager without a window: copies of the
// built-in entries, then of the user ("customer") entries, in the configuration's
// order, kept when the name or the description holds the search text (exact
// case). The toolbar rules are decided on the rows shown, so a search narrows
// them too. GUI thread.

#include <wx/string.h>

#include <string>
#include <vector>

#include "probecore/include/IProtoConfig.h"

class AppModuleRows {
public:
    // Copies the entries of both lists that pass the search text again.
    void Reload(IProtoConfig& config);
    // Stores the text; false when it equals the stored one (nothing to reload).
    bool SetSearchText(const std::wstring& text);
    const std::wstring& SearchText() const { return m_search; }

    int BuildinCount() const { return static_cast<int>(m_buildin.size()); }
    int CustomerCount() const { return static_cast<int>(m_customer.size()); }
    int Count() const { return BuildinCount() + CustomerCount(); }
    // The entry shown at row (built-in rows first), null outside the rows.
    const ApplicationConfig* Entry(int row, bool* buildin = nullptr) const;
    // The row showing the entry of that name, -1 when none does.
    int FindRow(const std::wstring& name) const;

    // The toolbar rules for the first selected row (-1: no selection). The last
    // built-in row ("Others") never moves and nothing moves past it; user rows move
    // only among themselves.
    bool CanEdit(int row) const { return row >= 0 && row < Count(); }
    bool CanDelete(int row) const { return row >= BuildinCount() && row < Count(); }
    bool CanMoveUp(int row) const;
    bool CanMoveDown(int row) const;

private:
    std::wstring m_search;
    std::vector<ApplicationConfig> m_buildin;
    std::vector<ApplicationConfig> m_customer;
};

// The "Recognition" cell: "Any port" for "Others", "Port: <ports>", "Rule: <smell
// filter's name>", or empty for a rule-recognised entry without a rule (translated).
wxString RecognitionText(const ApplicationConfig& app);
