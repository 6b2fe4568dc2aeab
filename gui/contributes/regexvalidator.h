#pragma once

// A validator for a wxTextCtrl or wxComboBox: the field's whole text must match a
// regular expression (a partial match fails, anchors or not); otherwise the user
// gets a warning box with the validator's message and the focus goes to the field.
// A disabled field always passes. It can also move the text to and from a string
// of the dialog (not owned; may be null). A pattern that does not compile is
// logged and asserted (a programming error that tests must catch); the validator
// then lets every text pass rather than keep a dialog open without a word.
// GUI thread.

#include <wx/intl.h>
#include <wx/regex.h>
#include <wx/validate.h>

// Shows a refusal's message box: the toolkit's own until the program gives the
// validators its box (the kit does, as its box is linked in). GUI thread.
using RegExRefusalBox = void (*)(wxWindow* parent, const wxString& message, const wxString& caption,
                                 long style);
void SetRegExRefusalBox(RegExRefusalBox box);

class wxRegExValidator : public wxValidator {
public:
    explicit wxRegExValidator(const wxString& pattern = wxString(), wxString* storage = nullptr,
                              const wxString& errorMessage = wxGetTranslation("This value is invalid."));
    wxRegExValidator(const wxRegExValidator& other);

    wxObject* Clone() const override { return new wxRegExValidator(*this); }
    bool Copy(const wxRegExValidator& other);

    bool Validate(wxWindow* parent) override;
    bool TransferToWindow() override;
    bool TransferFromWindow() override;

    // The expression text that compiled; empty when none did.
    const wxString& GetRegEx() const { return m_strRegEx; }
    // True when text matches the expression as a whole.
    bool Matches(const wxString& text) const;

protected:
    // A window of the right class is attached.
    virtual bool CheckValidator() const;
    virtual wxString GetValue() const;
    virtual void SetValue(const wxString& text);

    wxString m_strRegEx;
    wxString m_strErrorMsg;

private:
    bool Compile(const wxString& pattern, const char* where);

    wxRegEx m_regEx;
    wxString* m_storage;

    wxDECLARE_DYNAMIC_CLASS(wxRegExValidator);
    wxDECLARE_EVENT_TABLE();
};
