#pragma once

// The list of the global actions: one row per action with its description and
// one check box per severity (Informational, Minor, Major, Severe), which toggles
// that bit of the action's mask in an editable list. The list works on clones of
// the configuration's actions and never writes the configuration: its owner takes
// GetActions back (the Events options page) or clones a row's action (the action
// picker's "Select Action"). No sorting, no context menu. GUI thread.

#include <vector>

#include "gui/kit/ListCtrlEx.h"

class ActionBase;
struct EventLog;

class ActionListCtrl : public ListCtrlEx {
public:
    // Copies the global actions of the event settings.
    ActionListCtrl(wxWindow* parent, wxWindowID id, bool readOnly);
    ~ActionListCtrl() override;

    // The actions, row i = element i, owned by the list.
    std::vector<ActionBase*>& GetActions() { return m_actions; }

    // Through the action dialog; true when the list changed.
    bool AddAction();
    bool EditAction(long row);
    // Asks nothing; false for a row that does not exist.
    bool DeleteAction(long row);
    // Runs the row's action with the sample event under a wait panel; a failure
    // is reported with a message once the input the wait held has been handled
    // (ShowMessageBoxAfterInput). False only for a row that does not exist.
    bool TestAction(long row);

    // The severity bit a column stands for (columns 2 to 5); 0 for the others.
    static uint32_t ColumnBit(long column);
    // The event the tests run with: made on the first call, kept until exit.
    static const EventLog& SampleEvent();

protected:
    wxString OnGetItemText(long item, long column) const override;
    int GetCheckState(long item, int column) const override;

private:
    void OnCheckChanged(wxListEvent& event);
    void Reshow();

    std::vector<ActionBase*> m_actions;
    bool m_readOnly;
};
