#pragma once

// The program's question for one whole number: the message over a row of the
// prompt and a number field, OK (the default button) and Cancel; Esc and closing
// answer Cancel. Fitted to its contents and the screen as every dialog of the kit
// is (FitDialogToContents); no wait panel lies over it. GUI thread.

#include <wx/dialog.h>

class wxSpinCtrl;

class NumberQuestion : public wxDialog {
public:
    // value is clamped into [min, max]; parent may be null (the screen's centre).
    NumberQuestion(wxWindow* parent, const wxString& message, const wxString& prompt, const wxString& caption,
                   long value, long min, long max);

    // Hides the wait panels, shows the question modally, then shows them again.
    int ShowModal() override;
    // The number in the field, within [min, max].
    long GetValue() const;

private:
    wxSpinCtrl* m_number;
};

// Asks; the number given with OK, -1 for Cancel, Esc or closing (as the toolkit's
// number question answers).
long AskNumber(wxWindow* parent, const wxString& message, const wxString& prompt, const wxString& caption,
               long value, long min, long max);
