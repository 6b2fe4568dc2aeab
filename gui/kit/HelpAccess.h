#pragma once

// The program's help: one wxHtmlHelpController over the help book "tarvine.htb"
// (a zip of our own pages beside the program), created on first use and closed at
// exit. Windows open a page by its name ("capture_option.html"). A missing book or
// page is logged and shows nothing. The viewer stands beside the program's
// windows: opening it returns at once, a dialog that opened it keeps taking
// clicks and keys, and a modal dialog neither blocks nor disables it. GUI thread only.

#include <wx/string.h>

class wxHtmlHelpController;

// The controller, created and given the book on first use. Never null; when the
// book is missing the controller has no book (and that was logged once).
wxHtmlHelpController* GetHelpController();
// Opens the help window on the page (file name or title); false, logged, when the
// book or the page is missing.
bool ShowHelpSection(const wxString& page);
// Deletes the controller and its window. The program calls it once at exit, before
// the toolkit goes; a later request creates a new controller.
void CloseHelpController();
