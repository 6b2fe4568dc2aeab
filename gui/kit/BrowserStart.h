#pragma once

// Starting the user's browser on a page, its failure told in the kit's box. GUI
// thread.

#include <wx/string.h>

class wxWindow;

// Asks the desktop to open url in the user's browser; false when it could not be
// started. The toolkit's own complaint is silenced: the caller tells the user
// (TellBrowserNotStarted).
bool StartBrowser(const wxString& url);

// Tells, in the kit's box over parent, that the browser could not be started for
// url. The URL may come from the wire: it shows with its escapes, its host by the name display (WideUrlToDisplay),
// so a look-alike or hidden character stands out as it does in the lists.
void TellBrowserNotStarted(wxWindow* parent, const wxString& url);
