#pragma once

// The event editors' choice of an event's action: the kind (Global Action, No
// Action, Own Action), a read-only text describing the event's own action, and an
// arrow button whose menu creates, edits, removes or tests the own action, copies
// a global action into it or saves it as a new global action. The picker owns a
// private copy of the own action; the editor reads kind and a new copy back when
// the user confirms. GUI thread.

#include <wx/panel.h>

#include <vector>

class ActionBase;
class wxBitmapButton;
class wxChoice;
class wxTextCtrl;

class ActionPickerCtrl : public wxPanel {
public:
    enum {
        ID_MENU_BUTTON = 6000,
        ID_ACTION_TEXT = 6001,
        ID_TEST = 6002,
        ID_CREATE = wxID_NEW,          // 5002
        ID_EDIT = wxID_EDIT,           // 5030
        ID_REMOVE = wxID_REMOVE,       // 5119
        ID_COPY_FROM_GLOBAL = wxID_COPY,  // 5032
        ID_SAVE_TO_GLOBAL = wxID_SAVE,    // 5003
    };

    // action: cloned when given; the caller keeps its own.
    ActionPickerCtrl(wxWindow* parent, wxWindowID id, int kind, const ActionBase* action);
    ~ActionPickerCtrl() override;

    // The chosen ActionKind.
    int GetActionKind() const;
    // A new clone of the own action (whatever the kind), null without one; the
    // caller owns it.
    ActionBase* GetAction() const;
    // Selects kind; a non-null action replaces the own action by a clone of it.
    void SetAction(int kind, const ActionBase* action);
    // Refuses "Own Action" without an own action ("Please set action!").
    bool Validate() override;

    // The entries of the arrow button's menu as it is now: ids, 0 for a separator.
    std::vector<int> MenuEntries() const;
    // Runs one of the menu commands, as choosing it in the menu does.
    void RunMenuCommand(int id);
    const ActionBase* GetOwnAction() const { return m_ownAction; }
    wxTextCtrl* GetActionText() const { return m_actionText; }
    wxChoice* GetKindChoice() const { return m_kindChoice; }
    wxBitmapButton* GetMenuButton() const { return m_menuButton; }

private:
    void UpdateActionText();
    void ReplaceOwnAction(ActionBase* action);
    void OnMenuButton(wxCommandEvent& event);
    void OnMenuCommand(wxCommandEvent& event);
    void OnCreate(bool edit);
    void OnRemove();
    void OnTest();
    void OnCopyFromGlobal();
    void OnSaveToGlobal();

    int m_actionKind;
    ActionBase* m_ownAction = nullptr;
    wxChoice* m_kindChoice = nullptr;
    wxTextCtrl* m_actionText = nullptr;
    wxBitmapButton* m_menuButton = nullptr;
};
