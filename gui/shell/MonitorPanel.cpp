/*
 * Builds the monitor page in two calls: one creates window and notebook, the other fills the
 * notebook.
 */
#include "gui/shell/MonitorPanel.h"

#include "gui/base/PageContext.h"
#include "gui/kit/Notebook.h"
#include "gui/shell/PagePanelLayout.h"

wxIMPLEMENT_DYNAMIC_CLASS(MonitorPanel, wxPanel);

MonitorPanel::MonitorPanel(wxWindow* parent, PageContext* page) {
    Notebook* notebook = CreatePagePanel(this, parent, this);
    AddNavigationItems(notebook, this, PAGE_MONITOR, page);
}
