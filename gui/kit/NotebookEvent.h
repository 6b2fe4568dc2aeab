#pragma once

// The events of a Notebook. The four page events are processed at once by the
// notebook's event handler, with the notebook as event object, and travel up to
// its parents like command events; Changing and Closing can be vetoed.
//
//   NotebookPageChanging  before a selection change made with notification;
//                         the strip's id; new index, current index or -1
//   NotebookPageChanged   after such a change, and after a page is added selected;
//                         the notebook's id; new index, previous index (-1 if none,
//                         0 when the first page is added)
//   NotebookPageClosing   before a page is deleted with notification; the strip's
//                         id; the page's index
//   NotebookPageClosed    after it was deleted; the strip's id; the index it had
//
// TabCloseRequest is a plain command event a tab queues to its strip (close button
// released, middle click), with the tab's id and the tab as event object.

#include <wx/event.h>

class NotebookEvent : public wxNotifyEvent {
public:
    explicit NotebookEvent(wxEventType type = wxEVT_NULL, int id = 0, int selection = -1,
                           int oldSelection = -1);

    // The index of the page concerned; -1 when unset.
    int GetSelection() const { return m_selection; }
    void SetSelection(int selection) { m_selection = selection; }
    // The previously selected index; -1 when unset.
    int GetOldSelection() const { return m_oldSelection; }
    void SetOldSelection(int selection) { m_oldSelection = selection; }

    wxEvent* Clone() const override { return new NotebookEvent(*this); }

private:
    int m_selection;
    int m_oldSelection;
};

wxDECLARE_EVENT(NotebookPageChanging, NotebookEvent);
wxDECLARE_EVENT(NotebookPageChanged, NotebookEvent);
wxDECLARE_EVENT(NotebookPageClosing, NotebookEvent);
wxDECLARE_EVENT(NotebookPageClosed, NotebookEvent);
wxDECLARE_EVENT(TabCloseRequest, wxCommandEvent);
