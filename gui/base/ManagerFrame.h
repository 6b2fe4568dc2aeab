#pragma once

// The opening every manager window shares (filters, events, name table,
// application protocols, graphs): a 900 x 650 frame of the default style with its
// parent's font, centred on its owner when first shown, its icon from the bitmap
// cache, and an AUI manager on itself that lives as long as the frame. GUI thread.

#include <wx/frame.h>
#include <wx/srchctrl.h>
#include <wx/textctrl.h>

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

private:
    static int SearchId();

    wxAuiManager* m_aui = nullptr;
};
