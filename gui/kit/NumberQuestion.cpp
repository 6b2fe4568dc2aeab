/*
 * Asks for one whole number in a modal dialog. The constructor narrows the caller's long values to
 * a valid int range for the spin control, ShowModal keeps wait panels out of the way while the
 * question is up, and AskNumber wraps both into one call that reads the field before the dialog
 * goes out of scope.
 */
#include "gui/kit/NumberQuestion.h"

#include <wx/sizer.h>
#include <wx/spinctrl.h>
#include <wx/stattext.h>

#include <algorithm>
#include <climits>
#include <vector>

#include "gui/kit/DialogFit.h"
#include "gui/kit/WaitPanel.h"

namespace {

// The field holds an int.
int ToField(long value) {
    // Where long has 64 bits, 5000000000 becomes 2147483647 instead of wrapping to some other
    // number.
    return int(std::clamp(value, long(INT_MIN), long(INT_MAX)));
}

}  // namespace

NumberQuestion::NumberQuestion(wxWindow* parent, const wxString& message, const wxString& prompt,
                               const wxString& caption, long value, long min, long max)
    : wxDialog(parent, wxID_ANY, caption) {
    // Set before the children are made, since they take their font from the parent at creation.
    if (parent != nullptr) {
        SetFont(parent->GetFont());
    }
    auto* top = new wxBoxSizer(wxVERTICAL);
    top->Add(new wxStaticText(this, wxID_ANY, message), 0, wxALL, 10);
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    row->Add(new wxStaticText(this, wxID_ANY, prompt), 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 5);
    const int low = ToField(min);
    // std::clamp needs low <= high, so a reversed range shrinks to its minimum: min 10, max 5 and
    // value 7 give 10, 10 and 10.
    const int high = std::max(low, ToField(max));
    m_number = new wxSpinCtrl(this, wxID_ANY, wxEmptyString, wxDefaultPosition, wxDefaultSize,
                              wxSP_ARROW_KEYS, low, high, std::clamp(ToField(value), low, high));
    row->Add(m_number, 1, wxALIGN_CENTER_VERTICAL);
    top->Add(row, 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, 10);
    top->Add(CreateButtonRow(this, DIALOG_OK | DIALOG_CANCEL), 0, wxEXPAND | wxALL, 5);
    SetSizer(top);
    SetEscapeId(wxID_CANCEL);
    FitDialogToContents(this);
    m_number->SetFocus();
    // Selects the whole number, so typing replaces it.
    m_number->SetSelection(-1, -1);
}

int NumberQuestion::ShowModal() {
    // Weak references, so a panel destroyed while the question is open is not left dangling.
    const std::vector<wxWeakRef<wxWindow>> panels = HideWaitPanels();
    const int answer = wxDialog::ShowModal();
    ShowWaitPanels(panels);
    return answer;
}

long NumberQuestion::GetValue() const {
    return m_number->GetValue();
}

long AskNumber(wxWindow* parent, const wxString& message, const wxString& prompt, const wxString& caption,
               long value, long min, long max) {
    NumberQuestion question(parent, message, prompt, caption, value, min, max);
    // A typed -1 looks the same as Cancel, so a caller who must tell them apart passes a min of 0
    // or more.
    return question.ShowModal() == wxID_OK ? question.GetValue() : -1;
}
