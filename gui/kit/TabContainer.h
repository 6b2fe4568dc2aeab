#pragma once

// The tab strip of a Notebook (its parent): the CustomTab windows in a box sizer,
// in tab order (a tab's index is its position there), the selection, the history
// of selected tabs (most recent first, each at most once) and the tab being
// dragged. It sends the notebook's page events through the notebook's handler.
// Tabs that do not fit are hidden from the start of the strip so that the
// selected one stays in view. GUI thread only.

#include <wx/dynarray.h>
#include <wx/panel.h>
#include <wx/sizer.h>

class CustomTab;
class Notebook;

class wxTabContainer : public wxPanel {
public:
    // orientation: wxLEFT, wxRIGHT, wxTOP or wxBOTTOM; style: the notebook's flags.
    wxTabContainer(wxWindow* parent, wxWindowID id, int orientation, long style);

    // Appends a tab (the first one is always selected). A selected tab becomes the
    // selection and NotebookPageChanged is sent with its index and the old one.
    void AddTab(CustomTab* tab);
    // Selects tab and shows its page; with notify, NotebookPageChanging (vetoable)
    // comes first and NotebookPageChanged after, even when tab is already selected.
    void SetSelection(CustomTab* tab, bool notify);
    // Removes tab, selects the most recently selected remaining tab, and destroys the
    // tab and (with deletePage) its page. With notify, NotebookPageClosing
    // (vetoable) and NotebookPageClosed bracket it.
    void DeletePage(CustomTab* tab, bool deletePage, bool notify);
    // Hides tabs from the start of the strip until tab is fully inside it.
    void EnsureVisible(CustomTab* tab);
    // Shows hidden tabs before the first shown one again as long as they and the
    // last shown tab fit; run on every resize.
    void ResizeTabs();
    // tab is shown and starts inside the strip (fully: also ends inside it, when it
    // is narrower than the strip). Horizontal extents in every orientation.
    bool IsTabVisible(CustomTab* tab, bool fully) const;
    // Moves the dragged tab to target's place: before it when dragged from behind
    // it, after it otherwise. History, selection and events are left alone.
    void MoveDraggedTab(CustomTab* target);

    // The selected tab, or null.
    CustomTab* GetSelection() const;
    // The tab at index, or null.
    CustomTab* GetTabAt(size_t index) const;
    // The index of tab, -1 for null or a tab not in the strip.
    int TabToIndex(const CustomTab* tab) const;
    size_t GetTabsCount() const;
    void SetDraggedTab(CustomTab* tab) { m_draggedTab = tab; }
    CustomTab* GetDraggedTab() const { return m_draggedTab; }
    const wxArrayPtrVoid& GetHistory() const { return m_history; }
    int GetOrientation() const { return m_orientation; }

    // Event handlers. OnDeleteTab handles the TabCloseRequest a tab queues (each tab
    // binds it for its own id and unbinds it when destroyed).
    virtual void OnPaint(wxPaintEvent& event);
    virtual void OnEraseBackground(wxEraseEvent& event);
    virtual void OnSize(wxSizeEvent& event);
    virtual void OnDeleteTab(wxCommandEvent& event);
    virtual void OnLeftDClick(wxMouseEvent& event);

private:
    Notebook* GetNotebook() const;
    // Sends a page event through the notebook's handler; false when vetoed.
    bool SendPageEvent(wxEventType type, int id, int selection, int oldSelection);
    int TabFlags() const;

    int m_orientation;
    long m_style;
    wxBoxSizer* m_tabsSizer;
    CustomTab* m_draggedTab = nullptr;
    wxArrayPtrVoid m_history;
};
