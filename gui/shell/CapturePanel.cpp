#include "gui/shell/CapturePanel.h"

#include <wx/intl.h>

#include "gui/kit/Notebook.h"
#include "gui/packet/PacketPanel.h"
#include "gui/shell/CapturePageContext.h"
#include "gui/shell/CaptureStatusPnl.h"
#include "gui/shell/PagePanelLayout.h"

wxIMPLEMENT_DYNAMIC_CLASS(CapturePanel, wxPanel);

CapturePanel::CapturePanel(wxWindow* parent, CapturePageContext* page) {
    Notebook* notebook = CreatePagePanel(this, parent, this);
    // Neither page is added selected: the notebook selects its first one itself.
    AddPageView(notebook, new CaptureStatusPnl(notebook, page->GetCaptureObj()), _("Capture Status"),
                "capture_status.png", false);
    Navigatable::AddChild(nullptr);
    AddPageView(notebook, new PacketPanel(notebook, page, true), _("Packets"), "packet.png", false);
    Navigatable::AddChild(nullptr);
}
