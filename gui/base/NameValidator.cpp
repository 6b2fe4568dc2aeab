/*
 * Checks a name field when its dialog closes and stores the accepted text. Validate and
 * TransferFromWindow both go through EditableNameForm, so the form that was checked is also the
 * form that is stored.
 */
#include "gui/base/NameValidator.h"

#include <wx/intl.h>
#include <wx/textctrl.h>

#include "gui/kit/MessageDialogEx.h"
#include "probecore/include/EditableName.h"

NameValidator::NameValidator(size_t maxLength, wxString* storage, const wxString& lengthMessage)
    : wxTextValidator(wxFILTER_NONE, storage), m_maxLength(maxLength), m_message(lengthMessage) {}

wxString NameValidator::IsValid(const wxString& text) const {
    return NameRefusalMessage(EditableNameForm(text.ToStdWstring()), m_maxLength, m_message);
}

bool NameValidator::Validate(wxWindow* parent) {
    // A disabled field is never refused, since the user could not correct it.
    if (!m_validatorWindow->IsEnabled()) {
        return true;
    }
    const wxTextEntry* const text = GetTextEntry();
    if (text == nullptr) {
        return false;
    }
    const wxString refusal = IsValid(text->GetValue());
    if (refusal.empty()) {
        return true;
    }
    m_validatorWindow->SetFocus();
    ShowMessageBox(parent, refusal, _("Validation conflict"), wxOK | wxICON_EXCLAMATION);
    return false;
}

bool NameValidator::TransferFromWindow() {
    if (!wxTextValidator::TransferFromWindow()) {
        return false;
    }
    // The base class has just written the raw text to the storage; it is replaced there by the
    // kept form. Without storage there is nothing to convert.
    if (m_stringValue != nullptr) {
        *m_stringValue = EditableNameForm(m_stringValue->ToStdWstring());
    }
    return true;
}
