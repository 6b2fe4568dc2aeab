/*
 * Lets the user choose an event's kind of action and manage the event's own action through a popup
 * menu. MenuEntries decides what the menu offers, OnMenuButton shows it, and the chosen id passes
 * through OnMenuCommand to RunMenuCommand, which calls the matching step. After construction
 * m_ownAction changes through ReplaceOwnAction, which frees the old object and refreshes the text.
 * The kind and the own action are independent: switching to another kind keeps the action, so
 * switching back finds it again.
 */
#include "gui/base/ActionPickerCtrl.h"

#include <wx/bmpbuttn.h>
#include <wx/choice.h>
#include <wx/dcmemory.h>
#include <wx/intl.h>
#include <wx/menu.h>
#include <wx/sizer.h>
#include <wx/textctrl.h>

#include "gui/base/ActionDialog.h"
#include "gui/base/ActionPickerDlg.h"
#include "gui/base/SharedHelpers.h"
#include "gui/contributes/tooltips.h"
#include "gui/kit/GuiConfig.h"
#include "gui/kit/MessageDialogEx.h"
#include "gui/kit/WaitPanel.h"
#include "probecore/include/ActionBase.h"
#include "probecore/include/IConfigManager.h"
#include "probecore/include/IEventSetting.h"

namespace {

// A black triangle pointing right on a transparent ground, 12 by 14 pixels.
wxBitmap ArrowBitmap() {
    // The whole image is black and the alpha channel alone draws the shape. Row 3 gives half 0 and
    // one opaque pixel at x 4; rows 6 and 7 give half 3 and x 4 to 7; row 11 gives half -1 and
    // stays transparent.
    wxImage image(12, 14);
    image.InitAlpha();
    for (int y = 0; y < 14; ++y) {
        for (int x = 0; x < 12; ++x) {
            image.SetRGB(x, y, 0, 0, 0);
            // Rows 3 to 10, narrowing from x 4 towards the point at x 7.
            const int half = y < 7 ? y - 3 : 10 - y;
            image.SetAlpha(x, y, half >= 0 && x >= 4 && x <= 4 + half ? 255 : 0);
        }
    }
    return wxBitmap(image);
}

}  // namespace

ActionPickerCtrl::ActionPickerCtrl(wxWindow* parent, wxWindowID id, int kind, const ActionBase* action)
    : wxPanel(parent, id, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxNO_BORDER), m_actionKind(kind) {
    if (action != nullptr) {
        m_ownAction = action->Clone();
    }
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    // The position in this array is used as the ActionKind value, both when selecting and in
    // GetActionKind, so the order must match that enumeration.
    const wxString kinds[] = {_("Global Action"), _("No Action"), _("Own Action")};
    m_kindChoice = new wxChoice(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, 3, kinds);
    // A kind read from a file is range-checked there; anything else shows the default.
    m_kindChoice->SetSelection(kind >= 0 && kind < 3 ? kind : ACTION_KIND_GLOBAL);
    row->Add(m_kindChoice, 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 5);
    m_actionText = new wxTextCtrl(this, ID_ACTION_TEXT, wxString(), wxDefaultPosition, wxDefaultSize, wxTE_READONLY);
    row->Add(m_actionText, 1, wxALIGN_CENTER_VERTICAL);
    m_menuButton = new wxBitmapButton(this, ID_MENU_BUTTON, ArrowBitmap());
    row->Add(m_menuButton, 0, wxALIGN_CENTER_VERTICAL | wxLEFT, 2);
    SetSizer(row);

    Bind(wxEVT_BUTTON, &ActionPickerCtrl::OnMenuButton, this, ID_MENU_BUTTON);
    // Several ids are stock ones, such as wxID_COPY, which a window further up may also handle.
    // Answering the update event here without skipping it keeps such a handler from greying out
    // the entries.
    for (int command : {ID_CREATE, ID_EDIT, ID_REMOVE, ID_TEST, ID_COPY_FROM_GLOBAL, ID_SAVE_TO_GLOBAL}) {
        Bind(wxEVT_MENU, &ActionPickerCtrl::OnMenuCommand, this, command);
        Bind(wxEVT_UPDATE_UI, [](wxUpdateUIEvent& event) { event.Enable(true); }, command);
    }
    // The text and the arrow button can be used just while Own Action is selected. Checking in the
    // update event spares a handler for the choice.
    auto ownControls = [this](wxUpdateUIEvent& event) {
        event.Enable(m_kindChoice->GetSelection() == ACTION_KIND_OWN);
    };
    Bind(wxEVT_UPDATE_UI, ownControls, ID_MENU_BUTTON);
    Bind(wxEVT_UPDATE_UI, ownControls, ID_ACTION_TEXT);
    UpdateActionText();
}

ActionPickerCtrl::~ActionPickerCtrl() {
    delete m_ownAction;
}

int ActionPickerCtrl::GetActionKind() const {
    return m_kindChoice->GetSelection();
}

ActionBase* ActionPickerCtrl::GetAction() const {
    return m_ownAction != nullptr ? m_ownAction->Clone() : nullptr;
}

// A null action leaves the present own action in place; removing it takes
// ReplaceOwnAction(nullptr). A kind out of range, such as 3, selects the global one.
void ActionPickerCtrl::SetAction(int kind, const ActionBase* action) {
    m_kindChoice->SetSelection(kind >= 0 && kind < 3 ? kind : ACTION_KIND_GLOBAL);
    if (action != nullptr) {
        ReplaceOwnAction(action->Clone());
    }
    UpdateActionText();
}

// Takes ownership of the argument; null clears the own action. The old object is deleted first, so
// the argument must not be m_ownAction itself. Passing a clone of it works, as the clone is
// complete before this runs.
void ActionPickerCtrl::ReplaceOwnAction(ActionBase* action) {
    delete m_ownAction;
    m_ownAction = action;
    UpdateActionText();
}

// The global and no-action kinds pass without an own action, since it matters for Own Action
// alone.
bool ActionPickerCtrl::Validate() {
    if (GetActionKind() != ACTION_KIND_OWN || m_ownAction != nullptr) {
        return true;
    }
    ShowMessageBox(GetParent(), _("Please set action!"), "Tarvine", wxOK | wxICON_WARNING);
    m_actionText->SetFocus();
    return false;
}

void ActionPickerCtrl::UpdateActionText() {
    wxFont font = m_actionText->GetFont();
    wxString text;
    if (m_ownAction != nullptr) {
        // The style is set in both branches because the font is taken from the control and may
        // still be italic from the placeholder.
        font.SetStyle(wxFONTSTYLE_NORMAL);
        text = m_ownAction->GetDescription();
    } else {
        font.SetStyle(wxFONTSTYLE_ITALIC);
        text = "[" + _("Please set action!") + "]";
    }
    m_actionText->SetFont(font);
    // ChangeValue, unlike SetValue, sends no text event, so this refresh does not look like user
    // input.
    m_actionText->ChangeValue(text);
    SetTooltip(m_actionText, text);
}

// Without an own action the result is create, 0, copy from global. With one it is edit, remove,
// test, 0, copy from global, save to global.
std::vector<int> ActionPickerCtrl::MenuEntries() const {
    std::vector<int> entries;
    if (m_ownAction != nullptr) {
        entries = {ID_EDIT, ID_REMOVE, ID_TEST};
    } else {
        entries = {ID_CREATE};
    }
    entries.push_back(0);
    entries.push_back(ID_COPY_FROM_GLOBAL);
    if (m_ownAction != nullptr) {
        entries.push_back(ID_SAVE_TO_GLOBAL);
    }
    return entries;
}

void ActionPickerCtrl::OnMenuButton(wxCommandEvent&) {
    wxMenu menu;
    // An id without a case adds nothing. A new command needs a case here and in RunMenuCommand, an
    // entry in MenuEntries and a place in the constructor's list of bound ids.
    for (int id : MenuEntries()) {
        switch (id) {
            case 0:
                menu.AppendSeparator();
                break;
            case ID_EDIT:
                menu.Append(id, _("&Edit..."));
                break;
            case ID_REMOVE:
                menu.Append(id, _("&Remove"));
                break;
            case ID_TEST:
                menu.Append(id, _("&Test..."));
                break;
            case ID_CREATE:
                menu.Append(id, _("&Create..."));
                break;
            case ID_COPY_FROM_GLOBAL:
                menu.Append(id, _("Copy &From Global..."));
                break;
            case ID_SAVE_TO_GLOBAL:
                menu.Append(id, _("&Save To Global..."));
                break;
        }
    }
    PopupMenuAt(this, m_menuButton, &menu, wxRIGHT);
}

void ActionPickerCtrl::OnMenuCommand(wxCommandEvent& event) {
    RunMenuCommand(event.GetId());
}

// Does not ask MenuEntries whether the command is on offer now, so callers should. Unknown ids are
// ignored.
void ActionPickerCtrl::RunMenuCommand(int id) {
    switch (id) {
        case ID_CREATE:
            OnCreate(false);
            break;
        case ID_EDIT:
            OnCreate(true);
            break;
        case ID_REMOVE:
            OnRemove();
            break;
        case ID_TEST:
            OnTest();
            break;
        case ID_COPY_FROM_GLOBAL:
            OnCopyFromGlobal();
            break;
        case ID_SAVE_TO_GLOBAL:
            OnSaveToGlobal();
            break;
    }
}

// Editing also ends in a new object: the dialog starts from the own action and its result replaces
// it. Cancel leaves the own action untouched.
void ActionPickerCtrl::OnCreate(bool edit) {
    ActionDialog dialog(this, _("Create Action"), edit ? m_ownAction : nullptr, false);
    if (dialog.ShowModal() == wxID_OK) {
        ReplaceOwnAction(dialog.CreateAction());
    }
}

// The kind stays as it is, so with Own Action selected Validate refuses until another action is
// set or another kind chosen.
void ActionPickerCtrl::OnRemove() {
    ReplaceOwnAction(nullptr);
}

// Without an own action done stays false and the failure message appears; success shows nothing.
// The wait panel ends with the if block, before the message opens.
void ActionPickerCtrl::OnTest() {
    bool done = false;
    if (m_ownAction != nullptr) {
        WaitPanel busy(_("Please wait, testing..."), GetParent());
        done = m_ownAction->DoAction(nullptr);
    }
    if (!done) {
        ShowMessageBoxAfterInput(this, _("Test failed, please check the configuration!"), "Tarvine",
                                 wxOK | wxICON_ERROR);
    }
}

void ActionPickerCtrl::OnCopyFromGlobal() {
    ActionPickerDlg dialog(GetParent(), wxID_ANY);
    if (dialog.ShowModal() != wxID_OK) {
        return;
    }
    // OK without a selected row counts as Cancel.
    if (const ActionBase* chosen = dialog.GetSelectedAction()) {
        // The chosen action belongs to the dialog's list and dies with the dialog, so it is cloned
        // while the dialog still exists.
        ReplaceOwnAction(chosen->Clone());
    }
}

// The dialog starts from the own action and builds a separate one for the global list, so later
// changes to either do not reach the other.
void ActionPickerCtrl::OnSaveToGlobal() {
    ActionDialog dialog(GetParent(), _("Save Action"), m_ownAction, true);
    if (dialog.ShowModal() != wxID_OK) {
        return;
    }
    IConfigManager* manager = GetConfigManager();
    IEventSetting* setting = manager != nullptr ? manager->GetEventSetting() : nullptr;
    ActionBase* action = dialog.CreateAction();
    if (setting == nullptr) {
        // Nobody takes the new action over without event settings, so it is freed here.
        delete action;
        return;
    }
    // Takes it over and marks the settings changed, so it is written at exit.
    setting->AddAction(action);
}
