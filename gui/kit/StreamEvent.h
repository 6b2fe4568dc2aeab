#pragma once

// A StreamCtrl's notification about one item: selection changed or activated
// (double click). The int is 0 and the event object is the control.

#include <wx/event.h>

class StreamItem;

class StreamEvent : public wxNotifyEvent {
public:
    StreamEvent(wxEventType type = wxEVT_NULL, int id = 0, StreamItem* item = nullptr)
        : wxNotifyEvent(type, id), m_item(item) {}
    StreamItem* GetItem() const { return m_item; }
    wxEvent* Clone() const override { return new StreamEvent(*this); }

private:
    StreamItem* m_item;
};

wxDECLARE_EVENT(wxEVT_STREAM_SEL_CHANGED, StreamEvent);
wxDECLARE_EVENT(wxEVT_STREAM_ITEM_ACTIVATED, StreamEvent);
