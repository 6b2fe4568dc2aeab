#pragma once

// A text field for a text of any length, such as a list a file holds: the
// toolkit's one-line field cuts a text past its capacity (OneLineFieldCapacity)
// without a word, and what OK then took would not be what the file held. The
// kind is chosen by the value the field starts with: a value the one-line field
// holds gets one, as any other dialog's (text pasted past its capacity is then cut
// by the toolkit, and what is taken is what it shows); a longer one a multi-line
// field that holds it whole. Either shows the whole
// value and gives back exactly what it shows; in either Enter presses the
// dialog's default button. GUI thread.

#include <wx/string.h>
#include <wx/validate.h>

class wxTextCtrl;
class wxWindow;

wxTextCtrl* CreateAnyLengthField(wxWindow* parent, wxWindowID id, const wxString& value,
                                 const wxValidator& validator = wxDefaultValidator);
