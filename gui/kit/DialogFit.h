#pragma once

// Sizes a dialog from its contents, so that no control is cut off whatever the
// theme and font: the sizer's fitting size (at least atLeast, the width plus
// extraWidth) becomes the dialog's minimum and its size, and the dialog is centred
// on its parent (on the screen without one). The same is done again each time the
// dialog is shown, when the toolkit knows its controls' real sizes, and the dialog
// grows when its controls are drawn larger still (KeepContentsInside); a size the
// user gave a resizable dialog is kept where it is larger. GUI thread.

#include <wx/gdicmn.h>

class wxDialog;
class wxTopLevelWindow;
class wxWindow;

void FitDialogToContents(wxDialog* dialog, const wxSize& atLeast = wxSize(0, 0), int extraWidth = 0);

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
// reaches out. FitDialogToContents does this too. GUI thread.
void KeepContentsInside(wxWindow* window);

// Centres window on its parent (on the screen without one) now and again when it
// is first shown: a window manager places a new window itself unless the program
// moves it as it is shown, and a parent's size read while the window was built
// can be one the window manager has changed since (a maximised main window).
// GUI thread.
void CentreWhenFirstShown(wxTopLevelWindow* window);
