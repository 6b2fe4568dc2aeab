#pragma once

// The button row of the picker dialogs: "&Select" (wxID_OK, the default button)
// and "&Cancel" (wxID_CANCEL), right-aligned. The buttons are children of dialog;
// the caller adds the returned sizer (unowned until added) to its own. GUI thread.

class wxSizer;
class wxWindow;

wxSizer* CreatePickerButtons(wxWindow* dialog);
