#pragma once

// What a view shows in place of content whose analysis module is switched off:
// a warning icon, a bold first line, and a "&Click Here" button with a second
// line. The standard form opens the options dialog on a given page; the general
// form calls a callback of the caller's with a stored argument. GUI thread only.

#include <wx/panel.h>
#include <wx/variant.h>

#include "gui/base/CommandIds.h"

class DisabledPanel : public wxPanel {
public:
    using Callback = void (*)(wxVariant* argument);
    static constexpr int kButtonId = CommandIdBase(IdOwner::Base);

    // Standard form: "<name> is currently disabled." and a button that opens the
    // options dialog on optionPage (usually "Analysis Modules").
    DisabledPanel(wxWindow* parent, const wxString& name, const wxString& optionPage);
    // General form: the two lines given; the button calls callback(&argument).
    DisabledPanel(wxWindow* parent, const wxString& firstLine, const wxString& secondLine, Callback callback,
                  const wxVariant& argument);

    wxString GetOptionPage() const { return m_optionPage; }
    wxString GetFirstLine() const { return m_firstLine; }
    wxString GetSecondLine() const { return m_secondLine; }

    // The standard callback: argument holds the DisabledPanel (as a wxObject*);
    // opens the options dialog on its page, modally, over its top-level window.
    // Nothing when the argument holds something else.
    static void OpenOptionPage(wxVariant* argument);

private:
    void Build();
    void OnButton(wxCommandEvent& event);

    Callback m_callback = nullptr;
    wxString m_optionPage;
    wxVariant m_argument;
    wxString m_firstLine;
    wxString m_secondLine;

    wxDECLARE_CLASS(DisabledPanel);
};
