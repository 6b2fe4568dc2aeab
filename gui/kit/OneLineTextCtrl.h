#pragma once

// A one-line text field as tall as the toolkit draws one, like the choices and
// pickers beside it. wx reports a GTK entry's best height from the height it was
// last laid out at (about half of it plus 25 pixels), so a dialog that lays out
// until its sizes settle grew its text fields to 50 pixels beside 34-pixel
// choices; this one reports the toolkit's own height. GUI thread.

#include <wx/textctrl.h>

class OneLineTextCtrl : public wxTextCtrl {
public:
    OneLineTextCtrl(wxWindow* parent, wxWindowID id, const wxString& value = wxString(),
                    const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize,
                    long style = 0);

protected:
    wxSize DoGetBestSize() const override;
};

// A one-line input: a text field that is not multi-line, a spin control (of
// integers or of doubles) or a combo box: each stands as tall as the toolkit draws
// one, as tall as a button beside it.
bool IsOneLineInput(const wxWindow* window);

// Keeps every one-line input of the program (IsOneLineInput) as tall as the toolkit
// draws one, those wx makes itself (a file or folder picker's) too: as each is realised, its
// least height becomes the toolkit's own, so no layout grows it from a taller size
// it was once given (see above). Once per program, before the first window; later
// calls do nothing. GUI thread.
void KeepOneLineFieldsAtTheirHeight();
