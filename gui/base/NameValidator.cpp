#include "gui/base/NameValidator.h"

#include <wx/intl.h>
#include <wx/textctrl.h>

#include "probecore/include/EditableName.h"

NameValidator::NameValidator(size_t maxLength, wxString* storage, const wxString& lengthMessage)
    : wxTextValidator(wxFILTER_NONE, storage), m_maxLength(maxLength), m_message(lengthMessage) {}

wxString NameValidator::IsValid(const wxString& text) const {
    return NameRefusalMessage(EditableNameForm(text.ToStdWstring()), m_maxLength, m_message);
}

bool NameValidator::TransferFromWindow() {
    if (!wxTextValidator::TransferFromWindow()) {
        return false;
    }
    if (m_stringValue != nullptr) {
        *m_stringValue = EditableNameForm(m_stringValue->ToStdWstring());
    }
    return true;
}
