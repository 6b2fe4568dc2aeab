#pragma once

// What the three page panels (monitor, capture, trace file) share: the panel's
// window with its notebook of views, which the panel's navigator drives and whose
// page changes it records, and the views of the page's navigation items, made by
// the view registry. GUI thread only.

#include <wx/string.h>

#include "gui/base/PageType.h"
#include "gui/shell/ShellCommandIds.h"

class NavWithNotebook;
class Notebook;
class PageContext;
class wxPanel;
class wxWindow;

// The notebook's window id; its page changes are the page's history.
constexpr int kPageNotebookId = ID_PAGE_VIEWS;

// Creates panel under parent with a notebook of views (tabs on the left, icons
// only) that fills it, hands the notebook to navigator and routes the notebook's
// page changes to navigator->OnNavigated. Returns the notebook.
Notebook* CreatePagePanel(wxPanel* panel, wxWindow* parent, NavWithNotebook* navigator);
// The navigation item a page of kind opens on: the one marked selected while
// its view is built (registered); until then the first item whose view is built,
// so a page never opens on a stand-in while a built view is there. Null when no
// item is marked.
const char* OpeningItem(PageType kind);
// Adds the views of the navigation items of a page of kind (PageNavigationItems),
// each made by the program's view registry, the page opening on OpeningItem; an
// item nobody registered gets its placeholder (the layered view's with its inner
// levels).
void AddNavigationItems(Notebook* notebook, NavWithNotebook* navigator, PageType kind, PageContext* page);
// Adds view under the translated title with the bitmap named; a null view (its
// creation failed) is not added.
void AddPageView(Notebook* notebook, wxWindow* view, const wxString& title, const wxString& bitmap,
                 bool select);
// Adds the stand-in of a view that is not built yet, registered with page, under
// the translated title; the navigator gets a null child entry for it.
void AddPlaceholderPage(Notebook* notebook, NavWithNotebook* navigator, PageContext* page,
                        const wxString& title, const wxString& bitmap, bool select);
// Adds the layered view's stand-in as the navigator's next child.
void AddLayeredPage(Notebook* notebook, NavWithNotebook* navigator, PageContext* page);
