/*
 * Turns a file drop into a queued command, so the handler that opens the file runs after the drop
 * callback has returned.
 */
#include "gui/shell/TraceFileDropTarget.h"

#include "gui/shell/MainFrame.h"

bool TraceFileDropTarget::OnDropFiles(wxCoord, wxCoord, const wxArrayString& files) {
    if (!m_owner->IsEnabled()) {
        return false;
    }
    if (files.empty()) {
        return true;
    }
    wxCommandEvent event(wxEVT_MENU, ID_DROPPED_FILE);
    event.SetString(files[0]);
    wxPostEvent(m_owner->GetEventHandler(), event);
    return true;
}
