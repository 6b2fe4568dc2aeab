#pragma once

// The kit's wait panel with progress: the title as caption, the message over a
// bar from 0 to 100 and Cancel. While it is shown every other window of the
// program is disabled (the user waits for the job), and it is a wait panel
// (kWaitPanelName): an answer box hides it before it shows and shows it again,
// the other windows disabled again, once it closes. Cancel, Esc and the
// title bar's close do not close it: they mark it cancelled, Cancel greys, and its
// owner ends the job and destroys it. GUI thread.

#include <wx/dialog.h>

#include <functional>
#include <memory>

class wxButton;
class wxGauge;
class wxStaticText;
class wxWindowDisabler;

class ProgressPanel : public wxDialog {
public:
    // Made shown, centred on the screen, at 0. cancelled, when given, is called once
    // at the first cancel.
    ProgressPanel(const wxString& title, const wxString& message, std::function<void()> cancelled = {});
    ~ProgressPanel() override;

    // Moves the bar to value (0 to 100); handles no events. False once cancelled.
    bool SetProgress(int value);
    int GetValue() const;
    const wxString& GetMessage() const { return m_message; }
    bool WasCancelled() const { return m_cancelled; }

    // Hiding or destroying gives the other windows back at once; showing takes
    // them again.
    bool Show(bool show = true) override;
    bool Destroy() override;

private:
    void Cancel();

    wxString m_message;
    wxGauge* m_bar;
    wxButton* m_cancel;
    bool m_cancelled = false;
    std::function<void()> m_onCancel;
    std::unique_ptr<wxWindowDisabler> m_disabler;
};
