#pragma once

// The validator of a field holding a name the user keeps (a filter, graph, event
// or name-table name): the text passes IsEditableName
// (probecore/include/EditableName.h), the check an import of the same list
// applies, or the user is told message and the focus goes to the field. It moves
// the text to and from storage (not owned; may be null) as wxTextValidator does,
// and takes every key: a blank typed first is refused only when the dialog closes.
// GUI thread.

#include <wx/valtext.h>

#include <cstddef>

class NameValidator : public wxTextValidator {
public:
    NameValidator(size_t maxLength, wxString* storage, const wxString& message);

    wxObject* Clone() const override { return new NameValidator(*this); }
    // message for a name IsEditableName refuses, else empty.
    wxString IsValid(const wxString& text) const override;

private:
    size_t m_maxLength;
    wxString m_message;
};
