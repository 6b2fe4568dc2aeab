#pragma once

// Files dropped on the main window: the first one is opened as a trace file (a
// queued ID_DROPPED_FILE command carrying its path); the others are ignored. A
// drop while the owner is disabled (a modal dialog is up) is refused.

#include <wx/dnd.h>

class TraceFileDropTarget : public wxFileDropTarget {
public:
    // owner: not owned; the drop target goes with it.
    explicit TraceFileDropTarget(wxWindow* owner) : m_owner(owner) {}

    bool OnDropFiles(wxCoord x, wxCoord y, const wxArrayString& files) override;

private:
    wxWindow* m_owner;
};
