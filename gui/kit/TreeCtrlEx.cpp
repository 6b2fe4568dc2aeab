/*
 * Adds click events and image toggling on top of wxTreeCtrl's own mouse handling. Both mouse
 * handlers hit-test the position, report hits on an icon or label through Send, and then skip the
 * event so that the base control still acts on it. The toggle state lives only in the item's
 * normal image; no separate flag is kept.
 */
#include "gui/kit/TreeCtrlEx.h"

wxDEFINE_EVENT(wxEVT_TREEEX_ITEM_DCLICK, wxTreeEvent);
wxDEFINE_EVENT(wxEVT_TREEEX_ITEM_CLICK, wxTreeEvent);
wxDEFINE_EVENT(wxEVT_TREEEX_ITEM_CHECKED, wxTreeEvent);
wxDEFINE_EVENT(wxEVT_TREEEX_ITEM_UNCHECKED, wxTreeEvent);

wxBEGIN_EVENT_TABLE(TreeCtrlEx, wxTreeCtrl)
    EVT_LEFT_DCLICK(TreeCtrlEx::OnLeftDClick)
    EVT_LEFT_DOWN(TreeCtrlEx::OnLeftDown)
wxEND_EVENT_TABLE()

namespace {
// Tested with &, so either bit is enough.
constexpr int kOnIconOrLabel = wxTREE_HITTEST_ONITEMICON | wxTREE_HITTEST_ONITEMLABEL;
}

TreeCtrlEx::TreeCtrlEx(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size, long style,
                       const wxValidator& validator, const wxString& name)
    : wxTreeCtrl(parent, id, pos, size, style, validator, name) {}

void TreeCtrlEx::Send(wxEventType type, const wxTreeItemId& item) {
    wxTreeEvent event(type, this, item);
    // ProcessEvent runs the handlers at once, so they finish before the tree's own reaction to the
    // mouse.
    GetEventHandler()->ProcessEvent(event);
}

void TreeCtrlEx::OnLeftDClick(wxMouseEvent& event) {
    int flags = 0;
    const wxTreeItemId item = HitTest(event.GetPosition(), flags);
    if ((flags & kOnIconOrLabel) && item.IsOk()) {
        Send(wxEVT_TREEEX_ITEM_DCLICK, item);
    }
    event.Skip();  // expanding and the tree's own activation still happen
}

void TreeCtrlEx::OnLeftDown(wxMouseEvent& event) {
    int flags = 0;
    const wxTreeItemId item = HitTest(event.GetPosition(), flags);
    if ((flags & kOnIconOrLabel) && item.IsOk()) {
        // Without check images (both -1) nothing toggles.
        if ((flags & wxTREE_HITTEST_ONITEMICON) && (m_uncheckedImage != -1 || m_checkedImage != -1)) {
            // An item showing some other image matches neither branch and stays as it is, but its
            // click is still reported.
            const int image = GetItemImage(item, wxTreeItemIcon_Normal);
            if (image == m_uncheckedImage) {
                // The image changes before the event goes out, so a handler that reads it sees the
                // new state.
                SetItemImage(item, m_checkedImage, wxTreeItemIcon_Normal);
                Send(wxEVT_TREEEX_ITEM_CHECKED, item);
            } else if (image == m_checkedImage) {
                SetItemImage(item, m_uncheckedImage, wxTreeItemIcon_Normal);
                Send(wxEVT_TREEEX_ITEM_UNCHECKED, item);
            }
        }
        // Sent after any toggle event: a click on an unchecked icon gives CHECKED, then CLICK,
        // while a click on the label gives CLICK alone.
        Send(wxEVT_TREEEX_ITEM_CLICK, item);
    }
    // Without Skip the tree would not select the clicked item.
    event.Skip();
}
