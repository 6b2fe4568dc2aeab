/*
 * Defines the notebook's event types and the constructor, which hands type and id to wxNotifyEvent
 * and keeps the two page indices itself.
 */
#include "gui/kit/NotebookEvent.h"

wxDEFINE_EVENT(NotebookPageChanging, NotebookEvent);
wxDEFINE_EVENT(NotebookPageChanged, NotebookEvent);
wxDEFINE_EVENT(NotebookPageClosing, NotebookEvent);
wxDEFINE_EVENT(NotebookPageClosed, NotebookEvent);
wxDEFINE_EVENT(TabCloseRequest, wxCommandEvent);

NotebookEvent::NotebookEvent(wxEventType type, int id, int selection, int oldSelection)
    : wxNotifyEvent(type, id), m_selection(selection), m_oldSelection(oldSelection) {}
