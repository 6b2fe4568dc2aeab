#pragma once

// The "Overview" page of the application layer: one row per enabled application
// of the page's engine with its share of the bytes as a bar, its bytes, packets,
// current bandwidth and total flows, refreshed on every page tick. Activating a
// row (double click or Enter) opens that application's page in the layered view.
// The rows belong to the page context; an application that is not enabled (no
// application object) gets no row. GUI thread only.

#include <wx/panel.h>

#include <vector>

#include "gui/kit/DataViewListModelEx.h"

class DataViewCtrlEx;
class PageContext;
class UpdateEvent;
struct AppOverviewRow;

class AppOverviewModel : public DataViewListModelEx {
public:
    enum Column { COL_LABEL, COL_SHARE, COL_BYTES, COL_PACKETS, COL_BANDWIDTH, COL_FLOWS, COL_COUNT };

    // page: not owned; may be null (no rows).
    AppOverviewModel(DataViewCtrlEx* owner, PageContext* page);

    unsigned int GetColumnCount() const override { return COL_COUNT; }
    void GetValueByRow(wxVariant& out, unsigned int row, unsigned int column) const override;
    bool Sort(int column, bool descending) override;
    // The application's row: a sort keeps the selection on its application.
    const void* RowRecord(unsigned row) const override;

    // Reads every row's figures from its application and sums the bytes.
    void Refresh();
    // The label of the item's row; empty when there is no such row.
    wxString GetRowLabel(const wxDataViewItem& item) const;
    uint64_t GetTotalBytes() const { return m_totalBytes; }
    const std::vector<AppOverviewRow*>& Rows() const { return m_rows; }

private:
    std::vector<AppOverviewRow*> m_rows;  // the page context's, in the model's order
    uint64_t m_totalBytes = 0;
};

class AppOverviewPnl : public wxPanel {
public:
    // page: not owned, outlives the panel; may be null.
    AppOverviewPnl(wxWindow* parent, PageContext* page, wxWindowID id = wxID_ANY);

    DataViewCtrlEx* GetList() const { return m_list; }
    AppOverviewModel* GetModel() const { return m_model; }
    // Opens the page of the application of row in the layered view.
    void OpenRow(const wxDataViewItem& item);

private:
    void OnUpdate(UpdateEvent& event);
    void OnActivated(wxDataViewEvent& event);

    PageContext* m_page;
    DataViewCtrlEx* m_list;
    AppOverviewModel* m_model;  // owned by the list
};
