/*
 * Stacks a title bar, one page and the tab buttons in a vertical sizer. The first AddCategory
 * builds that sizer around its page; later pages become hidden children outside it until
 * SetSelection swaps them in. A button click arrives as TabTitleClicked, is matched to its index
 * and takes the same path as a selection made by code.
 */
#include "gui/kit/CategoryCtrl.h"

#include <wx/sizer.h>

#include "gui/kit/TabTitle.h"
#include "gui/kit/TitleBar.h"

wxDEFINE_EVENT(CategorySelected, wxCommandEvent);

CategoryCtrl::CategoryCtrl(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size, long style)
    : wxPanel(parent, id, pos, size, style) {
    Bind(TabTitleClicked, &CategoryCtrl::OnTitleClicked, this);
}

bool CategoryCtrl::AddCategory(wxWindow* page, const wxString& title, const wxBitmap& bitmap, bool select) {
    page->Reparent(this);
    page->Hide();
    if (GetSizer() == nullptr) {
        auto* sizer = new wxBoxSizer(wxVERTICAL);
        SetSizer(sizer);
        m_titleBar = new TitleBar(this, title, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxBORDER_NONE);
        m_titleBar->SetMinSize(wxSize(-1, 26));
        m_titleBar->SetGradientColours(wxColour(193, 211, 226), wxColour(147, 179, 217));
        m_titleBar->SetGradientDirection(wxDOWN);
        m_titleBar->SetTextColour(wxColour(52, 67, 86));
        sizer->Add(m_titleBar, 0, wxEXPAND);
        page->Show();
        sizer->Add(page, 1, wxEXPAND);
    }
    auto* button = new TabTitle(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxBORDER_NONE);
    button->SetTitle(title);
    button->SetBitmap(bitmap);
    if (m_categories.empty()) {
        button->SetSelected(true);
    }
    GetSizer()->Add(button, 0, wxEXPAND);
    m_categories.emplace_back(button, page);
    // For the first category this changes nothing: index 0 already equals m_selection, so
    // SetSelection returns early and sends no event.
    if (select) {
        SetSelection(GetCategoryCount() - 1, true);
    }
    Layout();
    return true;
}

int CategoryCtrl::SetSelection(int index, bool notify) {
    const int old = m_selection;
    if (index == old || index < 0 || index >= GetCategoryCount()) {
        return old;
    }
    TabTitle* button = m_categories[index].first;
    wxWindow* page = m_categories[index].second;
    // The old index is valid here: m_selection starts at 0 and takes only checked indexes, and an
    // index that passed the test above proves that a category exists.
    wxWindow* oldPage = m_categories[old].second;
    m_titleBar->SetTitle(button->GetTitle());
    m_titleBar->Refresh(false);
    m_categories[old].first->SetSelected(false);
    button->SetSelected(true);
    oldPage->Hide();
    page->Show();
    // The new page takes over the old one's sizer item, and with it the stretch and the place
    // between title bar and buttons.
    GetSizer()->Replace(oldPage, page, false);
    // Stored before the event goes out, so a handler that calls GetSelection() gets the new index.
    m_selection = index;
    if (notify) {
        wxCommandEvent selected(CategorySelected, GetId());
        selected.SetEventObject(this);
        selected.SetInt(index);
        GetEventHandler()->ProcessEvent(selected);
    }
    Layout();
    return old;
}

int CategoryCtrl::FindCategory(const wxString& title) const {
    for (size_t i = 0; i < m_categories.size(); ++i) {
        if (m_categories[i].first->GetTitle() == title) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

void CategoryCtrl::OnTitleClicked(wxCommandEvent& event) {
    for (size_t i = 0; i < m_categories.size(); ++i) {
        if (static_cast<wxObject*>(m_categories[i].first) == event.GetEventObject()) {
            SetSelection(static_cast<int>(i), true);
            return;
        }
    }
}
