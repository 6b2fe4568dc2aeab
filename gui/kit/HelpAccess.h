#pragma once

// The program's help: one wxHtmlHelpController over the help book "tarvine.htb"
// (a zip of our own pages beside the program), created on first use and closed at
// exit. Windows open a page by its name ("capture_option.html"). A missing book or
// page is logged and shows nothing. GUI thread only.
//
// The viewer is a window of its own that no other window holds up: opening it
// returns at once; the window that opened it keeps taking clicks and keys; and
// while any dialog is modal (the first-start dialog, which runs before the main
// window, included), nested ones too, or a progress or busy box disables the
// program's windows, the viewer stays enabled, takes its own clicks and keys, and
// closes by its title bar's button, the window manager's close or Esc (its page
// takes the keyboard whenever nothing else inside it holds it).
//
// Where it goes: wholly on the screen of the window it explains, never over that
// window's dialog buttons (OK, Cancel, Help and their kind) nor a frame's menu and
// tool bars; beside the window where the screen has room for a readable viewer
// (a dialog moving aside where the screen holds both but not where it stands, and
// back once the help closes unless the user moved it meanwhile),
// else where it covers the fewest controls of the window. A narrow viewer shows the page alone
// (its contents pane folded away, one toolbar click brings it back).

#include <wx/gdicmn.h>
#include <wx/string.h>

#include <vector>

class wxHtmlHelpController;
class wxWindow;

// The controller, created and given the book on first use. Never null; when the
// book is missing the controller has no book (and that was logged once).
wxHtmlHelpController* GetHelpController();
// Opens the help window on the page (file name or title) for the window from (any
// window inside the top-level window the page explains; null: none, the viewer
// stays where it is). False, logged, when the book or the page is missing.
bool ShowHelpSection(wxWindow* from, const wxString& page);
// Opens the help window on the book's contents, placed for from as above.
bool ShowHelpContents(wxWindow* from);
// Deletes the controller and its window. The program calls it once at exit, before
// the toolkit goes; a later request creates a new controller.
void CloseHelpController();

// Sizes of a readable viewer, outer (frame included), in pixels: the page alone
// below kHelpPaneWidth, the contents pane beside it from there on.
inline const wxSize kHelpReadableSize{480, 380};
constexpr int kHelpPaneWidth = 760;
inline const wxSize kHelpPreferredSize{kHelpPaneWidth, 600};

// Where the viewer goes, and where the window it explains stands beside it.
struct HelpPlacement {
    wxRect viewer;
    // The owner's new top-left; its old one where it stays.
    wxPoint owner;
};

// Where the viewer goes, outer rectangles in screen pixels (pure geometry, any
// thread): inside area (the work area of owner's screen); clear of every rectangle
// of keepClear (the owner's buttons and bars) where any place is; beside owner at
// the preferred width or narrower down to the readable one where the area has
// room. Where it has not but the area holds owner and a readable viewer side by
// side, or one above the other, and the owner may move (a dialog), the owner
// moves the least that makes room, so the viewer covers no control of it. Else,
// readable, where it covers the fewest of controls (the owner's controls), then
// the least of owner. withContents: the viewer shows the contents pane beside the
// page, and is readable from kHelpPaneWidth wide on. Never larger than area.
HelpPlacement PlaceHelpViewer(const wxRect& area, const wxRect& owner, const std::vector<wxRect>& keepClear,
                              const std::vector<wxRect>& controls, bool ownerMoves, bool withContents = false);
// The same for an owner that stays, the viewer's rectangle alone.
wxRect PlaceHelpViewer(const wxRect& area, const wxRect& owner, const std::vector<wxRect>& keepClear,
                       bool withContents = false);
