/*
 * Shows a job's progress and takes its cancellation. The m_disabler object keeps the other windows
 * disabled for as long as it exists, so showing creates it and hiding or destroying resets it. The
 * button, Esc and the title bar all lead to Cancel, which only records the wish and calls the
 * owner's callback; the owner has to end the job.
 */
#include "gui/kit/ProgressPanel.h"

#include <wx/button.h>
#include <wx/gauge.h>
#include <wx/intl.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/utils.h>

#include <algorithm>
#include <utility>

#include "gui/kit/DialogFit.h"
#include "gui/kit/WaitPanel.h"

ProgressPanel::ProgressPanel(const wxString& title, const wxString& message, std::function<void()> cancelled)
    : wxDialog(nullptr, wxID_ANY, title, wxDefaultPosition, wxDefaultSize, wxCAPTION | wxCLOSE_BOX,
               kWaitPanelName),
      m_message(message),
      m_onCancel(std::move(cancelled)) {
    auto* top = new wxBoxSizer(wxVERTICAL);
    top->Add(new wxStaticText(this, wxID_ANY, message), 0, wxALL, 10);
    m_bar = new wxGauge(this, wxID_ANY, 100, wxDefaultPosition, wxSize(300, -1));
    top->Add(m_bar, 0, wxEXPAND | wxLEFT | wxRIGHT, 10);
    m_cancel = new wxButton(this, wxID_CANCEL, _("&Cancel"));
    top->Add(m_cancel, 0, wxALIGN_CENTER | wxALL, 10);
    SetSizer(top);
    SetEscapeId(wxID_CANCEL);
    Bind(
        wxEVT_BUTTON, [this](wxCommandEvent&) { Cancel(); }, wxID_CANCEL);
    Bind(wxEVT_CLOSE_WINDOW, [this](wxCloseEvent& event) {
        if (event.CanVeto()) {
            // Vetoed so that the panel stays up until its owner destroys it; a forced close does
            // not allow a veto.
            event.Veto();
        }
        Cancel();
    });
    FitDialogToContents(this);
    wxDialog::Show(true);
    m_disabler = std::make_unique<wxWindowDisabler>(this);
    wxDialog::Update();  // drawn before the job's first report
}

ProgressPanel::~ProgressPanel() {
    m_disabler.reset();
}

bool ProgressPanel::SetProgress(int value) {
    // Values outside the bar are pulled in: 130 shows as 100. A click is seen only if the owner
    // lets events run between calls.
    m_bar->SetValue(std::clamp(value, 0, 100));
    return !m_cancelled;
}

int ProgressPanel::GetValue() const {
    return m_bar->GetValue();
}

bool ProgressPanel::Show(bool show) {
    if (!show) {
        // Enabled before the panel disappears, so that another window of the program can become
        // active.
        m_disabler.reset();
    }
    const bool changed = wxDialog::Show(show);
    // A panel already shown keeps its disabler, so a repeated Show(true) does not stack a second.
    if (show && m_disabler == nullptr) {
        m_disabler = std::make_unique<wxWindowDisabler>(this);
    }
    return changed;
}

bool ProgressPanel::Destroy() {
    // wx may delete a top-level window later than this call, so waiting for the destructor would
    // keep the other windows disabled.
    m_disabler.reset();
    return wxDialog::Destroy();
}

void ProgressPanel::Cancel() {
    if (m_cancelled) {
        return;
    }
    // Set before the callback runs, so a cancel arriving from inside it returns at once and
    // WasCancelled is already true there.
    m_cancelled = true;
    m_cancel->Disable();
    if (m_onCancel) {
        m_onCancel();
    }
}
