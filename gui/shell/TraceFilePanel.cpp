#include "gui/shell/TraceFilePanel.h"

#include <wx/intl.h>

#include "gui/kit/Notebook.h"
#include "gui/packet/PacketPanel.h"
#include "gui/shell/PagePanelLayout.h"
#include "gui/shell/TracePageContext.h"

wxIMPLEMENT_DYNAMIC_CLASS(TraceFilePanel, wxPanel);

TraceFilePanel::TraceFilePanel(wxWindow* parent, TracePageContext* page) {
    Notebook* notebook = CreatePagePanel(this, parent, this);
    AddPlaceholderPage(notebook, this, page, _("Overview"), "capture_status.png", true);
    AddLayeredPage(notebook, this, page);
    AddPageView(notebook, new PacketPanel(notebook, page, false), _("Packets"), "packet.png", false);
    Navigatable::AddChild(nullptr);
    AddPlaceholderPage(notebook, this, page, _("Events"), "clock_24.png", false);
    AddPlaceholderPage(notebook, this, page, _("Matrix Map"), "matrix.png", false);
    AddPlaceholderPage(notebook, this, page, _("Graphs"), "graph.png", false);
}
