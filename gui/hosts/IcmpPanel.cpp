/*
 * Builds a two-level tree from kIcmpRows once and afterwards only rewrites its value column.
 * m_rows holds the tree items in table order, so one index names the table row, the tree item and
 * the engine counter alike. The constructor registers the view with its page and then runs one
 * update by hand.
 */
#include "gui/hosts/IcmpPanel.h"

#include <wx/sizer.h>

#include "gui/base/PageContext.h"
#include "gui/base/SharedHelpers.h"
#include "gui/base/UpdateEvent.h"
#include "gui/hosts/IcmpRows.h"
#include "gui/hosts/OverviewPanels.h"
#include "probecore/include/IVaEngine.h"

IcmpPanel::IcmpPanel(wxWindow* parent, PageContext* page, wxWindowID id)
    : wxPanel(parent, id, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxBORDER_THEME), m_page(page) {
    m_tree = MakeCounterTree(this, wxID_ANY, _("Statistic"), _("Value"), 300, 200);
    const wxTreeItemId root = m_tree->AddRoot("Root");
    wxTreeItemId type;
    // A code row hangs below the type seen last, so the table has to start with a type row;
    // otherwise type would still be an invalid item.
    for (const IcmpRow& row : kIcmpRows) {
        const wxTreeItemId item = m_tree->AppendItem(row.code ? type : root, wxGetTranslation(row.name));
        if (!row.code) {
            m_tree->SetItemBold(item, true);
            m_tree->SetItemBackgroundColour(item, wxColour(255, 255, 255));
            type = item;
        }
        m_rows.push_back(item);
    }
    m_tree->ExpandAll(root);
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(m_tree, 1, wxEXPAND);
    SetSizer(sizer);
    Bind(wxEVT_PAGE_UPDATE, &IcmpPanel::OnUpdate, this);
    if (m_page != nullptr) {
        m_page->RegisterView(this);
    }
    UpdateEvent first(0);
    OnUpdate(first);
}

wxString IcmpPanel::GetValueText(size_t index) const {
    return index < m_rows.size() ? m_tree->GetItemText(m_rows[index], 1) : wxString();
}

void IcmpPanel::OnUpdate(UpdateEvent&) {
    // Zeroed first, so that the loop below writes zeros when there is no engine.
    uint32_t counters[kIcmpRowCount] = {};
    if (IVaEngine* engine = m_page != nullptr ? m_page->GetEngine() : nullptr) {
        engine->GetIcmpCounters(counters);
    }
    for (size_t i = 0; i < m_rows.size(); ++i) {
        m_tree->SetItemText(m_rows[i], 1, FormatCount(counters[i]));
    }
}
