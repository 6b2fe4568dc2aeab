#pragma once

// The capture page: a notebook of "Capture Status" and the live "Packets" list,
// and the page's navigator (one level: it has no inner navigation). Made once by
// TarvineRoot after the first capture started; destroyed with its notebook page.

#include <wx/panel.h>

#include "gui/base/NavWithNotebook.h"

class CapturePageContext;

class CapturePanel : public wxPanel, public NavWithNotebook {
public:
    // For the class information only: no window.
    CapturePanel() = default;
    CapturePanel(wxWindow* parent, CapturePageContext* page);

private:
    wxDECLARE_DYNAMIC_CLASS_NO_COPY(CapturePanel);
};
