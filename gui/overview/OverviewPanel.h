#pragma once

// The "Overview" page of the monitor page and of every trace-file page: a title bar
// with Add and Reset, then rows of framed dashboard components laid out as the
// page kind's stored arrangement (IComponentConfig), saved back when the page
// closes if anything changed. GUI thread only.

#include <wx/panel.h>
#include <wx/scrolwin.h>
#include <wx/timer.h>

#include <map>
#include <vector>

#include "gui/overview/OverviewLayout.h"

class ovComponent;
class PageContext;
class UpdateEvent;
class wxBoxSizer;

// Sent by a CollapseBar (its id, the bar as object) when its component is to be
// hidden or shown again; travels up to the frame and the page.
wxDECLARE_EVENT(EVT_COMPONENT_COLLAPSE, wxCommandEvent);
wxDECLARE_EVENT(EVT_COMPONENT_EXPAND, wxCommandEvent);

// Command ids of the overview page (the toolkit's stock ids).
enum OverviewCommand {
    ID_OVERVIEW_ADD = wxID_ADD,
    ID_OVERVIEW_RESET = wxID_RESET,
    ID_OVERVIEW_DELETE = wxID_DELETE,
    ID_OVERVIEW_MINIMIZE = wxID_ICONIZE_FRAME,
    ID_OVERVIEW_RESTORE = wxID_RESTORE_FRAME,
};

// The bar over a component: its name, and a double-click that collapses or
// expands it; a right click opens the frame's menu.
class CollapseBar : public wxWindow {
public:
    CollapseBar(wxWindow* parent, const wxString& title, wxWindowID id = wxID_ANY);

    void SetTitle(const wxString& title);
    const wxString& GetTitle() const { return m_title; }
    bool IsCollapsed() const { return m_collapsed; }
    void SetCollapsed(bool collapsed);
    // EVT_COMPONENT_COLLAPSE while collapsed, else EVT_COMPONENT_EXPAND.
    void SendToggleEvent();

protected:
    wxSize DoGetBestSize() const override;

private:
    void OnPaint(wxPaintEvent& event);
    void OnEraseBackground(wxEraseEvent&) {}
    void OnLeftDClick(wxMouseEvent& event);

    wxString m_title;
    bool m_collapsed = false;

    wxDECLARE_EVENT_TABLE();
};

// The frame of one component: a CollapseBar over the component's window.
class CollapsePanel : public wxPanel {
public:
    // Frames component, whose window it takes over (reparents).
    CollapsePanel(wxWindow* parent, ovComponent* component);

    ovComponent* GetComponent() const { return m_component; }
    CollapseBar* GetBar() const { return m_bar; }
    // The frame menu's Minimize (true) or Restore (false).
    void SetMinimized(bool minimized);

private:
    void OnCollapse(wxCommandEvent& event);
    void OnExpand(wxCommandEvent& event);
    void OnContextMenu(wxContextMenuEvent& event);
    void OnMenu(wxCommandEvent& event);
    void OnComponentChanged(wxCommandEvent& event);

    CollapseBar* m_bar;
    wxWindow* m_window;
    ovComponent* m_component;
};

class OverviewPanel : public wxScrolledWindow {
public:
    // Loads the stored arrangement of page's kind and registers with the page.
    OverviewPanel(wxWindow* parent, PageContext* page, wxWindowID id = wxID_ANY);
    // Saves the arrangement when it or a component changed.
    ~OverviewPanel() override;

    static wxString GetTitleText(int pageType);

    // The frames row by row, left to right.
    std::vector<std::vector<CollapsePanel*>> GetFrames() const;
    std::vector<int> GetRowSizes() const;
    size_t GetComponentCount() const { return m_components.size(); }
    bool IsModified() const { return m_modified; }

    // Adds a new component of type at row, column (row equal to the row count: a
    // new row; column equal to the row's size: last). False, and nothing changed,
    // when the page is full or the component could not be made.
    bool AddComponent(ComponentType type, size_t row, size_t column);
    // Removes the component's frame (destroyed when idle).
    void DeleteComponent(CollapsePanel* frame);
    // Replaces the layout with the page kind's default.
    void ResetLayout();
    // The arrangement as it would be saved; the caller owns the matrix. Carried
    // components are cloned into it.
    ComponentMatrix CollectMatrix(bool* componentModified = nullptr) const;

protected:
    void SendToComponents(UpdateEvent& event);
    PageContext* m_page;

private:
    void CreateTitleBar();
    void LoadRows(const ComponentMatrix& matrix);
    void AddRow(const std::vector<ComponentData*>& row);
    void RemoveAllRows();
    void RemovePanel(CollapsePanel* frame);
    // Hides a removed row window and destroys it at idle time.
    void Retire(wxWindow* window);
    void FitRows();
    void Relayout();
    // Every row sizer, and those holding at least one frame (the rows the user
    // sees and the add dialog counts).
    std::vector<wxBoxSizer*> AllRows() const;
    std::vector<wxBoxSizer*> ShownRows() const;

    void OnUpdate(UpdateEvent& event);
    void OnSize(wxSizeEvent& event);
    void OnComponentToggled(wxCommandEvent& event);
    void OnAddComponent(wxCommandEvent& event);
    void OnReset(wxCommandEvent& event);
    void OnDeleteComponent(wxCommandEvent& event);

    std::vector<wxWindow*> m_components;
    bool m_modified = false;
    // Components carried through each row sizer (see OverviewLayout.h); owned.
    std::map<wxSizer*, std::vector<CarriedComponent>> m_carried;
    static constexpr size_t kFirstRow = 1;

    wxDECLARE_EVENT_TABLE();
};

// The monitor page's overview: driven by the program's one-second timer whether
// or not it is on screen; of the page's own updates only resets reach it.
class MonitorOverviewPnl : public OverviewPanel {
public:
    MonitorOverviewPnl(wxWindow* parent, PageContext* page, wxWindowID id = wxID_ANY);

private:
    void OnMonitorUpdate(UpdateEvent& event);
    void OnTimer(wxTimerEvent& event);
};
