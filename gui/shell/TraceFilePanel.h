#pragma once

// A trace-file page: a notebook of the file's views ("Overview", "Layered View",
// "Packets", "Events", "Matrix Map", "Graphs"), and the page's navigator. Made by
// TarvineRoot with its page context; destroyed with its notebook page.

#include <wx/panel.h>

#include "gui/base/NavWithNotebook.h"

class TracePageContext;

class TraceFilePanel : public wxPanel, public NavWithNotebook {
public:
    // For the class information only: no window.
    TraceFilePanel() = default;
    TraceFilePanel(wxWindow* parent, TracePageContext* page);

private:
    wxDECLARE_DYNAMIC_CLASS_NO_COPY(TraceFilePanel);
};
