#pragma once

// The dialogs around one graph: the editor (a "General" page with title, interval
// and duration, a "Statistics" page with the plotted statistics) that writes the
// caller's GraphSetting only on OK, and the information dialog that describes the
// shown graph's model every second. Statistics are added through the statistic
// picker of the dialog seam. GUI thread only.

#include <wx/dialog.h>
#include <wx/panel.h>
#include <wx/propdlg.h>
#include <wx/timer.h>

#include "gui/kit/ListCtrlEx.h"
#include "gui/overview/GraphRules.h"

class IRegisterMgr;
class MyPlotModel;
class wxChoice;
class wxSpinCtrl;
class wxStaticText;
class wxTextCtrl;

// The statistics of a graph: one row per statistic, its full name, red when the
// registry does not know it. Works on its own copy of the list.
class StatListCtrl : public ListCtrlEx {
public:
    // registry: not owned; may be null (every row then shows as not enabled).
    StatListCtrl(wxWindow* parent, IRegisterMgr* registry, wxWindowID id = wxID_ANY);

    void SetStatistics(const std::vector<PersistentID>& statistics);
    const std::vector<PersistentID>& GetStatistics() const { return m_list.Items(); }
    const StatisticList& GetList() const { return m_list; }

    // Opens the statistic picker and adds its choice (or selects it when listed).
    void AddStatistic();
    // Adds statistic as a pick would.
    void AddPicked(const PersistentID& statistic);
    void DeleteSelected();
    void MoveSelected(bool down);
    // Selects the row (-1: none) in the list and on screen.
    void SelectRow(int row);

    // The row's full name, or the not-enabled notice.
    wxString RowText(long row) const;
    // Whether the registry converts the row's statistic.
    bool IsRowKnown(long row) const;
    wxItemAttr* OnGetItemAttr(long item) const override;

protected:
    wxString OnGetItemText(long item, long column) const override;

private:
    // Widens the list (and its shown dialog) to its longest name.
    void FitNames();
    void Refill();
    void OnSelected(wxListEvent& event);
    void OnDeselected(wxListEvent& event);

    IRegisterMgr* m_registry;
    StatisticList m_list;
};

// The "General" page: title, interval and duration of the graph.
class GraphGeneralPnl : public wxPanel {
public:
    GraphGeneralPnl(wxWindow* parent, GraphSetting& graph, wxWindowID id = wxID_ANY);

    // The title's check, then the sample count of the values as they stand.
    bool Validate() override;
    bool TransferDataToWindow() override;
    bool TransferDataFromWindow() override;

    wxTextCtrl* GetTitleCtrl() const { return m_title; }
    wxSpinCtrl* GetIntervalCtrl() const { return m_interval; }
    wxSpinCtrl* GetDurationCtrl() const { return m_duration; }
    wxChoice* GetUnitChoice() const { return m_unit; }

private:
    GraphSetting& m_graph;
    wxString m_titleText;  // the title box's working copy
    wxTextCtrl* m_title = nullptr;
    wxSpinCtrl* m_interval = nullptr;
    wxSpinCtrl* m_duration = nullptr;
    wxChoice* m_unit = nullptr;
};

// The "Statistics" page: the list and its Add, Delete, Up and Down buttons.
class GraphStatisticPnl : public wxPanel {
public:
    enum { ID_ADD = 5118, ID_DELETE = 5038, ID_UP = 5120, ID_DOWN = 5121 };

    GraphStatisticPnl(wxWindow* parent, IRegisterMgr* registry, GraphSetting& graph, wxWindowID id = wxID_ANY);

    // At least one statistic.
    bool Validate() override;
    bool TransferDataToWindow() override;
    bool TransferDataFromWindow() override;

    StatListCtrl* GetList() const { return m_list; }

private:
    void OnButton(wxCommandEvent& event);
    void OnUpdateButton(wxUpdateUIEvent& event);

    GraphSetting& m_graph;
    StatListCtrl* m_list = nullptr;
};

class GraphEditDlg : public wxPropertySheetDialog {
public:
    // graph: the caller's, written only on OK; registry: not owned, may be null.
    GraphEditDlg(wxWindow* parent, const wxString& title, IRegisterMgr* registry, GraphSetting& graph);

    GraphGeneralPnl* GetGeneralPage() const { return m_general; }
    GraphStatisticPnl* GetStatisticPage() const { return m_statistics; }

private:
    void OnOK(wxCommandEvent& event);

    GraphGeneralPnl* m_general = nullptr;
    GraphStatisticPnl* m_statistics = nullptr;
};

// The statistic count, start time, duration and sample interval of a shown graph,
// read again every second while the dialog is open.
class GraphInfoDlg : public wxDialog {
public:
    enum { ID_COUNT = 6000, ID_START = 6001, ID_DURATION = 6002, ID_INTERVAL = 6003 };

    // model: not owned, outlives the dialog; not null.
    GraphInfoDlg(wxWindow* parent, const wxString& title, MyPlotModel* model);

    void UpdateInfo();
    wxString GetValueText(int id) const;

private:
    MyPlotModel* m_model;
    wxStaticText* m_values[4] = {};
    wxTimer m_timer;
};

// "%d second" with an "s" for intervals above 1 (not translated).
wxString FormatSampleInterval(int interval);
