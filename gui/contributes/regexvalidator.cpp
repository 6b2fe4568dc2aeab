/*
 * Checks a text field against a regular expression and moves its text to and from a string of the
 * dialog. Compile keeps the expression and its source text in step, and an empty m_strRegEx means
 * that none compiled, which Matches and Validate both test. The dialog's calls pass through
 * CheckValidator before they touch the field, and a refusal goes to one box function shared by all
 * validators.
 */
#include "gui/contributes/regexvalidator.h"

#include <wx/combobox.h>
#include <wx/log.h>
#include <wx/msgdlg.h>
#include <wx/textctrl.h>

#include "basekit/VaeLogger.h"

wxIMPLEMENT_DYNAMIC_CLASS(wxRegExValidator, wxValidator);

wxBEGIN_EVENT_TABLE(wxRegExValidator, wxValidator) wxEND_EVENT_TABLE()

    namespace {
    // Adapts wxMessageBox, which takes the style before the parent, to the RegExRefusalBox
    // signature.
    void ToolkitRefusalBox(wxWindow * parent, const wxString& message, const wxString& caption, long style) {
        wxMessageBox(message, caption, style, parent);
    }

    // A static inside the function is set up on first use, so the box can be replaced even during
    // static initialisation.
    RegExRefusalBox& RefusalBox() {
        static RegExRefusalBox box = ToolkitRefusalBox;
        return box;
    }

}  // namespace

// Null brings the toolkit's box back, so Validate can call the pointer without a check.
void SetRegExRefusalBox(RegExRefusalBox box) {
    RefusalBox() = box != nullptr ? box : ToolkitRefusalBox;
}

wxRegExValidator::wxRegExValidator(const wxString& pattern, wxString* storage, const wxString& errorMessage)
    : m_strErrorMsg(errorMessage), m_storage(storage) {
    Compile(pattern, "wxRegExValidator::wxRegExValidator");
}

wxRegExValidator::wxRegExValidator(const wxRegExValidator& other) : wxValidator(), m_storage(nullptr) {
    Copy(other);
}

// On failure the expression that compiled last stays (empty at first), so that
// every later check fails in CheckValidator.
bool wxRegExValidator::Compile(const wxString& pattern, const char* where) {
    // A validator made without a pattern ends here, with no log line or assertion.
    if (pattern.empty()) {
        return false;
    }
    bool compiled = false;
    {
        wxLogNull quiet;  // wxRegEx reports its own error box otherwise
        compiled = m_regEx.Compile(pattern, wxRE_EXTENDED);
    }
    if (compiled) {
        m_strRegEx = pattern;
        return true;
    }
    VaeLogger::AddLineV("%s: the regular expression %s has a syntax error", where,
                        static_cast<const char*>(pattern.utf8_str()));
    // The failed attempt has discarded the previous expression, so it is compiled again from its
    // text to match m_strRegEx.
    if (!m_strRegEx.empty()) {
        m_regEx.Compile(m_strRegEx, wxRE_EXTENDED);
    }
    wxFAIL_MSG("The regular expression provided has a syntax error.");
    return false;
}

// A wxRegEx cannot be copied, so the expression is compiled anew from its text. The storage
// pointer is shared: a clone reads and writes the same string, which must outlive it.
bool wxRegExValidator::Copy(const wxRegExValidator& other) {
    wxValidator::Copy(other);
    if (!other.m_strRegEx.empty()) {
        Compile(other.m_strRegEx, "wxRegExValidator::Copy");
    }
    m_storage = other.m_storage;
    m_strErrorMsg = other.m_strErrorMsg;
    return true;
}

bool wxRegExValidator::CheckValidator() const {
    wxCHECK_MSG(m_validatorWindow, false, "No window associated with validator");
    wxCHECK_MSG(m_validatorWindow->IsKindOf(wxCLASSINFO(wxTextCtrl)) || m_validatorWindow->IsKindOf(wxCLASSINFO(wxComboBox)),
                false, "wxRegExValidator is only for wxTextCtrl's and wxComboBox's");
    return true;
}

wxString wxRegExValidator::GetValue() const {
    if (auto* text = dynamic_cast<wxTextCtrl*>(m_validatorWindow)) {
        return text->GetValue();
    }
    if (auto* combo = dynamic_cast<wxComboBox*>(m_validatorWindow)) {
        return combo->GetValue();
    }
    return wxString();
}

// For a text control, SetValue also sends wxEVT_TEXT, so the dialog's text handlers run while it
// is being filled.
void wxRegExValidator::SetValue(const wxString& value) {
    if (auto* text = dynamic_cast<wxTextCtrl*>(m_validatorWindow)) {
        text->SetValue(value);
    } else if (auto* combo = dynamic_cast<wxComboBox*>(m_validatorWindow)) {
        combo->SetValue(value);
    }
}

bool wxRegExValidator::Matches(const wxString& text) const {
    if (m_strRegEx.empty() || !m_regEx.Matches(text)) {
        return false;
    }
    // The search also succeeds on part of the text, so the match found must span all of it. With
    // [0-9]+, "12a" matches at 0 with length 2 of 3 and "a12" at 1; both fail, while "12" passes.
    size_t start = 0;
    size_t length = 0;
    return m_regEx.GetMatch(&start, &length) && start == 0 && length == text.length();
}

bool wxRegExValidator::Validate(wxWindow* parent) {
    if (!CheckValidator()) {
        return false;
    }
    // Comes before the expression is looked at, so a disabled field passes whatever it holds.
    if (!m_validatorWindow->IsEnabled()) {
        return true;
    }
    // No expression compiled: a programming error. Blocking the dialog without a
    // word would leave the user stuck, so the text passes; the log says why.
    if (m_strRegEx.IsEmpty()) {
        VaeLogger::AddLineV("wxRegExValidator: no regular expression, the text is not checked");
        wxFAIL_MSG("No variable storage for validator");
        return true;
    }
    if (Matches(GetValue())) {
        return true;
    }
    wxASSERT_MSG(!m_strErrorMsg.empty(), "you forgot to set errormsg");
    m_validatorWindow->SetFocus();
    RefusalBox()(parent, m_strErrorMsg, "Tarvine", wxOK | wxICON_EXCLAMATION | wxCENTRE);
    return false;
}

bool wxRegExValidator::TransferToWindow() {
    if (!CheckValidator()) {
        return false;
    }
    // Without a string the validator only checks, and true lets the dialog carry on.
    if (m_storage != nullptr) {
        SetValue(*m_storage);
    }
    return true;
}

// Stores the text without matching it; a dialog calls Validate first.
bool wxRegExValidator::TransferFromWindow() {
    if (!CheckValidator()) {
        return false;
    }
    if (m_storage != nullptr) {
        *m_storage = GetValue();
    }
    return true;
}
