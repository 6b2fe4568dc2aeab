/*
 * Builds the page by creating its notebook first, since the navigation items are then added to
 * that notebook.
 */
#include "gui/shell/TraceFilePanel.h"

#include "gui/base/TracePageContext.h"
#include "gui/kit/Notebook.h"
#include "gui/shell/PagePanelLayout.h"

wxIMPLEMENT_DYNAMIC_CLASS(TraceFilePanel, wxPanel);

TraceFilePanel::TraceFilePanel(wxWindow* parent, TracePageContext* page) {
    Notebook* notebook = CreatePagePanel(this, parent, this);
    AddNavigationItems(notebook, this, PAGE_TRACE_FILE, page);
}
