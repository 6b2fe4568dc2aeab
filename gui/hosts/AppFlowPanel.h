#pragma once

// The "Flows" tab of the application panel: the current application's flows in a
// list on top, the selected flow's details below (a Statistics tab with its
// counter tables and, on trace-file pages, a Conversation tab with its packet
// sequence chart). A click on an arrow of the chart opens the page's "Packets"
// view filtered to the flow at that packet; a row's menu jumps to the flow's
// client or server host. Rows point at the application's flow records, held in a
// RecordCursor (none is read once the application was reset); a refresh appends
// the records added since, also after a sort. GUI thread only.

#include <wx/splitter.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "gui/base/RecordCursor.h"
#include "gui/hosts/AppCounters.h"
#include "gui/kit/DataViewListModelEx.h"

class AppFlow;
class AppGuiObject;
class AppObject;
class DataViewCtrlEx;
class FlowChartView;
class GroupTable;
class IVaEngine;
class NameResolver;
class Notebook;
class PageContext;
class UpdateEvent;
class wxGridEvent;

// The index of the tab to select after the tabs were rebuilt: the one selected
// before, or the last one when fewer remain; -1 to leave the first one selected.
int RetainedPageIndex(int remembered, int pageCount);

class AppFlowModel : public DataViewListModelEx {
public:
    enum Column { COL_DESCRIPTION, COL_CLIENT, COL_SERVER, COL_BYTES, COL_ACTIVE, COL_DURATION, COL_UPDATE, COL_COUNT };

    // engine: not owned; may be null (no names resolved).
    AppFlowModel(DataViewCtrlEx* owner, IVaEngine* engine);

    unsigned int GetColumnCount() const override { return COL_COUNT; }
    void GetValueByRow(wxVariant& out, unsigned int row, unsigned int column) const override;
    bool Sort(int column, bool descending) override;
    void BuildContextMenu(int row, wxMenu* menu) override;
    // The flow record: a sort keeps the selection on its flows.
    const void* RowRecord(unsigned row) const override;

    // Shows the flows of application (not owned; null: none) and selects row 0.
    void SetApplication(AppObject* application);
    AppObject* GetApplication() const { return m_application; }
    // Appends the flow records added since the last refresh (a null record ends
    // the append until the next refresh); drops rows whose records the
    // application no longer lists when its count fell. When the application's
    // flows were destroyed since the rows were read (it was reset), first drops
    // every row unread and answers true. Records that come to an empty list (after
    // a reset) come in the order of the sorted column.
    bool Refresh();
    // Null past the rows and while the application's flows were destroyed since
    // the rows were read (until the next Refresh).
    AppFlow* GetFlowAt(unsigned row) const { return m_flows.At(row); }
    // False when the application destroyed its flows since the rows were read.
    bool Current() const { return m_flows.Current(); }
    AppFlow* GetFlowByItem(const wxDataViewItem& item) const;
    // flow held as the rows hold it (read in their generation); none when flow
    // is not one of the rows or the rows are stale.
    HeldFlow HoldFlow(const AppFlow* flow) const;
    size_t FlowCount() const { return m_flows.Count(); }
    // The row the last context menu was built for; -1 when none.
    int GetMenuRow() const { return m_menuRow; }
    void ForgetMenuRow() { m_menuRow = -1; }
    // For tests: names of the client and server columns resolved or not.
    void SetResolveNames(bool resolve) { m_resolveForced = resolve ? 1 : 0; }

private:
    wxString PartyName(const AppFlow* flow, uint32_t attribute) const;
    bool ResolveNames() const;

    NameResolver* m_resolver;
    AppObject* m_application = nullptr;
    RecordCursor<AppFlow, AppObject> m_flows{nullptr};
    int m_menuRow = -1;
    int m_resolveForced = -1;  // -1: the general configuration's choice
};

class AppFlowPanel : public wxSplitterWindow {
public:
    // page: not owned, outlives the panel; its engine may be null.
    AppFlowPanel(wxWindow* parent, PageContext* page, wxWindowID id = wxID_ANY);
    ~AppFlowPanel() override;

    // Shows the flows of application with the factory's counters (neither owned).
    void SetApplication(AppGuiObject* factory, AppObject* application);
    // Shows the details of flow, one of the list's rows (null, or not a row: none);
    // nothing when it is shown already.
    void SelectFlow(AppFlow* flow);
    void ClearDetail();

    AppFlowModel* GetModel() const { return m_model; }
    DataViewCtrlEx* GetList() const { return m_list; }
    Notebook* GetDetails() const { return m_details; }
    GroupTable* GetStatistics() const { return m_statistics; }
    // The conversation chart's window; null on pages without a packet index.
    wxWindow* GetChart() const;
    // Null once the application was reset.
    AppFlow* GetShownFlow() const { return m_shown.At(0); }
    // The flow jump of a click on the chart's cell; false (nothing sent) off the arrows.
    bool JumpToPacket(int row, int column);
    // Jumps to the client (or server) host of the flow the row menu was opened on,
    // else of the first selected row.
    void JumpToHost(bool server);

private:
    void CreateControls();
    void ShowDetails(const HeldFlow& held);

    void OnFlowSelected(wxDataViewEvent& event);
    void OnUpdate(UpdateEvent& event);
    void OnConversationClick(wxGridEvent& event);
    void OnJumpToHost(wxCommandEvent& event);

    PageContext* m_page;
    IVaEngine* m_engine;
    AppGuiObject* m_factory = nullptr;
    AppObject* m_application = nullptr;
    HeldFlow m_shown{nullptr};  // the flow whose details are shown
    uint32_t m_shownSerial = 0;  // the shown record's serial when its details were made
    AppFlowModel* m_model = nullptr;  // owned by the list
    DataViewCtrlEx* m_list = nullptr;
    Notebook* m_details = nullptr;
    GroupTable* m_statistics = nullptr;
    // Given the shown flow's raw pointer (FlowSequenceModel keeps it): safe only
    // because the chart exists on trace-file pages alone, whose engines are never
    // reset, so their flows live as long as the page.
    std::unique_ptr<FlowChartView> m_chart;
};
