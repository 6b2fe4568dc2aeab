#pragma once

// The event a page context sends to the views of its page: refresh (reason 0),
// reset (reason 1: the page's statistics were cleared), or with an action (2: show
// the packets of one flow), a host to show or a layer for the event log. Views bind
// wxEVT_PAGE_UPDATE for any id (EVT_PAGE_UPDATE in an event table) and read what
// they show from the engine when it comes. GUI thread only.

#include <wx/event.h>

#include "basekit/Address.h"
#include "gui/kit/PageUpdateEvent.h"

class AppFlow;
class FilterData;

class UpdateEvent : public wxEvent {
public:
    // reason: 0 refresh, 1 reset.
    explicit UpdateEvent(int reason);
    UpdateEvent(const UpdateEvent& other);
    ~UpdateEvent() override;
    UpdateEvent& operator=(const UpdateEvent&) = delete;

    void SetAction(int action, const wxString& caption);
    Address GetAddress() const { return m_address; }
    // A heap copy of every field; the filter is copied deeply.
    wxEvent* Clone() const override;

    int m_reason;
    int m_action = 0;                // 0 none; 2 show the packets of m_flow
    wxString m_caption;              // text that goes with the action
    AppFlow* m_flow = nullptr;       // not owned
    int m_packetIndex = -1;          // packet to select after the action; -1 none
    FilterData* m_filter = nullptr;  // owned
    Address m_address;               // the host to show; kind 0 when none
    int m_layer = -1;                // event-log layer 0 to 3; -1 none
};

typedef void (wxEvtHandler::*UpdateEventFunction)(UpdateEvent&);
#define UpdateEventHandler(func) wxEVENT_HANDLER_CAST(UpdateEventFunction, func)
#define EVT_PAGE_UPDATE(func) wx__DECLARE_EVT0(wxEVT_PAGE_UPDATE, UpdateEventHandler(func))
