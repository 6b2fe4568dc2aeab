#pragma once

// The "ICMP Analysis" view: the count of every ICMP message type and code the
// engine recognises (IcmpRows.h), types as bold top-level rows with their codes
// below. Every update reads the counter block once and rewrites every value; a
// page without an engine shows zeros. GUI thread only.

#include <wx/panel.h>

#include <vector>

#include "gui/contributes/treelistctrl.h"

class PageContext;
class UpdateEvent;

class IcmpPanel : public wxPanel {
public:
    IcmpPanel(wxWindow* parent, PageContext* page, wxWindowID id = wxID_ANY);

    treelist::wxTreeListCtrl* GetTreeList() const { return m_tree; }
    // The value cell's text of counter row index (0 to 38).
    wxString GetValueText(size_t index) const;

private:
    void OnUpdate(UpdateEvent& event);

    PageContext* m_page;
    treelist::wxTreeListCtrl* m_tree;
    std::vector<wxTreeItemId> m_rows;
};
