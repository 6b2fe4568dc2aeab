#pragma once

// The base of the options dialog's pages. A page edits copies of configuration
// values and writes them only when the dialog applies it (OK); it says through
// its restart flags when its change takes effect. GUI thread only.

#include <wx/panel.h>

#include <cstdint>

#include "gui/options/OptionRules.h"

class wxSizer;

class OptBasePanel : public wxPanel {
public:
    // parent: the dialog's tree book; title: the translated page name.
    OptBasePanel(wxWindow* parent, const wxString& title);

    // Writes the page's values to the configuration and may add restart flags.
    // False when a write failed, with the reason (translated) in reason; the
    // dialog then stops applying and names the page.
    virtual bool ApplyChanges(wxString& reason) = 0;
    // The file of the page's help topic.
    virtual wxString GetHelpPage() const = 0;

    wxString GetTitle() const { return m_title; }
    bool IsModified() const { return m_modified; }
    uint32_t GetRestartFlags() const { return m_restartFlags; }
    // Called by the dialog once the page is applied: nothing is left to write,
    // but the flags stay for the notice.
    void MarkApplied() { m_modified = false; }

    // Change handlers the pages bind to their controls.
    void OnValueChanged(wxEvent&) { MarkModified(RESTART_EITHER); }
    void OnColourChanged(wxEvent& event);
    void OnRestartValueChanged(wxEvent&) { MarkModified(RESTART_PROGRAM); }
    void OnTraceValueChanged(wxEvent&) { MarkModified(RESTART_TRACE_FILE); }
    void OnLiveValueChanged(wxEvent&) { MarkModified(0); }

protected:
    void MarkModified(uint32_t flags) {
        m_modified = true;
        m_restartFlags |= flags;
    }
    void AddRestartFlags(uint32_t flags) { m_restartFlags |= flags; }
    // The page construction contract: sizer is set on the page, the title bar
    // goes on top of it and the page is laid out.
    void FinishPage(wxSizer* sizer);

private:
    bool m_modified = false;
    uint32_t m_restartFlags = 0;
    wxString m_title;
};

// "text" + ":" as a label of the page.
wxWindow* MakeLabel(wxWindow* parent, const wxString& translated);
// A right-aligned count field bound to value, kept in [low, high]. Its width is
// the toolkit's own: GTK draws both step buttons beside the digits.
class wxSpinCtrl;
wxSpinCtrl* MakeSpin(wxWindow* parent, int id, int low, int high, int* value);
// A heading with a horizontal rule taking the rest of the width.
wxSizer* MakeHeading(wxWindow* parent, const wxString& translated);
