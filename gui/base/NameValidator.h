#pragma once

// The validator of a field holding a name the user keeps (a filter, graph, event
// or name-table name): the text, brought to the form names are kept in
// (EditableNameForm: "caf\u00e9" typed decomposed is the composed name), passes
// CheckEditableName (probecore/include/EditableName.h), the check an import of the
// same list applies, or the user is told why and the focus goes to the field. It
// moves the text to and from storage (not owned; may be null) as wxTextValidator
// does, storing the kept form, and takes every key: a blank typed first is refused
// only when the dialog closes. GUI thread.

#include <wx/valtext.h>

#include <cstddef>
#include <string>

#include "probecore/include/EditableName.h"  // NameRefusalMessage

class NameValidator : public wxTextValidator {
public:
    // lengthMessage: what a name that is empty or too long is told ("The length of
    // name should be 1 - 200.").
    NameValidator(size_t maxLength, wxString* storage, const wxString& lengthMessage);

    wxObject* Clone() const override { return new NameValidator(*this); }
    // Why the kept form of text is refused (NameRefusalMessage), else empty.
    wxString IsValid(const wxString& text) const override;
    // As wxTextValidator's, telling a refusal in the kit's box (ShowMessageBox).
    bool Validate(wxWindow* parent) override;
    bool TransferFromWindow() override;

private:
    size_t m_maxLength;
    wxString m_message;
};
