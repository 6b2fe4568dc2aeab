#pragma once

// A vertical navigation pane: a TitleBar with the selected category's name on
// top, the selected category's page below it, and one TabTitle button per
// category stacked at the bottom. Exactly one page is shown; choosing a button
// shows its page and sends CategorySelected (a command event with the control's
// id, the control as object and the new index as integer). Buttons and pages are
// child windows of the control. GUI thread only.

#include <wx/bitmap.h>
#include <wx/panel.h>

#include <utility>
#include <vector>

class TabTitle;
class TitleBar;

wxDECLARE_EVENT(CategorySelected, wxCommandEvent);

class CategoryCtrl : public wxPanel {
public:
    CategoryCtrl(wxWindow* parent, wxWindowID id = wxID_ANY, const wxPoint& pos = wxDefaultPosition,
                 const wxSize& size = wxDefaultSize, long style = wxBORDER_NONE);

    // Adds a category; page is reparented to the control. The first category is
    // selected and shown without an event; with select a later one is selected with
    // notification. Always true.
    bool AddCategory(wxWindow* page, const wxString& title, const wxBitmap& bitmap = wxNullBitmap,
                     bool select = false);
    // Selects the category of index and returns the index selected before; an index
    // out of range or the current one changes and sends nothing.
    int SetSelection(int index, bool notify = true);
    int GetSelection() const { return m_selection; }
    // The index of the first category whose title equals title exactly, or -1.
    int FindCategory(const wxString& title) const;

    TitleBar* GetTitleBar() const { return m_titleBar; }
    // The button and the page of index (no check: index must be valid).
    TabTitle* GetButton(int index) const { return m_categories[index].first; }
    wxWindow* GetCategoryPage(int index) const { return m_categories[index].second; }
    int GetCategoryCount() const { return static_cast<int>(m_categories.size()); }

private:
    void OnTitleClicked(wxCommandEvent& event);

    std::vector<std::pair<TabTitle*, wxWindow*>> m_categories;
    int m_selection = 0;
    TitleBar* m_titleBar = nullptr;
};
