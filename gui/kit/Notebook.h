#pragma once

// The program's own page container: a panel showing one page window at a time
// beside a strip of owner-drawn tabs (wxTabContainer, one CustomTab per page).
// Pages are reparented to the notebook when added and destroyed when their page is
// deleted; the notebook owns the strip. Selection changes and deletions send the
// NotebookEvents of NotebookEvent.h; Ctrl+Tab opens the page switcher
// (NotebookNavDialog), most recently selected pages first. GUI thread only.

#include <wx/bitmap.h>
#include <wx/dynarray.h>
#include <wx/panel.h>

#include "gui/kit/NotebookStyle.h"

class wxTabContainer;
class NotebookNavDialog;

class Notebook : public wxPanel {
public:
    // style: the NB_* flags of NotebookStyle.h, copied into the strip and every tab.
    Notebook(wxWindow* parent, wxWindowID id, const wxPoint& pos = wxDefaultPosition,
             const wxSize& size = wxDefaultSize, long style = NB_TABS_TOP);

    // Adds a tab for page at the end of the strip. The first page is selected
    // whatever select says; a selected page is shown and NotebookPageChanged sent
    // (no NotebookPageChanging). A null page is ignored.
    void AddPage(wxWindow* page, const wxString& text, const wxBitmap& bitmap = wxNullBitmap,
                 bool select = false);
    // Selects and shows the page of index; nothing for an index out of range or
    // the selected page. With notify, NotebookPageChanging (vetoable) and
    // NotebookPageChanged are sent.
    void SetSelection(int index, bool notify = true);
    // The selected page's index, -1 when there is none.
    int GetSelection() const;
    // The page window of index, null when out of range.
    wxWindow* GetPage(int index) const;
    int GetPageCount() const;
    // Deletes the page of index and destroys its window; the most recently selected
    // remaining page is selected (with notification). With notify,
    // NotebookPageClosing (vetoable) comes first and NotebookPageClosed last.
    void DeletePage(int index, bool notify = true);
    // The tab text of index, empty when out of range.
    wxString GetPageText(int index) const;
    // The tabs (CustomTab*), most recently selected first.
    const wxArrayPtrVoid& GetHistory() const;

    long GetNotebookStyle() const { return m_style; }
    wxTabContainer* GetTabContainer() const { return m_tabs; }
    // The switcher while it is open, else null.
    NotebookNavDialog* GetNavDialog() const { return m_navDialog; }

    // Puts page in the page area in place of the page shown now (the strip calls it
    // when it selects a tab); nothing when page is already shown.
    void ShowPage(wxWindow* page);
    // Where a page goes in the notebook's sizer: after the strip when the tabs are
    // on the left or on top, before it otherwise.
    int PagePosition() const;

    // Ctrl+Tab and Ctrl+Shift+Tab (window changes) open the switcher, or step it
    // while it is open; other navigation keys go to the parent.
    virtual void OnNavigationKey(wxNavigationKeyEvent& event);

private:
    // GTK may take Ctrl+Tab before a navigation key is made of it: catch it here.
    void OnCharHook(wxKeyEvent& event);
    wxWindow* ShownPage() const;

    wxTabContainer* m_tabs;
    long m_style;
    NotebookNavDialog* m_navDialog = nullptr;
};
