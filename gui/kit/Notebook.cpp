/*
 * Joins a strip of tabs to a sizer that shows one page at a time: the strip keeps the order,
 * selection and history, while the pages are children of this panel. Apart from the moment of a
 * swap, the sizer holds the strip and at most one page; the others are hidden and outside it.
 * Index calls are translated to tabs by the strip, and ShowPage exchanges the page in the sizer.
 * Ctrl+Tab enters through OnCharHook, becomes a navigation event and opens a modal switcher whose
 * choice goes through SetSelection.
 */
#include "gui/kit/Notebook.h"

#include <wx/sizer.h>

#include "gui/kit/CustomTab.h"
#include "gui/kit/NotebookNavDialog.h"
#include "gui/kit/TabContainer.h"

Notebook::Notebook(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size, long style)
    : wxPanel(parent, id, pos, size, wxTAB_TRAVERSAL), m_style(style) {
    const int orientation = NotebookOrientation(style);
    // Tabs at the side need the page beside the strip, tabs at top or bottom need it above or
    // below.
    auto* sizer = new wxBoxSizer(IsVerticalOrientation(orientation) ? wxHORIZONTAL : wxVERTICAL);
    SetSizer(sizer);
    m_tabs = new wxTabContainer(this, wxID_ANY, orientation, style);
    sizer->Add(m_tabs, 0, wxEXPAND);
    Bind(wxEVT_NAVIGATION_KEY, &Notebook::OnNavigationKey, this);
    Bind(wxEVT_CHAR_HOOK, &Notebook::OnCharHook, this);
}

void Notebook::AddPage(wxWindow* page, const wxString& text, const wxBitmap& bitmap, bool select) {
    if (page == nullptr) {
        return;
    }
    // Freezes nest: ShowPage freezes again inside this one, and drawing resumes at the outermost
    // Thaw.
    Freeze();
    auto* tab = new CustomTab(m_tabs, wxID_ANY, text, bitmap, select, m_tabs->GetOrientation(), m_style);
    page->Reparent(this);
    tab->SetPage(page);
    m_tabs->AddTab(tab);
    // The tab's state after AddTab decides, not the select argument.
    if (tab->IsSelected()) {
        ShowPage(page);
    } else {
        page->Hide();
    }
    Layout();
    Thaw();
}

int Notebook::PagePosition() const {
    // The index in the sizer: 1 puts the page after the strip, 0 before it, for tabs at the right
    // or bottom.
    return (m_style & (NB_TABS_LEFT | NB_TABS_TOP)) ? 1 : 0;
}

wxWindow* Notebook::ShownPage() const {
    for (wxSizerItem* item : GetSizer()->GetChildren()) {
        if (item->IsWindow() && item->GetWindow() != m_tabs) {
            return item->GetWindow();
        }
    }
    return nullptr;
}

void Notebook::ShowPage(wxWindow* page) {
    // Must be read before the insertion: the new page goes in ahead of the old one, and ShownPage
    // returns the first it finds.
    wxWindow* shown = ShownPage();
    if (page == nullptr || page == shown) {
        return;
    }
    Freeze();
    GetSizer()->Insert(PagePosition(), page, 1, wxEXPAND);
    page->Show();
    if (shown != nullptr) {
        GetSizer()->Detach(shown);
        shown->Hide();
    }
    Layout();
    Thaw();
}

void Notebook::SetSelection(int index, bool notify) {
    CustomTab* tab = index >= 0 ? m_tabs->GetTabAt(index) : nullptr;
    // Choosing the selected tab again does nothing, so it notifies nobody.
    if (tab == nullptr || tab == m_tabs->GetSelection()) {
        return;
    }
    if (tab->GetPage() != nullptr) {
        tab->GetPage()->SetFocus();
    }
    m_tabs->SetSelection(tab, notify);
}

int Notebook::GetSelection() const {
    return m_tabs->TabToIndex(m_tabs->GetSelection());
}

wxWindow* Notebook::GetPage(int index) const {
    CustomTab* tab = index >= 0 ? m_tabs->GetTabAt(index) : nullptr;
    return tab != nullptr ? tab->GetPage() : nullptr;
}

int Notebook::GetPageCount() const {
    return static_cast<int>(m_tabs->GetTabsCount());
}

void Notebook::DeletePage(int index, bool notify) {
    CustomTab* tab = index >= 0 ? m_tabs->GetTabAt(index) : nullptr;
    if (tab == nullptr) {
        return;
    }
    Freeze();
    m_tabs->DeletePage(tab, true, notify);
    Thaw();
}

wxString Notebook::GetPageText(int index) const {
    CustomTab* tab = index >= 0 ? m_tabs->GetTabAt(index) : nullptr;
    return tab != nullptr ? tab->GetText() : wxString();
}

const wxArrayPtrVoid& Notebook::GetHistory() const {
    return m_tabs->GetHistory();
}

void Notebook::OnNavigationKey(wxNavigationKeyEvent& event) {
    if (!event.IsWindowChange()) {
        // Plain Tab travel is passed to the parent with this notebook as the current focus, so it
        // continues from here to the notebook's siblings.
        event.SetCurrentFocus(this);
        if (GetParent() != nullptr) {
            GetParent()->GetEventHandler()->ProcessEvent(event);
        }
        return;
    }
    // While the switcher is open, further Ctrl+Tab presses that arrive here step through it
    // instead of opening a second one.
    if (m_navDialog != nullptr) {
        m_navDialog->OnNavigationKey(event);
        return;
    }
    if (GetPageCount() == 0) {
        return;
    }
    CustomTab* chosen = nullptr;
    {
        // The inner block destroys the switcher before the selection changes, and m_navDialog is
        // cleared before that.
        NotebookNavDialog dialog(this);
        m_navDialog = &dialog;
        if (dialog.ShowModal() == wxID_OK) {
            chosen = dialog.GetChosenTab();
        }
        m_navDialog = nullptr;
    }
    // The tab may have gone while the switcher was open.
    const int index = m_tabs->TabToIndex(chosen);
    // A negative index also covers a cancelled switcher; chosen is not dereferenced until the
    // strip has found it.
    if (index < 0) {
        return;
    }
    SetSelection(index, true);
    // Needed when the chosen tab was already selected: SetSelection then returns before it sets
    // any focus.
    if (chosen->GetPage() != nullptr) {
        chosen->GetPage()->SetFocus();
    }
}

void Notebook::OnCharHook(wxKeyEvent& event) {
    if (event.GetKeyCode() != WXK_TAB || !event.ControlDown() || event.AltDown()) {
        event.Skip();
        return;
    }
    wxNavigationKeyEvent navigation;
    // Shift reverses the direction: Ctrl+Tab goes forward, Ctrl+Shift+Tab back.
    navigation.SetDirection(!event.ShiftDown());
    navigation.SetWindowChange(true);
    navigation.SetFromTab(true);
    navigation.SetEventObject(this);
    // The key event is not skipped, so the focused control does not get this Tab as well.
    OnNavigationKey(navigation);
}
