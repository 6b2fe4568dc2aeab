#pragma once

// "Events": the global event settings (action queue, events kept in memory, what
// a full store does, the interval between two raisings of a packet event, and
// actions while a trace file is opened), edited on copies and written on OK.
// The global actions are edited with the event manager's action list; until that
// list is part of the program the page says so in its place.

#include "gui/options/OptBasePanel.h"

class OptEventPanel : public OptBasePanel {
public:
    OptEventPanel(wxWindow* parent, const wxString& title);

    bool ApplyChanges(wxString& reason) override;
    wxString GetHelpPage() const override { return "option_event.html"; }

private:
    int m_maxPending = 10;
    int m_maxEvents = 2000;
    int m_fullBehavior = 1;
    int m_minInterval = 60;
    bool m_disableTraceAction = true;
};
