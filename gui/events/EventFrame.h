#pragma once

// The modeless "Event Manager" window: a notebook with the statistic, packet and
// advanced event lists, one toolbar acting on the current list (add, edit,
// duplicate, delete, import, export, enable or disable all, search) and a notice
// that changes take effect at the next start or trace file. At most one exists
// (Show reuses it); closing destroys it. GUI thread.

#include "gui/base/ManagerFrame.h"

class AdvEventListModel;
class DataViewCtrlEx;
class EditToolBar;
class EventListModel;
class MessagePanel;
class PktEventListModel;
class StatEventListModel;
class wxAuiManager;
class wxAuiNotebook;
class wxStaticText;

class EventFrame : public ManagerFrame {
public:
    enum Id {
        ID_NOTEBOOK = 6000,
        ID_ADD_STATISTIC = 6001,
        ID_ADD_PACKET = 6002,
        ID_PACKET_LIST = 6003,
        ID_STATISTIC_LIST = 6004,
        ID_ADVANCED_LIST = 6005,
    };
    enum Page { PAGE_STATISTIC, PAGE_PACKET, PAGE_ADVANCED };

    EventFrame(wxWindow* parent, const wxString& title);

    // Raises the open event manager, or opens one over parent; returns it.
    static EventFrame* Show(wxWindow* parent);

    // The model of the current page; null when the page has none.
    EventListModel* GetCurrentModel() const;
    EventListModel* GetModel(Page page) const;
    PktEventListModel* GetPacketModel() const { return m_packetModel; }
    StatEventListModel* GetStatisticModel() const { return m_statisticModel; }
    AdvEventListModel* GetAdvancedModel() const { return m_advancedModel; }
    // Shown on the advanced page while there is no engine to list the events of.
    wxStaticText* GetNoEngineNotice() const { return m_noEngine; }
    DataViewCtrlEx* GetList(Page page) const { return m_lists[page]; }
    wxAuiNotebook* GetNotebook() const { return m_notebook; }
    EditToolBar* GetEditToolBar() const { return m_toolbar; }
    MessagePanel* GetMessagePanel() const { return m_message; }

    // The import and export commands once their file is chosen. Import asks before
    // overwriting events of the same name; each tells the user of a failure. An
    // export path without an extension gets the format's one.
    void ImportFrom(const wxString& path);
    void ExportTo(const wxString& path, bool selectedOnly);
    // The Add menu's command: a new event of the statistic or packet page.
    void AddEvent(int id);

private:
    DataViewCtrlEx* AddPage(Page page, const wxString& title, const char* icon, int id);
    // Reads the advanced events again (monitoring may have started or restarted
    // since) and shows the notice while there is no engine.
    void RefreshAdvancedPage();
    void OnCommand(wxCommandEvent& event);
    void OnAddMenu();
    void OnSearch(wxCommandEvent& event);
    void OnUpdateUI(wxUpdateUIEvent& event);
    void OnConfigChanged(wxCommandEvent& event);
    void Import() override;
    void Export(bool selectedOnly) override;

    wxAuiManager* m_manager = nullptr;  // the frame's own
    EditToolBar* m_toolbar = nullptr;
    wxAuiNotebook* m_notebook = nullptr;
    MessagePanel* m_message = nullptr;
    DataViewCtrlEx* m_lists[3] = {};
    EventListModel* m_models[3] = {};
    PktEventListModel* m_packetModel = nullptr;
    StatEventListModel* m_statisticModel = nullptr;
    AdvEventListModel* m_advancedModel = nullptr;
    wxStaticText* m_noEngine = nullptr;
};
