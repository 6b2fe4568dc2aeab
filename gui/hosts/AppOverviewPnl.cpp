/*
 * Shows traffic figures per application in a sortable list and opens an application's page when
 * its row is activated. The model keeps pointers to the page's rows; Refresh writes new statistics
 * into those rows, and GetValueByRow and Sort read only what was written. The panel refreshes once
 * when built and again on each page update, telling the list afterwards that values changed.
 */
#include "gui/hosts/AppOverviewPnl.h"

#include <wx/intl.h>
#include <wx/sizer.h>

#include <algorithm>
#include <cmath>

#include "gui/base/AppOverviewRow.h"
#include "gui/base/Navigatable.h"
#include "gui/base/PageContext.h"
#include "gui/base/SharedHelpers.h"
#include "gui/base/UpdateEvent.h"
#include "gui/hosts/AppColumns.h"
#include "gui/hosts/AppCounters.h"
#include "gui/hosts/HostCommandIds.h"
#include "gui/kit/DataViewCtrlEx.h"
#include "probecore/include/AppObject.h"

namespace {

// The entries stand in the order of AppOverviewModel::Column, so a new column needs the same
// position in both. wxTRANSLATE only marks the titles; the table holds them untranslated.
constexpr AppColumn kOverviewColumns[] = {
    {wxTRANSLATE("Protocol"), 220, wxALIGN_LEFT},   {wxTRANSLATE("Bytes%"), 260, wxALIGN_CENTER},
    {wxTRANSLATE("Bytes"), 120, wxALIGN_RIGHT},     {wxTRANSLATE("Packets"), 120, wxALIGN_RIGHT},
    {wxTRANSLATE("Bandwidth"), 120, wxALIGN_RIGHT}, {wxTRANSLATE("Total Flows"), 100, wxALIGN_RIGHT},
};

}  // namespace

AppOverviewModel::AppOverviewModel(DataViewCtrlEx* owner, PageContext* page) : DataViewListModelEx(owner) {
    if (page != nullptr) {
        for (AppOverviewRow* row : page->GetAppRows()) {
            // Rows without an application object are left out here, which is why Refresh can use
            // m_app without a check.
            if (row->m_app != nullptr) {
                m_rows.push_back(row);
            }
        }
    }
    Reset(unsigned(m_rows.size()));
}

void AppOverviewModel::GetValueByRow(wxVariant& out, unsigned int row, unsigned int column) const {
    if (row >= m_rows.size()) {
        // A row past the end leaves the variant as it was.
        return;
    }
    const AppOverviewRow& r = *m_rows[row];
    switch (column) {
        case COL_LABEL: out = r.m_label; break;
        case COL_SHARE:
            // With 250 of 1000 bytes the share is 25.0. A total of 0, as before the first traffic,
            // gives 0.0 instead of a division by zero.
            out = m_totalBytes > 0 ? std::min(100.0, double(r.m_bytes) * 100.0 / double(m_totalBytes)) : 0.0;
            break;
        case COL_BYTES: out = FormatByteSize(r.m_bytes); break;
        case COL_PACKETS: out = FormatCount64(r.m_packets); break;
        case COL_BANDWIDTH: out = wxString::Format("%.2f kbps", r.m_bandwidth); break;
        case COL_FLOWS: out = FormatCount64(r.m_flows); break;
        default: break;
    }
}

void AppOverviewModel::Refresh() {
    // The total is rebuilt in the same pass as the rows, so shares fit together: rows of 300 and
    // 100 bytes give 400, hence 75 and 25 percent.
    m_totalBytes = 0;
    for (AppOverviewRow* row : m_rows) {
        const AppObject* app = row->m_app;
        row->m_bytes = NearestCount(app->GetStatistic(AppObject::APP_BYTES));
        row->m_packets = NearestCount(app->GetStatistic(AppObject::APP_PACKETS));
        const double bandwidth = app->GetStatistic(AppObject::APP_CURRENT_BANDWIDTH);
        // A NaN would break the strict ordering that the sort by bandwidth relies on, so
        // non-finite values become 0.
        row->m_bandwidth = std::isfinite(bandwidth) ? bandwidth : 0.0;
        row->m_flows = NearestCount(app->GetStatistic(AppObject::APP_TOTAL_FLOWS));
        m_totalBytes += row->m_bytes;
    }
}

bool AppOverviewModel::Sort(int column, bool descending) {
    // The figures are those of the last refresh, fixed while the sort runs.
    auto less = [column](const AppOverviewRow* a, const AppOverviewRow* b) {
        switch (column) {
            case COL_LABEL: return a->m_label.compare(b->m_label) < 0;
            // All shares divide by the same total, so ordering by bytes also orders by share.
            case COL_SHARE:
            case COL_BYTES: return a->m_bytes < b->m_bytes;
            case COL_PACKETS: return a->m_packets < b->m_packets;
            case COL_BANDWIDTH: return a->m_bandwidth < b->m_bandwidth;
            default: return a->m_flows < b->m_flows;
        }
    };
    std::stable_sort(m_rows.begin(), m_rows.end(), [&](const AppOverviewRow* a, const AppOverviewRow* b) {
        // Descending swaps the arguments rather than negating the result: equal rows then still
        // compare as not less either way, as stable_sort requires, and keep their relative order.
        return descending ? less(b, a) : less(a, b);
    });
    return true;
}

const void* AppOverviewModel::RowRecord(unsigned row) const {
    // Sorting moves only the pointers, so a row's address identifies its application before and
    // after.
    return row < m_rows.size() ? m_rows[row] : nullptr;
}

wxString AppOverviewModel::GetRowLabel(const wxDataViewItem& item) const {
    if (!item.IsOk()) {
        return wxString();
    }
    const unsigned row = GetRow(item);
    return row < m_rows.size() ? m_rows[row]->m_label : wxString();
}

AppOverviewPnl::AppOverviewPnl(wxWindow* parent, PageContext* page, wxWindowID id)
    : wxPanel(parent, id, wxDefaultPosition, wxDefaultSize, wxBORDER_THEME | wxTAB_TRAVERSAL), m_page(page) {
    m_list = new DataViewCtrlEx(this, ID_HOSTS_APP_OVERVIEW_LIST, wxDefaultPosition, wxDefaultSize,
                                wxBORDER_NONE | wxDV_SINGLE | wxDV_ROW_LINES | wxDV_HORIZ_RULES | wxDV_VERT_RULES);
    m_model = new AppOverviewModel(m_list, page);
    m_list->AssociateModel(m_model);
    // The model starts with one reference and AssociateModel adds the list's own; dropping the
    // first leaves the list as owner. Doing this before the association would delete the model.
    m_model->DecRef();
    AddAppColumns(m_list, kOverviewColumns, std::size(kOverviewColumns), AppOverviewModel::COL_SHARE);
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(m_list, 1, wxEXPAND);
    SetSizer(sizer);
    Bind(wxEVT_PAGE_UPDATE, &AppOverviewPnl::OnUpdate, this);
    m_list->Bind(wxEVT_DATAVIEW_ITEM_ACTIVATED, &AppOverviewPnl::OnActivated, this);
    if (page != nullptr) {
        page->RegisterView(this);
    }
    // Fills in the figures at once, so the list does not wait for the first page update.
    m_model->Refresh();
}

void AppOverviewPnl::OnUpdate(UpdateEvent&) {
    // Only the figures change here; the order of m_rows stays as the last Sort left it, even if
    // the values now rank differently.
    m_model->Refresh();
    m_list->ShownValuesChanged();
    Refresh(false);
}

void AppOverviewPnl::OnActivated(wxDataViewEvent& event) {
    OpenRow(event.GetItem());
}

void AppOverviewPnl::OpenRow(const wxDataViewItem& item) {
    const wxString label = m_model->GetRowLabel(item);
    Navigatable* navigator = m_page != nullptr ? m_page->GetNavigatable() : nullptr;
    // An empty label covers an invalid item and a row that no longer exists, so neither leads to a
    // jump.
    if (label.empty() || navigator == nullptr) {
        return;
    }
    // The target is given from the inside out: the application's label, then its layer, then the
    // view.
    navigator->NavigateTo({label, _("Application"), _("Layered View")});
}
