#pragma once

// The graph manager: the window that lists the user's graphs (enabled, name,
// interval, duration) and adds, edits, duplicates, deletes, imports, exports,
// enables and disables them, every change handed to the graph configuration at
// once; and the graph picker of the graph component, over the same list model.
// Graphs are added and edited against the monitor engine's statistics registry:
// without a running monitor both are disabled and the window says why. One
// manager at a time, found by its title. GUI thread only.

#include <wx/dialog.h>
#include "gui/base/ManagerFrame.h"

#include "gui/kit/DataViewListModelEx.h"
#include "gui/overview/GraphRules.h"

class DataViewCtrlEx;
class EditToolBar;
class IRegisterMgr;
class MessagePanel;
class PageContext;
class wxAuiManager;
class wxDataViewEvent;
class wxStaticText;

// The configured graph list; null without a configuration.
IGraphConfig* ConfiguredGraphs();

// The rows of a graph list: copies of the configured graphs (GraphRows), four
// columns, the first a check box that writes the graph's enable flag at once.
class GraphDataModel : public DataViewListModelEx {
public:
    GraphDataModel(DataViewCtrlEx* owner, bool enabledOnly);

    // Copies the rows again from the configuration, keeping search and sort.
    void Refresh();
    // Refreshes when the text differs from the stored one (exact comparison).
    void SetSearchText(const wxString& text);
    wxString GetSearchText() const { return wxString(m_rows.GetSearchText()); }
    const std::vector<GraphSetting>& Rows() const { return m_rows.Rows(); }

    unsigned int GetColumnCount() const override { return 4; }
    void GetValueByRow(wxVariant& value, unsigned int row, unsigned int column) const override;
    // Column 0 only: writes the row's enable flag to the configuration; a refusal
    // restores the row, shows the configuration's error and fails.
    bool SetValueByRow(const wxVariant& value, unsigned int row, unsigned int column) override;
    bool Sort(int modelColumn, bool descending) override;

private:
    GraphRows m_rows;
};

class GraphFrame : public ManagerFrame {
public:
    // The title every manager carries (translated).
    static wxString Title();

    GraphFrame(wxWindow* parent, const wxString& title);

    // The configuration-changed notice (warning 17).
    void ShowChangedNotice();
    // The editor titled "Statistic options" on graph until the configuration adds it
    // or the user cancels; true when added.
    bool RunAddDialog(GraphSetting& graph);
    // The editor on a copy of the first selected graph until the configuration takes
    // it or the user cancels; true when changed.
    bool EditSelected();

    DataViewCtrlEx* GetList() const { return m_list; }
    GraphDataModel* GetModel() const { return m_model; }
    EditToolBar* GetEditToolBar() const { return m_toolBar; }
    MessagePanel* GetNotice() const { return m_notice; }
    // The monitor engine's registry, taken at construction; null without a monitor.
    IRegisterMgr* GetRegistry() const { return m_registry; }
    wxStaticText* GetMonitorNote() const { return m_monitorNote; }

private:
    friend class ManagerFrame;  // BindListCommands binds the handlers below
    void CreateList(wxWindow* parent);
    void OnAdd(wxCommandEvent& event);
    void OnEdit(wxCommandEvent& event);
    void OnDuplicate(wxCommandEvent& event);
    void OnDelete(wxCommandEvent& event);
    void OnImport(wxCommandEvent& event);
    void OnExport(wxCommandEvent& event);
    void OnEnableAll(wxCommandEvent& event);
    void OnSearch(wxCommandEvent& event);
    void OnHelp(wxCommandEvent& event);
    void OnUpdateTools(wxUpdateUIEvent& event);
    void OnActivated(wxDataViewEvent& event);
    void OnValueChanged(wxDataViewEvent& event);
    void ShowLastError(const wxString& caption);

    IRegisterMgr* m_registry = nullptr;
    wxAuiManager* m_auiManager = nullptr;  // the frame's own
    EditToolBar* m_toolBar = nullptr;
    DataViewCtrlEx* m_list = nullptr;
    GraphDataModel* m_model = nullptr;  // owned by the list
    MessagePanel* m_notice = nullptr;
    wxStaticText* m_monitorNote = nullptr;
};

// Opens the manager over parent, or raises (and restores) the one open over it; a
// manager open over another parent is closed first.
GraphFrame* ShowGraphFrame(wxWindow* parent);

// The modal choice of one enabled graph.
class GraphPickerDlg : public wxDialog {
public:
    GraphPickerDlg(wxWindow* parent, const wxString& title, PageContext* page);

    // The name of the first selected graph; empty when none is selected.
    wxString GetSelectedGraph() const;
    DataViewCtrlEx* GetList() const { return m_list; }
    GraphDataModel* GetModel() const { return m_model; }

private:
    DataViewCtrlEx* m_list = nullptr;
    GraphDataModel* m_model = nullptr;
};
