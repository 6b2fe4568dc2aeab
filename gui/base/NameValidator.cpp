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

wxString NameRefusalMessage(const std::wstring& name, size_t maxLength, const wxString& lengthMessage) {
    size_t at = 0;
    switch (CheckEditableName(name, maxLength, &at)) {
        case NameRefusal::None:
            return wxString();
        case NameRefusal::Length:
            return lengthMessage;
        case NameRefusal::HiddenCharacter:
            return wxString::Format(
                _("The name holds a character that shows as nothing or moves the text (U+%04X at position %zu)."),
                static_cast<unsigned>(name[at]), at + 1);
        case NameRefusal::NoVisibleCharacter:
            return _("The name holds no visible letter, digit, punctuation or symbol.");
        case NameRefusal::EdgeBlank:
            return _("The name may not begin or end with a blank.");
        case NameRefusal::NotComposed:
            return _("The name is not in its composed form (Unicode NFC).");
    }
    return lengthMessage;
}
