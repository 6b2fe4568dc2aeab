#pragma once

// Stands in for a view that is not built yet: it registers with its page context
// like the real view, answers UpdateEvents (counting refreshes and resets and
// keeping the last event) and shows its title with what it has received. A
// placeholder may hold inner views selected from a list, and is then a level of
// the page's navigation, so paths such as "MAC Hosts", "Physical", "Layered View"
// reach it as they will reach the real view. GUI thread only.

#include <wx/panel.h>

#include <memory>
#include <vector>

#include "gui/base/Navigatable.h"

class PageContext;
class UpdateEvent;
class wxListBox;
class wxSimplebook;
class wxStaticText;

class PlaceholderView : public wxPanel, public Navigatable {
public:
    // page: registered with at once; not owned. navParent: the navigation level
    // above when this view takes part in navigation, else null.
    PlaceholderView(wxWindow* parent, PageContext* page, const wxString& title,
                    Navigatable* navParent = nullptr);
    ~PlaceholderView() override;

    // The layered view's stand-in: "Physical" (with "MAC Hosts"), "Net/Transport"
    // (with "IP Hosts") and "Application", under navParent.
    static PlaceholderView* MakeLayeredView(wxWindow* parent, PageContext* page, Navigatable* navParent);

    // Adds an inner view named title (translated by the caller), selectable from
    // this view's list; the first one added is shown. Returns it.
    PlaceholderView* AddView(const wxString& title);
    // The inner view of index, null when none.
    PlaceholderView* GetView(int index) const;

    wxString GetTitle() const { return m_title; }
    // Reason-0 and reason-1 events received.
    int GetRefreshCount() const { return m_refreshes; }
    int GetResetCount() const { return m_resets; }
    // A copy of the last event received; null before the first.
    const UpdateEvent* GetLastEvent() const { return m_last.get(); }

    // The inner view shown; -1 without inner views.
    int GetCurrentIndex() override;
    void SelectIndex(int index, bool notify) override;
    int FindIndex(const wxString& name) override;

private:
    void OnUpdate(UpdateEvent& event);
    void OnListSelected(wxCommandEvent& event);
    void ShowState();

    PageContext* m_page;
    wxString m_title;
    wxStaticText* m_state;
    wxListBox* m_list = nullptr;     // inner view names, made with the first inner view
    wxSimplebook* m_book = nullptr;  // inner views
    std::vector<PlaceholderView*> m_views;
    int m_refreshes = 0;
    int m_resets = 0;
    std::unique_ptr<UpdateEvent> m_last;
};
