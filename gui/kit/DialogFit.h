#pragma once

// Sizes a dialog from its contents, so that no control is cut off whatever the
// theme and font: the sizer's fitting size (at least atLeast, the width plus
// extraWidth) becomes the dialog's minimum and its size, and the dialog is centred
// on its owner (CentreOnOwner). The same is done again each time the
// dialog is shown, when the toolkit knows its controls' real sizes, and the dialog
// grows when its controls are drawn larger still (KeepContentsInside); a size the
// user gave a resizable dialog is kept where it is larger. GUI thread.

#include <wx/defs.h>
#include <wx/gdicmn.h>
#include <wx/string.h>

#include <functional>

class wxDialog;
class wxSizer;
class wxTopLevelWindow;
class wxWindow;

// measure, when given, stands for the sizer's fitting size: a dialog that swaps
// panels measures its largest one.
void FitDialogToContents(wxDialog* dialog, const wxSize& atLeast = wxSize(0, 0), int extraWidth = 0,
                         std::function<wxSize()> measure = {});

// The standard buttons a dialog's row holds.
enum DialogButton { DIALOG_OK = 1, DIALOG_CANCEL = 2, DIALOG_HELP = 4 };
// A dialog's row of standard buttons, for the caller to add to its sizer (expanded
// when horizontal): "&OK" (wxID_OK, the default button), "&Cancel" (wxID_CANCEL) and
// "&Help" (wxID_HELP) as buttons chooses, 5 pixels around each; after a stretching
// spacer in a row (wxHORIZONTAL), or in a column followed by one (wxVERTICAL). With
// helpPage, Help opens that page of the help (ShowHelpSection); without, the caller
// binds wxID_HELP itself. GUI thread.
wxSizer* CreateButtonRow(wxDialog* dialog, int buttons = DIALOG_OK | DIALOG_CANCEL | DIALOG_HELP,
                         const wxString& helpPage = wxString(), int orientation = wxHORIZONTAL);

// Forgets the best size window and every window inside it remembered, so that the
// next layout asks the toolkit again: sizes measured before a window is shown can
// be smaller than what the toolkit draws (a text field's height with the theme's
// padding). GUI thread.
void ForgetBestSizes(wxWindow* window);

// Grows a shown window when a shown control inside it reaches past its parent's
// client area (the children of scrolled windows aside), laying it out again with
// the sizes the toolkit reports now: the toolkit may draw a control taller than it
// reported before it was first on screen (a text field with the theme's padding),
// and a window sized from the reports leaves its last rows under its buttons.
// Returns whether it grew. GUI thread.
bool GrowToLaidOutContents(wxWindow* window);
// Does GrowToLaidOutContents whenever the window is idle on screen: after it is
// first shown and after a panel or page inside it is swapped. Cheap while nothing
// reaches out. Its size events lay it out with LayOutNoSmallerThanContents.
// FitDialogToContents does this too. GUI thread.
void KeepContentsInside(wxWindow* window);

// Lays window's sizer out over its client area, but never over less than the
// sizer's minimum: a window manager or the toolkit may hand a dialog a size from
// before its last growth for a moment (an older request answered late), and a
// sizer laid out over less than its minimum gives controls sizes below theirs,
// down to negative ones, which the toolkit refuses. The rows that do not fit are
// cut off at the bottom and right until the right size comes. Without a sizer it
// is a plain Layout. GUI thread.
void LayOutNoSmallerThanContents(wxWindow* window);

// Centres window over its owner: the top-level window its parent lies in (a dialog
// opened from a list or a tree inside a frame centres on the frame, not on the
// control), the screen without a parent; inside the work area of the owner's
// screen. GUI thread.
void CentreOnOwner(wxTopLevelWindow* window);

// Keeps every top-level window of the program, frame included, inside the work
// area of its screen whenever it is shown or changes its size: one larger is made
// as large as the area (its minimum with it), one reaching past an edge is pushed
// in. Maximised, full-screen and iconised windows are the window manager's. One
// filter on every event, installed once (later calls do nothing); the message
// boxes wrap and scroll their texts themselves (MessageDialogEx). GUI thread.
void KeepWindowsOnScreen();

// Leaves window, which keeps itself within the work area as it fits its contents
// there (MessageDialogEx), to itself: KeepWindowsOnScreen does not size it over its
// own fitting. GUI thread.
void KeepsItselfOnScreen(wxTopLevelWindow* window);

// Centres window on its owner (CentreOnOwner) now and again when it is first
// shown: a window manager places a new window itself unless the program moves it
// as it is shown, and a parent's size read while the window was built
// can be one the window manager has changed since (a maximised main window).
// The size read at the show is true only while wx knows the decorations of the
// window's kind: the program keeps them true (KeepFrameSizesOfHiddenWindowsOut).
// GUI thread.
void CentreWhenFirstShown(wxTopLevelWindow* window);
