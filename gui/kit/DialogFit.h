#pragma once

// Sizes a dialog from its contents, so that no control is cut off whatever the
// theme and font: the sizer's fitting size (at least atLeast, the width plus
// extraWidth) becomes the dialog's minimum and its size, and the dialog is centred
// on its parent (on the screen without one). The same is done again each time the
// dialog is shown, when the toolkit knows its controls' real sizes; a size the
// user gave a resizable dialog is kept where it is larger. GUI thread.

#include <wx/gdicmn.h>

class wxDialog;

void FitDialogToContents(wxDialog* dialog, const wxSize& atLeast = wxSize(0, 0), int extraWidth = 0);
