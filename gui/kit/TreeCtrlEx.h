#pragma once

// A tree control that reports a double-click and a click on an item's icon or
// label (not the blank space beside it) with events of its own, and that can
// toggle an item's image between two images like a check box. Each event is a
// wxTreeEvent with the control's id, the control as object and the item,
// processed by the control's own handler so it travels up to the parent; bind it
// for the control's id. GUI thread.

#include <wx/treectrl.h>

wxDECLARE_EVENT(wxEVT_TREEEX_ITEM_DCLICK, wxTreeEvent);
wxDECLARE_EVENT(wxEVT_TREEEX_ITEM_CLICK, wxTreeEvent);
wxDECLARE_EVENT(wxEVT_TREEEX_ITEM_CHECKED, wxTreeEvent);
wxDECLARE_EVENT(wxEVT_TREEEX_ITEM_UNCHECKED, wxTreeEvent);

class TreeCtrlEx : public wxTreeCtrl {
public:
    TreeCtrlEx(wxWindow* parent, wxWindowID id = wxID_ANY, const wxPoint& pos = wxDefaultPosition,
               const wxSize& size = wxDefaultSize, long style = wxTR_DEFAULT_STYLE,
               const wxValidator& validator = wxDefaultValidator, const wxString& name = wxTreeCtrlNameStr);

protected:
    // Image-list indices of the unchecked and checked look; -1 = no check boxes.
    // A click on an item's icon toggles its normal image only when it is one of them.
    int m_uncheckedImage = -1;
    int m_checkedImage = -1;

private:
    void OnLeftDClick(wxMouseEvent& event);
    void OnLeftDown(wxMouseEvent& event);
    void Send(wxEventType type, const wxTreeItemId& item);

    wxDECLARE_EVENT_TABLE();
};
