#pragma once

// The program's help: one wxHtmlHelpController over the help book "tarvine.htb"
// (a zip of our own pages beside the program), created on first use and closed at
// exit. Windows open a page by its name ("capture_option.html"). A missing book or
// page is logged and shows nothing. The viewer stands beside the window it explains,
// above it, and takes its own clicks and keys: opening it returns at once, the
// window that opened it keeps taking clicks and keys, and no modal dialog (the
// first-start dialog, which runs before the main window, included) blocks it. GUI
// thread only.

#include <wx/string.h>

class wxHtmlHelpController;
class wxWindow;

// The controller, created and given the book on first use. Never null; when the
// book is missing the controller has no book (and that was logged once).
wxHtmlHelpController* GetHelpController();
// Opens the help window on the page (file name or title) for the window from (any
// window inside the top-level window the page explains; null: none): the viewer
// goes beside that window where the screen has room, else where it covers least of
// it, and stays above it. False, logged, when the book or the page is missing.
bool ShowHelpSection(wxWindow* from, const wxString& page);
// Deletes the controller and its window. The program calls it once at exit, before
// the toolkit goes; a later request creates a new controller.
void CloseHelpController();
