#pragma once

// The "Events" view of the monitor page and of every trace-file page: the events
// the page's engine raised, one row each, followed live on the page's refresh
// ticks. The user filters by layer and severity, sees per-severity counts, keeps
// the newest row in view, sorts, jumps to the hosts of an event and, on the
// monitor page, cleans the live engine's log. Decisions live in EventLogRows.
// GUI thread only.

#include <wx/icon.h>
#include <wx/panel.h>
#include <wx/splitter.h>

#include <array>
#include <memory>

#include "basekit/Address.h"
#include "gui/base/CommandIds.h"
#include "gui/events/EventLogRows.h"
#include "gui/kit/DataViewListModelEx.h"

class DataViewCtrlEx;
class IVaEngine;
class PageContext;
class UpdateEvent;
class wxAuiToolBar;
class wxChoice;
class wxStaticText;
class wxTextCtrl;
class wxDataViewEvent;

// The event log's ids, at the far end of the events range (the event manager's
// windows number theirs from its start).
enum EventLogCommandId {
    ID_EVENTLOG_LIST = CommandIdBase(IdOwner::Events) + 400,
    ID_EVENTLOG_LAYER,
    ID_EVENTLOG_AUTO_SCROLL,
    ID_EVENTLOG_SHOW_INFORMATIONAL,  // the four severity tools, bits 1, 2, 4, 8 in order
    ID_EVENTLOG_SHOW_MINOR,
    ID_EVENTLOG_SHOW_MAJOR,
    ID_EVENTLOG_SHOW_SEVERE,
    ID_EVENTLOG_CLEAN,
    ID_EVENTLOG_JUMP_SOURCE,
    ID_EVENTLOG_JUMP_DESTINATION,
    ID_EVENTLOG_LAST = ID_EVENTLOG_JUMP_DESTINATION
};
static_assert(CommandIdInRange(IdOwner::Events, ID_EVENTLOG_LAST));

// The list model over EventLogRows: nine columns (severity icon, time,
// description, source address and port, destination address and port, kind,
// layer). Owned by its control.
class EventLogModel : public DataViewListModelEx {
public:
    // engine: the page's engine, not owned, may be null (nothing is shown).
    EventLogModel(DataViewCtrlEx* owner, IVaEngine* engine);
    ~EventLogModel() override;

    unsigned int GetColumnCount() const override { return EventLogRows::COLUMN_COUNT; }
    void GetValueByRow(wxVariant& value, unsigned int row, unsigned int column) const override;
    bool Sort(int modelColumn, bool descending) override;
    // The held event record: a sort keeps the selection on its events.
    const void* RowRecord(unsigned row) const override;
    // The standard items; the jumps to the clicked row's real addresses; "Clean
    // Events" unless the engine reads a trace file.
    void BuildContextMenu(int row, wxMenu* menu) override;

    // Takes in new events and tells the list; with autoScroll the last row is then
    // selected and shown. True when anything changed.
    bool FetchNewEvents(bool autoScroll);
    // Makes the rows anew (after a filter change or a sort).
    void Rebuild(bool autoScroll);
    void Clear();

    EventLogRows& Rows() { return m_rows; }
    const EventLogRows& Rows() const { return m_rows; }
    // The name an address column shows.
    wxString NameOf(const Address& address) const;
    // The addresses of the row the last context menu was built for (kind 0 when it
    // had none).
    const Address& MenuSource() const { return m_menuSource; }
    const Address& MenuDestination() const { return m_menuDestination; }

private:
    void ShowLast(bool autoScroll);

    IVaEngine* m_engine;
    EventLogRows m_rows;
    EventAddressNamer m_namer;
    std::array<wxIcon, 4> m_icons;  // by severity index
    Address m_menuSource;
    Address m_menuDestination;
};

class EventLogPanel : public wxPanel {
public:
    // page: registered with at once; not owned, outlives the panel; may be null.
    EventLogPanel(wxWindow* parent, PageContext* page, wxWindowID id = wxID_ANY);
    ~EventLogPanel() override;

    EventLogModel* GetModel() const { return m_model; }
    DataViewCtrlEx* GetList() const { return m_list; }
    wxChoice* GetLayerChoice() const { return m_layer; }
    wxAuiToolBar* GetToolBar() const { return m_toolBar; }
    bool IsAutoScroll() const { return m_autoScroll; }
    // The total field's text and a severity's count label (index 0 to 3).
    wxString GetTotalText() const;
    wxString GetCountText(int severityIndex) const;
    // Writes the counts into the toolbar.
    void UpdateCounts();

private:
    void BuildToolBar();
    void BuildList();
    // Cleans the live engine's log on the monitor page.
    void CleanEvents();

    void OnUpdate(UpdateEvent& event);
    void OnLayer(wxCommandEvent& event);
    void OnSeverity(wxCommandEvent& event);
    void OnAutoScroll(wxCommandEvent& event);
    void OnClean(wxCommandEvent& event);
    void OnJump(wxCommandEvent& event);
    void OnSelectionChanged(wxDataViewEvent& event);
    void OnUpdateUi(wxUpdateUIEvent& event);

    PageContext* m_page;
    wxAuiToolBar* m_toolBar = nullptr;
    wxChoice* m_layer = nullptr;
    wxTextCtrl* m_total = nullptr;
    wxStaticText* m_counts[4] = {};
    DataViewCtrlEx* m_list = nullptr;
    EventLogModel* m_model = nullptr;  // owned by m_list
    uint32_t m_mask = 15;
    bool m_autoScroll = false;
};

// The page's view window: a splitter holding one EventLogPanel.
class EventPanel : public wxSplitterWindow {
public:
    EventPanel(wxWindow* parent, PageContext* page, wxWindowID id = wxID_ANY);
    EventLogPanel* GetLogPanel() const { return m_log; }

private:
    EventLogPanel* m_log;
};
