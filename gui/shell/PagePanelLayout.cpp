/*
 * Lays out a page as a panel filled by a notebook with its tabs on the left, then fills that
 * notebook from the navigation items of the page's type. CreatePagePanel has to run first, since
 * it makes the notebook and hands it to the navigator that AddNavigationItems works on. An item
 * becomes its registered view, the layered view or a placeholder, and every page added comes with
 * one AddChild call on the navigator.
 */
#include "gui/shell/PagePanelLayout.h"

#include <wx/panel.h>
#include <wx/intl.h>
#include <wx/sizer.h>

#include "gui/base/BitmapCache.h"
#include "gui/base/NavWithNotebook.h"
#include "gui/base/Navigator.h"
#include "gui/base/PlaceholderView.h"
#include "gui/base/ViewRegistry.h"
#include "gui/kit/Notebook.h"
#include "gui/kit/NotebookEvent.h"

Notebook* CreatePagePanel(wxPanel* panel, wxWindow* parent, NavWithNotebook* navigator) {
    // The panel arrives without a window, so it is created here, before the sizer and the notebook
    // that need it.
    panel->Create(parent, wxID_ANY, wxDefaultPosition, wxSize(0, 0), wxTAB_TRAVERSAL | wxBORDER_NONE);
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    panel->SetSizer(sizer);
    auto* notebook = new Notebook(panel, kPageNotebookId, wxDefaultPosition, wxSize(0, 0),
                                  NB_TABS_LEFT | NB_GRADIENT | NB_NO_DRAG | NB_ICONS_ONLY);
    navigator->SetNotebook(notebook);
    sizer->Add(notebook, 1, wxEXPAND | wxALL, 0);
    // Every page change the user makes (and a page added selected) is a move of
    // the page's history; silent selections send nothing.
    panel->Bind(
        NotebookPageChanged, [navigator](NotebookEvent&) { navigator->OnNavigated(); }, kPageNotebookId);
    // Answers the notebook's update event with enabled; as the handler does not skip it, the event
    // goes no further up the parents.
    panel->Bind(
        wxEVT_UPDATE_UI, [](wxUpdateUIEvent& event) { event.Enable(true); }, kPageNotebookId);
    return notebook;
}

const char* OpeningItem(PageType kind) {
    const ViewRegistry& registry = ViewRegistry::Instance();
    const char* opening = nullptr;
    const char* firstBuilt = nullptr;
    // The last marked item wins, but the first registered one. With A marked and only B and C
    // registered, a trace-file page opens on B, a monitor page on A.
    for (const PageNavigationItem& item : PageNavigationItems(kind)) {
        opening = item.select ? item.name : opening;
        firstBuilt = firstBuilt == nullptr && registry.IsRegistered(kind, item.name) ? item.name : firstBuilt;
    }
    // Only a trace-file page leaves a stand-in it was marked to open on: the
    // monitor page keeps its opening page whatever is built.
    if (kind != PAGE_TRACE_FILE || opening == nullptr || registry.IsRegistered(kind, opening) ||
        firstBuilt == nullptr) {
        return opening;
    }
    return firstBuilt;
}

void AddNavigationItems(Notebook* notebook, NavWithNotebook* navigator, PageType kind, PageContext* page) {
    const ViewRegistry& registry = ViewRegistry::Instance();
    const char* opening = OpeningItem(kind);
    for (const PageNavigationItem& item : PageNavigationItems(kind)) {
        const wxString title = wxGetTranslation(item.name);
        // Compares pointers, not text: OpeningItem returns the name pointer of an item in this
        // same list, or null, which selects none.
        const bool select = item.name == opening;
        if (registry.IsRegistered(kind, item.name)) {
            const MadeView view = registry.Create(item.name, {kind, page, notebook, navigator});
            // A view that made no window gets neither page nor child, so pages and children stay
            // in step.
            if (view.window) {
                AddPageView(notebook, view.window, title, item.bitmap, select);
                navigator->AddChild(view.navigation);
            }
        } else if (wxString(item.name) == "Layered View") {
            AddLayeredPage(notebook, navigator, page);
        } else {
            AddPlaceholderPage(notebook, navigator, page, title, item.bitmap, select);
        }
    }
    // The notebook selected its first page as it came: the page's history starts
    // on the page it opens on.
    navigator->RestartHistory();
}

void AddPageView(Notebook* notebook, wxWindow* view, const wxString& title, const wxString& bitmap,
                 bool select) {
    if (!view) {
        return;
    }
    const wxBitmap* picture = BitmapCache::Instance()->GetBitmap(bitmap);
    notebook->AddPage(view, title, *picture, select);
}

void AddPlaceholderPage(Notebook* notebook, NavWithNotebook* navigator, PageContext* page,
                        const wxString& title, const wxString& bitmap, bool select) {
    AddPageView(notebook, new PlaceholderView(notebook, page, title), title, bitmap, select);
    // The null child stands for a page without navigation and keeps the count level with the
    // pages.
    navigator->AddChild(nullptr);
}

void AddLayeredPage(Notebook* notebook, NavWithNotebook* navigator, PageContext* page) {
    PlaceholderView* layered = PlaceholderView::MakeLayeredView(notebook, page, navigator);
    AddPageView(notebook, layered, _("Layered View"), "layered.png", false);
    // Unlike the other placeholders, this one is handed over as its own navigation.
    navigator->AddChild(layered);
}
