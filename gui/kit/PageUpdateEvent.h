#pragma once

// The type of the event a page sends its views (wxEVT_PAGE_UPDATE), declared in
// the kit so that a kit widget can repaint on it without knowing the event's
// contents. The event class, UpdateEvent, is the base floor's
// (gui/base/UpdateEvent.h, with EVT_PAGE_UPDATE for event tables). A kit widget
// binds the type as a plain wxEvent (EVT_PAGE_UPDATE_ANY) and reads no field of
// it. GUI thread only.

#include <wx/event.h>

class UpdateEvent;
wxDECLARE_EVENT(wxEVT_PAGE_UPDATE, UpdateEvent);

// An event-table entry handling every page update as a wxEvent&.
#define EVT_PAGE_UPDATE_ANY(func) \
    wx__DECLARE_EVT0(static_cast<const wxEventType&>(wxEVT_PAGE_UPDATE), wxEventHandler(func))
