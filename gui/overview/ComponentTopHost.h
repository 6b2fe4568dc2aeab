#pragma once

// The "Top IP Hosts" and "Top MAC Hosts" components: the ten hosts of the page
// with the most bytes, as a pie chart with a legend of names or as a list (name,
// share, bytes, packets) from which a double-click or "Jump to Host " takes the
// page to the host. The frame menu switches the two; the choice is stored. Record
// is NET_HOST or PHY_HOST. GUI thread only.

#include <wx/panel.h>

#include "gui/base/CommandIds.h"
#include "gui/kit/DataViewCtrlEx.h"
#include "gui/kit/DataViewListModelEx.h"
#include "gui/overview/OverviewComponent.h"
#include "gui/overview/TopHostRows.h"

class ComponentDataTopHost;
class DisabledPanel;
class PiePlot;
class UpdateEvent;
class wxStaticText;

enum TopHostCommand {
    ID_TOPHOST_TOGGLE = CommandIdBase(IdOwner::Overview) + 200,  // "Pie Chart" / "Host List"
    ID_TOPHOST_JUMP,                                             // "Jump to Host "
};
static_assert(CommandIdInRange(IdOwner::Overview, ID_TOPHOST_JUMP));

template <class Record>
class TopHostModel : public DataViewListModelEx {
public:
    TopHostModel(DataViewCtrlEx* owner, PageContext* page);

    unsigned int GetColumnCount() const override { return TOPHOST_COLUMNS; }
    wxString GetColumnType(unsigned int column) const override;
    void GetValueByRow(wxVariant& value, unsigned int row, unsigned int column) const override;
    bool Sort(int column, bool descending) override;
    void BuildContextMenu(int row, wxMenu* menu) override;

    // Reads the page's top hosts again and keeps the sort the user chose.
    void Refill();
    const TopHostTable& Table() const { return m_table; }

private:
    PageContext* m_page;
    TopHostTable::Namer m_namer;
    TopHostTable m_table;
};

template <class Record>
class TopHostGrid : public DataViewCtrlEx {
public:
    TopHostGrid(wxWindow* parent, PageContext* page, wxWindowID id = wxID_ANY);

    void Update() override;
    TopHostModel<Record>* GetModel() const { return m_model; }
    // Takes the page to the selected row's host; nothing without a selection.
    void JumpToSelected();

private:
    // Whether the row at the end the wheel turns to (the last one turning down, the
    // first one turning up) is wholly shown, so the list cannot scroll that way.
    bool ShowsEnd(bool down) const;
    void OnMouseWheel(wxMouseEvent& event);

    PageContext* m_page;
    TopHostModel<Record>* m_model;  // owned by the control (reference count)
};

template <class Record>
class ComponentTopHost : public wxPanel, public ovComponent {
public:
    // data: a ComponentDataTopHost (anything else throws) or null for defaults.
    ComponentTopHost(wxWindow* parent, PageContext* page, ComponentData* data);
    ~ComponentTopHost() override;

    ComponentData* CreateDefaultData() const override;
    wxWindow* GetWindow() override { return this; }
    void AppendMenuItems(wxMenu* menu) override;

    bool IsListShown();
    // What is on screen: the list, the pie or the disabled-module notice.
    TopHostGrid<Record>* GetGrid() const { return m_grid; }
    PiePlot* GetPie() const { return m_pie; }
    DisabledPanel* GetDisabledPanel() const { return m_disabled; }
    // The list's "No Data." notice, shown above it while it holds no host; null
    // until the list was first shown.
    wxStaticText* GetNoDataNotice() const { return m_noData; }
    TopPlotModel* GetPieModel() const { return m_pieModel; }
    // The frame menu's switch between the list and the pie.
    void ToggleView();

private:
    void ShowView(bool list);
    void OnUpdate(UpdateEvent& event);
    void OnToggleView(wxCommandEvent& event);
    void RefreshHosts();
    // The base's data, seen as its class.
    ComponentDataTopHost* HostData();

    PageContext* m_page;
    TopHostTable::Namer m_namer;
    TopHostGrid<Record>* m_grid = nullptr;
    PiePlot* m_pie = nullptr;
    TopPlotModel* m_pieModel = nullptr;  // owned
    DisabledPanel* m_disabled = nullptr;
    wxStaticText* m_noData = nullptr;
};
