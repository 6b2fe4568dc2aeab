/*
 * Edits the global event actions and the limits on pending actions, stored events and repeated
 * events. The constructor loads the limits into members, corrects those out of range and ties the
 * controls to them with validators; the actions live in the list control, which the buttons and
 * double-clicks work on. ApplyChanges writes the members and the list's actions to the
 * configuration. The members follow the controls only when data is transferred, so a transfer from
 * the window has to come before ApplyChanges.
 */
#include "gui/options/OptEventPanel.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/intl.h>
#include <wx/sizer.h>
#include <wx/spinctrl.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/valgen.h>

#include "gui/base/ActionListCtrl.h"
#include "gui/kit/GuiConfig.h"
#include "gui/kit/MessageDialogEx.h"
#include "gui/options/OptionsCommandIds.h"
#include "probecore/include/IConfigManager.h"
#include "probecore/include/IEventSetting.h"

namespace {

// Null without a configuration: the constructor then keeps the members' initial values, and
// ApplyChanges fails with a reason.
IEventSetting* EventSetting() {
    IConfigManager* manager = GetConfigManager();
    return manager != nullptr ? manager->GetEventSetting() : nullptr;
}

constexpr int kFullDefault = 1;  // overwrite the oldest event
constexpr int kDeleteActionWarning = 8;

}  // namespace

OptEventPanel::OptEventPanel(wxWindow* parent, const wxString& title) : OptBasePanel(parent, title) {
    bool outOfRange = false;
    // The members are loaded before the controls are built, because MakeSpin reads the current
    // value for the field's start.
    if (IEventSetting* setting = EventSetting()) {
        const auto keep = [&outOfRange](int stored, int low, int high) {
            const int valid = ClampToRange(stored, low, high);
            // The flag only accumulates: if the pending limit was corrected and the event limit
            // was fine, it stays true, and the page is marked modified at the end.
            outOfRange |= valid != stored;
            return valid;
        };
        m_maxPending =
            keep(setting->GetMaxPendingActions(), OptionLimits::kPendingMin, OptionLimits::kPendingMax);
        m_maxEvents = keep(setting->GetMaxEvents(), OptionLimits::kEventsMin, OptionLimits::kEventsMax);
        // Two choices are valid, 0 and 1, matching the rows of the choice control below.
        m_fullBehavior = ValidChoice(setting->GetFullBehavior(), 2, kFullDefault);
        outOfRange |= m_fullBehavior != setting->GetFullBehavior();
        m_minInterval =
            keep(setting->GetMinInterval(), OptionLimits::kIntervalMin, OptionLimits::kIntervalMax);
        m_disableTraceAction = setting->IsDisableTraceAction();
    }

    auto* top = new wxBoxSizer(wxVERTICAL);
    auto* actionBox = new wxStaticBoxSizer(wxHORIZONTAL, this, _("Global Actions"));
    m_actions = new ActionListCtrl(actionBox->GetStaticBox(), ID_OPT_EVENT_ACTIONS, false);
    actionBox->Add(m_actions, 1, wxEXPAND | wxTOP, 5);
    auto* buttons = new wxBoxSizer(wxVERTICAL);
    buttons->Add(new wxButton(actionBox->GetStaticBox(), wxID_ADD, _("&Add...")), 0, wxALL, 5);
    buttons->Add(new wxButton(actionBox->GetStaticBox(), wxID_EDIT, _("&Edit...")), 0, wxALL, 5);
    buttons->Add(new wxButton(actionBox->GetStaticBox(), wxID_DELETE, _("&Delete")), 0, wxALL, 5);
    buttons->Add(new wxButton(actionBox->GetStaticBox(), ID_OPT_EVENT_TEST, _("&Test...")), 0, wxALL, 5);
    actionBox->Add(buttons, 0, wxEXPAND);
    top->Add(actionBox, 1, wxEXPAND | wxALL, 5);

    auto* otherBox = new wxStaticBoxSizer(wxVERTICAL, this, _("Other Options"));
    // The controls are the page's, laid on the box: this toolkit sizes a box that
    // holds controls of its own shorter than it draws it, and its last row would
    // fall off the page.
    wxWindow* box = this;
    auto* grid = new wxFlexGridSizer(2, 5, 10);
    // Adds a label and its field, which fill exactly one row of the two-column grid. The value
    // pointers lead to members of the page, so they stay valid as long as the fields do.
    const auto spin = [&](const wxString& label, int id, int low, int high, int* value) {
        grid->Add(MakeLabel(box, label), 0, wxALIGN_CENTER_VERTICAL);
        grid->Add(MakeSpin(box, id, low, high, value), 0, wxALIGN_CENTER_VERTICAL);
    };
    spin(_("The max number of actions in the pending queue"), ID_OPT_EVENT_PENDING, OptionLimits::kPendingMin,
         OptionLimits::kPendingMax, &m_maxPending);
    spin(_("The max number of events in memory"), ID_OPT_EVENT_MAX_EVENTS, OptionLimits::kEventsMin,
         OptionLimits::kEventsMax, &m_maxEvents);
    grid->Add(MakeLabel(box, _("When the number of events reaches the limit")), 0, wxALIGN_CENTER_VERTICAL);
    auto* full = new wxChoice(box, ID_OPT_EVENT_FULL);
    // The row number is the stored value, so the order matters: row 0 discards the new event and
    // row 1, kFullDefault, overwrites the oldest.
    full->Append(_("Discard the new event"));
    full->Append(_("Overwrite the oldest event"));
    full->SetValidator(wxGenericValidator(&m_fullBehavior));
    grid->Add(full, 0, wxALIGN_CENTER_VERTICAL);
    spin(_("The interval between two same packet events(sec)"), ID_OPT_EVENT_INTERVAL,
         OptionLimits::kIntervalMin, OptionLimits::kIntervalMax, &m_minInterval);
    otherBox->Add(grid, 0, wxALL, 5);
    auto* trace =
        new wxCheckBox(box, ID_OPT_EVENT_TRACE, _("Disable event action during opening trace file"));
    trace->SetValidator(wxGenericValidator(&m_disableTraceAction));
    otherBox->Add(trace, 0, wxALL, 5);
    top->Add(otherBox, 0, wxEXPAND | wxALL, 5);
    // Copies the members into the controls through their validators, so it has to follow their
    // creation. The change handlers are bound further down, so this fill cannot mark the page
    // modified.
    TransferDataToWindow();
    FinishPage(top);
    // Stored values out of range are shown valid and stored back so.
    if (outOfRange) {
        MarkModified(RESTART_EITHER);
    }

    // Binds a range of ids: the first must not be greater than the second, and an id placed
    // between them would be caught too.
    Bind(wxEVT_SPINCTRL, &OptEventPanel::OnValueChanged, this, ID_OPT_EVENT_PENDING, ID_OPT_EVENT_MAX_EVENTS);
    Bind(wxEVT_SPINCTRL, &OptEventPanel::OnValueChanged, this, ID_OPT_EVENT_INTERVAL);
    Bind(wxEVT_CHOICE, &OptEventPanel::OnValueChanged, this, ID_OPT_EVENT_FULL);
    // This option asks for the trace file flag only, unlike the other values, which use
    // RESTART_EITHER.
    Bind(wxEVT_CHECKBOX, &OptEventPanel::OnTraceValueChanged, this, ID_OPT_EVENT_TRACE);
    Bind(wxEVT_BUTTON, &OptEventPanel::OnAdd, this, wxID_ADD);
    Bind(wxEVT_BUTTON, &OptEventPanel::OnEdit, this, wxID_EDIT);
    Bind(wxEVT_BUTTON, &OptEventPanel::OnDelete, this, wxID_DELETE);
    Bind(wxEVT_BUTTON, &OptEventPanel::OnTest, this, ID_OPT_EVENT_TEST);
    // The casts give the ids one type, which the braced list needs because they come from
    // different enumerations.
    for (int id : {int(wxID_EDIT), int(wxID_DELETE), int(ID_OPT_EVENT_TEST)}) {
        Bind(wxEVT_UPDATE_UI, &OptEventPanel::OnUpdateItemButtons, this, id);
    }
    m_actions->Bind(wxEVT_LISTEX_ITEM_DCLICK, &OptEventPanel::OnItemActivated, this);
    // The list has already changed the action's severity mask.
    m_actions->Bind(wxEVT_LISTEX_ITEM_CHECK, &OptEventPanel::OnValueChanged, this);
    m_actions->Bind(wxEVT_LISTEX_ITEM_UNCHECK, &OptEventPanel::OnValueChanged, this);
}

// Starting from -1 searches from the first row; the result is -1 when nothing is selected, which
// the callers test for.
long OptEventPanel::SelectedRow() const {
    return m_actions->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED);
}

void OptEventPanel::OnAdd(wxCommandEvent&) {
    // The page is marked only when the list reports that an action was added, so a false result
    // leaves nothing to apply.
    if (m_actions->AddAction()) {
        MarkModified(RESTART_EITHER);
    }
}

void OptEventPanel::OnEdit(wxCommandEvent&) {
    const long row = SelectedRow();
    // The row is tested first, so EditAction is not called with -1.
    if (row != -1 && m_actions->EditAction(row)) {
        MarkModified(RESTART_EITHER);
    }
}

void OptEventPanel::OnDelete(wxCommandEvent&) {
    // The row is read before the question opens, so the answer applies to the row selected at the
    // click.
    const long row = SelectedRow();
    if (!ShowWarning(this, kDeleteActionWarning, _("Delete the selected action, are you sure?"),
                     wxYES_NO | wxICON_EXCLAMATION)) {
        return;
    }
    if (row != -1 && m_actions->DeleteAction(row)) {
        MarkModified(RESTART_EITHER);
    }
}

// Testing leaves the modified mark and the restart flags alone.
void OptEventPanel::OnTest(wxCommandEvent&) {
    const long row = SelectedRow();
    if (row != -1) {
        m_actions->TestAction(row);
    }
}

void OptEventPanel::OnUpdateItemButtons(wxUpdateUIEvent& event) {
    event.Enable(SelectedRow() != -1);
}

void OptEventPanel::OnItemActivated(wxListEvent& event) {
    // The row comes from the event, so the double-clicked action is edited whatever the selection
    // is.
    if (event.GetIndex() != -1 && m_actions->EditAction(event.GetIndex())) {
        MarkModified(RESTART_EITHER);
    }
}

// Stores the members, not the controls' current contents: a number typed in a field counts only
// after the validators have copied it back. The actions are taken straight from the list. Without
// a configuration nothing is written.
bool OptEventPanel::ApplyChanges(wxString& reason) {
    IEventSetting* setting = EventSetting();
    if (setting == nullptr) {
        reason = _("The configuration is not available.");
        return false;
    }
    setting->SetActions(m_actions->GetActions());
    setting->SetMaxPendingActions(m_maxPending);
    setting->SetMaxEvents(m_maxEvents);
    setting->SetFullBehavior(m_fullBehavior);
    setting->SetMinInterval(m_minInterval);
    setting->SetDisableTraceAction(m_disableTraceAction);
    return true;
}
