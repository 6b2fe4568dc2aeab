/*
 * Sets up a manager window's frame and the behaviour its subclasses share. The constructor
 * attaches an AUI manager to the frame, and AddCentrePane later fills it. Search events and
 * exchange commands are turned into plain values or calls to the virtual Import and Export, which
 * a subclass overrides.
 */
#include "gui/base/ManagerFrame.h"

#include <wx/aui/framemanager.h>
#include <wx/icon.h>
#include <wx/intl.h>

#include "gui/base/BitmapCache.h"
#include "gui/kit/DialogFit.h"
#include "gui/kit/EditToolBar.h"
#include "gui/kit/MessageDialogEx.h"

ManagerFrame::ManagerFrame(wxWindow* parent, const wxString& title, const char* iconName)
    : wxFrame(parent, wxID_ANY, title, wxDefaultPosition, wxSize(900, 650)) {
    if (parent != nullptr) {
        SetFont(parent->GetFont());
    }
    CentreWhenFirstShown(this);
    wxIcon icon;
    icon.CopyFromBitmap(*BitmapCache::Instance()->GetBitmap(iconName));
    SetIcon(icon);
    m_aui = new wxAuiManager(this);
}

ManagerFrame::~ManagerFrame() {
    // The manager hooks itself into the frame's event handling, so it must be detached while the
    // frame still exists, before it is deleted.
    m_aui->UnInit();
    delete m_aui;
}

int ManagerFrame::SearchId() {
    return ID_EDIT_SEARCH;
}

wxString ManagerFrame::SearchText(EditToolBar* toolbar, const wxCommandEvent& event) {
    wxSearchCtrl* search = toolbar != nullptr ? toolbar->GetSearchCtrl() : nullptr;
    if (search == nullptr) {
        return wxString();
    }
    if (event.GetEventType() == wxEVT_SEARCHCTRL_CANCEL_BTN) {
        // ChangeValue sends no text event, unlike SetValue; the read below then returns the empty
        // string, which lets a handler treat cancel as an empty search.
        search->ChangeValue(wxString());
    }
    return search->GetValue();
}

void ManagerFrame::AddCentrePane(wxWindow* window) {
    m_aui->AddPane(window, wxAuiPaneInfo().Name("list").CenterPane().PaneBorder(false));
    m_aui->Update();
}

bool ManagerFrame::ConfirmDelete(int warningId) {
    return ShowWarning(this, warningId, _("Delete selected item(s), are you sure?"), wxYES_NO | wxICON_WARNING);
}

bool ManagerFrame::RunExchangeCommand(int id) {
    switch (id) {
        case ID_EDIT_IMPORT:
            Import();
            return true;
        case ID_EDIT_EXPORT_ALL:
        case ID_EDIT_EXPORT_SELECTED:
            Export(id == ID_EDIT_EXPORT_SELECTED);
            return true;
        default:
            return false;
    }
}
