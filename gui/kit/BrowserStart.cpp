/*
 * Launches the default browser and, as a separate step left to the caller, reports a failed
 * launch.
 */
#include "gui/kit/BrowserStart.h"

#include <wx/intl.h>
#include <wx/log.h>
#include <wx/utils.h>

#include "basekit/text/DisplayText.h"
#include "gui/kit/MessageDialogEx.h"

bool StartBrowser(const wxString& url) {
    // Silences the log until the function returns, so it has to be constructed before the launch.
    wxLogNull quiet;
    return wxLaunchDefaultBrowser(url);
}

void TellBrowserNotStarted(wxWindow* parent, const wxString& url) {
    ShowMessageBox(parent,
                   wxString::Format(_("The browser could not be started for %s."),
                                    wxString(WideUrlToDisplay(url.ToStdWstring()))),
                   "Tarvine", wxOK | wxICON_ERROR);
}
