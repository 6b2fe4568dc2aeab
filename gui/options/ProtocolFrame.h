#pragma once

// The application protocol manager: the built-in and the user's applications of
// IProtoConfig in one grid (built-in rows bold blue), with a toolbar to add, edit,
// delete, enable or disable all, move, search and reset the built-in ones. Every
// command writes straight into the configuration; engines read it when they are
// built, so each change shows a notice that it takes effect at the next start.
// One window at a time. GUI thread only.

#include "gui/base/ManagerFrame.h"

#include <functional>

#include "gui/base/CommandIds.h"
#include "gui/kit/DataViewListModelEx.h"
#include "gui/options/AppModuleRows.h"

class DataViewCtrlEx;
class EditToolBar;
class IProtoConfig;
class MessagePanel;
class wxAuiManager;
class wxDataViewEvent;

// The configured protocol table; null without a configuration.
IProtoConfig* ConfiguredProtoConfig();

class AppModuleModel : public DataViewListModelEx {
public:
    enum Column { COL_ENABLED = 0, COL_NAME = 1, COL_RECOGNITION = 2, COL_MAX_FLOWS = 3, COL_DESCRIPTION = 4 };

    explicit AppModuleModel(DataViewCtrlEx* owner);

    // Copies both lists from the configuration again and resets the view.
    void Refresh();
    // Reloads when the text differs from the stored one.
    void SetSearchText(const wxString& text);
    const AppModuleRows& Rows() const { return m_rows; }
    // The record shown at row and whether it is built-in; null outside the rows.
    const ApplicationConfig* GetEntry(int row, bool* buildin) const { return m_rows.Entry(row, buildin); }

    unsigned int GetColumnCount() const override { return 5; }
    void GetValueByRow(wxVariant& value, unsigned int row, unsigned int column) const override;
    // Only the enabled box; "Others" stays enabled.
    bool SetValueByRow(const wxVariant& value, unsigned int row, unsigned int column) override;
    bool GetAttrByRow(unsigned int row, unsigned int column, wxDataViewItemAttr& attr) const override;

private:
    AppModuleRows m_rows;
};

static_assert(CommandIdInRange(IdOwner::Names, CommandIdBase(IdOwner::Names) + 101), "protocol ids leave their range");

class ProtocolFrame : public ManagerFrame {
public:
    // The title every window of the kind carries (translated).
    static wxString Title();
    // Keeps one window: an open one with the same parent is raised (restored when
    // iconised), one with another parent is replaced.
    static ProtocolFrame* Show(wxWindow* parent);

    ProtocolFrame(wxWindow* parent, const wxString& title);

    // The list and the reset tool; above the ids the name table window may take.
    enum { ID_LIST = CommandIdBase(IdOwner::Names) + 100, ID_RESET };

    DataViewCtrlEx* GetList() const { return m_list; }
    AppModuleModel* GetModel() const { return m_model; }
    EditToolBar* GetEditToolBar() const { return m_toolBar; }
    MessagePanel* GetNotice() const { return m_notice; }
    // The first selected row, -1 without a selection.
    int SelectedRow() const;
    void SelectRow(int row);

private:
    friend class ManagerFrame;  // BindListCommands binds the handlers below
    void OnAdd(wxCommandEvent& event);
    void OnEdit(wxCommandEvent& event);
    void OnDelete(wxCommandEvent& event);
    void OnEnableAll(wxCommandEvent& event);
    void OnMove(wxCommandEvent& event);
    void OnReset(wxCommandEvent& event);
    void OnHelp(wxCommandEvent& event);
    void OnSearch(wxCommandEvent& event);
    void OnUpdateTool(wxUpdateUIEvent& event);
    void OnValueChanged(wxDataViewEvent& event);
    void OnActivated(wxDataViewEvent& event);
    // Opens the editor on app until the user cancels or store accepts the record;
    // true when it was stored.
    bool EditUntilStored(const wxString& title, ApplicationConfig& app, bool buildin,
                         const wxString& failedCaption, const std::function<bool(const ApplicationConfig&)>& store);
    // Reloads the rows and shows the change notice.
    void Changed();
    // Changed, then selects the application of that name (when shown).
    void ChangedSelecting(const std::wstring& name);
    // "The configuration of protocols is changed." under warning 16.
    void ShowChangeNotice();

    wxAuiManager* m_auiManager = nullptr;  // the frame's own
    EditToolBar* m_toolBar = nullptr;
    DataViewCtrlEx* m_list = nullptr;
    AppModuleModel* m_model = nullptr;  // owned by m_list
    MessagePanel* m_notice = nullptr;
};
