/*
 * Shows one application at a time in a notebook of two fixed tabs and further tabs that a factory
 * creates. The constructor builds the fixed tabs; ShowApplication then points the flow tab at the
 * new application, refills the counters and replaces the factory's tabs. The application pointer
 * kept from the last call decides whether a call does any work. OnUpdate hands page events on to
 * whatever tabs exist at that moment.
 */
#include "gui/hosts/ApplicationPanel.h"

#include <wx/intl.h>
#include <wx/sizer.h>
#include <wx/wupdlock.h>

#include <vector>

#include "gui/base/BitmapCache.h"
#include "gui/base/PageContext.h"
#include "gui/base/UpdateEvent.h"
#include "gui/hosts/AppColumns.h"
#include "gui/hosts/AppFlowPanel.h"
#include "gui/hosts/AppGuiObject.h"
#include "gui/kit/GroupTable.h"
#include "gui/kit/Notebook.h"
#include "gui/kit/NotebookStyle.h"

namespace {

// Returns by value, so a null from the cache becomes wxNullBitmap instead of being dereferenced.
wxBitmap Icon(const char* name) {
    const wxBitmap* bitmap = BitmapCache::Instance()->GetBitmap(name);
    return bitmap != nullptr ? *bitmap : wxNullBitmap;
}

}  // namespace

ApplicationPanel::ApplicationPanel(wxWindow* parent, PageContext* page)
    : wxPanel(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxBORDER_NONE), m_page(page) {
    if (page != nullptr) {
        page->RegisterView(this);
    }
    // OnUpdate uses m_notebook without a null test, so the controls come before the handler.
    CreateControls();
    Bind(wxEVT_PAGE_UPDATE, &ApplicationPanel::OnUpdate, this);
}

void ApplicationPanel::CreateControls() {
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    m_notebook = new Notebook(this, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                              NB_NO_DRAG | NB_SELECTED_MARK | NB_TABS_BOTTOM);
    sizer->Add(m_notebook, 1, wxEXPAND);
    m_summary = new GroupTable(m_notebook, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxBORDER_THEME | wxWANTS_CHARS);
    m_flows = new AppFlowPanel(m_notebook, m_page, wxID_ANY);
    m_notebook->AddPage(m_summary, _("Summary"), Icon("over_view.png"), false);
    m_notebook->AddPage(m_flows, _("Flows"), Icon("session.png"), false);
    SetSizer(sizer);
    Layout();
}

void ApplicationPanel::ShowApplication(AppGuiObject* factory, AppObject* application) {
    // Just the application is compared: another factory with the same application changes nothing.
    if (application == m_application) {
        return;
    }
    wxWindowUpdateLocker freeze(this);
    m_application = application;
    m_flows->SetApplication(factory, application);

    GroupTableModel* summary = m_summary->GetModel();
    summary->Clear();
    if (factory != nullptr) {
        std::vector<GroupCounter*> counters;
        factory->CreateAppCounters(application, counters);
        AddCounters(m_summary, counters);
    }
    m_summary->ForceRefresh();

    // Read before pages are deleted, which can move the selection.
    const int remembered = m_notebook->GetSelection();
    // Runs from the last page down because a deletion shifts the later ones: with tabs 0 to 3,
    // deleting 3 leaves 2 in place.
    for (int i = m_notebook->GetPageCount() - 1; i >= 0; --i) {
        wxWindow* page = m_notebook->GetPage(i);
        if (page != m_summary && page != m_flows) {
            m_notebook->DeletePage(i, true);
        }
    }
    if (factory != nullptr) {
        std::vector<AppGuiPage> pages;
        factory->CreateAppPages(application, m_notebook, pages);
        for (const AppGuiPage& page : pages) {
            m_notebook->AddPage(page.page, page.title, page.icon, false);
        }
    }
    const int select = RetainedPageIndex(remembered, m_notebook->GetPageCount());
    if (select > 0) {
        m_notebook->SetSelection(select, false);
    }
}

void ApplicationPanel::OnUpdate(UpdateEvent& event) {
    for (int i = 0; i < m_notebook->GetPageCount(); ++i) {
        m_notebook->GetPage(i)->GetEventHandler()->ProcessEvent(event);
    }
}
