#pragma once

// The opening every manager window shares (filters, events, name table,
// application protocols, graphs): a 900 x 650 frame of the default style with its
// parent's font, centred on its owner when first shown, its icon from the bitmap
// cache, and an AUI manager on itself that lives as long as the frame. GUI thread.

#include <wx/dataview.h>
#include <wx/frame.h>
#include <wx/srchctrl.h>
#include <wx/textctrl.h>

#include "gui/kit/EditToolBar.h"

class wxAuiManager;

class ManagerFrame : public wxFrame {
protected:
    // iconName: a picture of the bitmap cache.
    ManagerFrame(wxWindow* parent, const wxString& title, const char* iconName);
    ~ManagerFrame() override;

    // The frame's AUI manager, owned by the frame.
    wxAuiManager* AuiManager() const { return m_aui; }
    // Adds window as the frame's centre pane ("list", no pane border) and lets the
    // manager lay the frame out.
    void AddCentrePane(wxWindow* window);
    // The delete question of the manager windows, under the warning switch
    // warningId (ShowWarning): true to delete.
    bool ConfirmDelete(int warningId);
    // The edit toolbar's exchange commands: ID_EDIT_IMPORT calls Import,
    // ID_EDIT_EXPORT_ALL and ID_EDIT_EXPORT_SELECTED call Export; false for any
    // other id.
    bool RunExchangeCommand(int id);
    virtual void Import() {}
    virtual void Export(bool selectedOnly) {}

    // Routes the edit toolbar's search box (Enter and its search and cancel
    // buttons, ID_EDIT_SEARCH) to handler.
    template <class Frame>
    void BindSearch(void (Frame::*handler)(wxCommandEvent&)) {
        for (const auto& type : {wxEVT_TEXT_ENTER, wxEVT_SEARCHCTRL_SEARCH_BTN, wxEVT_SEARCHCTRL_CANCEL_BTN}) {
            Bind(type, handler, static_cast<Frame*>(this), SearchId());
        }
    }

    // The search box's text after event (one of those BindSearch routes): emptied
    // first when event is its cancel button. Empty without a search box.
    static wxString SearchText(EditToolBar* toolbar, const wxCommandEvent& event);

    // Binds what the list managers (application protocols, graphs) answer alike:
    // Frame's OnAdd, OnEdit, OnDelete, OnEnableAll (enable and disable all),
    // OnHelp and OnSearch to the edit toolbar's commands, and its OnActivated and
    // OnValueChanged to the list control listId. Frame names ManagerFrame a friend
    // where these are private.
    template <class Frame>
    void BindListCommands(wxWindowID listId) {
        auto* frame = static_cast<Frame*>(this);
        Bind(wxEVT_MENU, &Frame::OnAdd, frame, ID_EDIT_ADD);
        Bind(wxEVT_MENU, &Frame::OnEdit, frame, ID_EDIT_EDIT);
        Bind(wxEVT_MENU, &Frame::OnDelete, frame, ID_EDIT_DELETE);
        Bind(wxEVT_MENU, &Frame::OnEnableAll, frame, ID_EDIT_ENABLE_ALL);
        Bind(wxEVT_MENU, &Frame::OnEnableAll, frame, ID_EDIT_DISABLE_ALL);
        Bind(wxEVT_MENU, &Frame::OnHelp, frame, ID_EDIT_HELP);
        BindSearch(&Frame::OnSearch);
        Bind(wxEVT_DATAVIEW_ITEM_ACTIVATED, &Frame::OnActivated, frame, listId);
        Bind(wxEVT_DATAVIEW_ITEM_VALUE_CHANGED, &Frame::OnValueChanged, frame, listId);
    }

private:
    static int SearchId();

    wxAuiManager* m_aui = nullptr;
};
