#include "gui/shell/MonitorPanel.h"

#include <wx/intl.h>

#include "gui/kit/Notebook.h"
#include "gui/shell/PageContext.h"
#include "gui/shell/PagePanelLayout.h"

wxIMPLEMENT_DYNAMIC_CLASS(MonitorPanel, wxPanel);

MonitorPanel::MonitorPanel(wxWindow* parent, PageContext* page) {
    Notebook* notebook = CreatePagePanel(this, parent, this);
    AddPlaceholderPage(notebook, this, page, _("Overview"), "capture_status.png", true);
    AddLayeredPage(notebook, this, page);
    AddPlaceholderPage(notebook, this, page, _("Events"), "clock_24.png", false);
    AddPlaceholderPage(notebook, this, page, _("Matrix Map"), "matrix.png", false);
    AddPlaceholderPage(notebook, this, page, _("Graphs"), "graph.png", false);
}
