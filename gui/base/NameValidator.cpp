#include "gui/base/NameValidator.h"

#include "probecore/include/EditableName.h"

NameValidator::NameValidator(size_t maxLength, wxString* storage, const wxString& message)
    : wxTextValidator(wxFILTER_NONE, storage), m_maxLength(maxLength), m_message(message) {}

wxString NameValidator::IsValid(const wxString& text) const {
    return IsEditableName(text.ToStdWstring(), m_maxLength) ? wxString() : m_message;
}
