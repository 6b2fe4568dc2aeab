#pragma once

// The monitor page: a notebook of the live monitor's views ("Overview", "Layered
// View", "Events", "Matrix Map", "Graphs"), and the page's navigator. Made by
// TarvineRoot with its page context; destroyed with its notebook page.

#include <wx/panel.h>

#include "gui/base/NavWithNotebook.h"

class PageContext;

class MonitorPanel : public wxPanel, public NavWithNotebook {
public:
    // For the class information only: no window.
    MonitorPanel() = default;
    MonitorPanel(wxWindow* parent, PageContext* page);

private:
    wxDECLARE_DYNAMIC_CLASS_NO_COPY(MonitorPanel);
};
