#pragma once

// "Events": the global event settings (action queue, events kept in memory, what
// a full store does, the interval between two raisings of a packet event, and
// actions while a trace file is opened), edited on copies and written on OK.
// The global actions are edited in the action list, which holds clones of them.

#include <wx/listctrl.h>

#include "gui/options/OptBasePanel.h"

class ActionListCtrl;

class OptEventPanel : public OptBasePanel {
public:
    OptEventPanel(wxWindow* parent, const wxString& title);

    bool ApplyChanges(wxString& reason) override;
    wxString GetHelpPage() const override { return "option_event.html"; }

private:
    // The first selected row of the action list, or -1.
    long SelectedRow() const;
    void OnAdd(wxCommandEvent& event);
    void OnEdit(wxCommandEvent& event);
    void OnDelete(wxCommandEvent& event);
    void OnTest(wxCommandEvent& event);
    void OnUpdateItemButtons(wxUpdateUIEvent& event);
    void OnItemActivated(wxListEvent& event);

    ActionListCtrl* m_actions = nullptr;  // a child of the page
    int m_maxPending = 10;
    int m_maxEvents = 2000;
    int m_fullBehavior = 1;
    int m_minInterval = 60;
    bool m_disableTraceAction = true;
};
