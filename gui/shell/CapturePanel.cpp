/*
 * Sets up the capture page in two steps: CreatePagePanel supplies the notebook, which
 * AddNavigationItems then needs for its items.
 */
#include "gui/shell/CapturePanel.h"

#include "gui/base/CapturePageContext.h"
#include "gui/kit/Notebook.h"
#include "gui/shell/PagePanelLayout.h"

wxIMPLEMENT_DYNAMIC_CLASS(CapturePanel, wxPanel);

CapturePanel::CapturePanel(wxWindow* parent, CapturePageContext* page) {
    Notebook* notebook = CreatePagePanel(this, parent, this);
    AddNavigationItems(notebook, this, PAGE_CAPTURE, page);
}
