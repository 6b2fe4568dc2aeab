/*
 * Builds the form for one event's setting from the top down, then carries values between its
 * controls and a private copy, m_setting. The constructor fills the controls from that copy, and
 * AddPreferenceRows collects the parameter controls in m_prefCtrls, which the reset and the
 * transfer later walk. On OK, wxDialog calls Validate first and then TransferDataFromWindow, so
 * the copy takes on the edited values after the check has passed; Cancel leaves it as it came in.
 * The event pointer may be null, which gives an empty heading and no parameter rows.
 */
#include "gui/events/AdvEventDlg.h"

#include <wx/bmpcbox.h>
#include <wx/button.h>
#include <wx/intl.h>
#include <wx/settings.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/statline.h>
#include <wx/stattext.h>

#include "gui/base/ActionPickerCtrl.h"
#include "gui/base/BitmapCache.h"
#include "gui/events/EventListModel.h"
#include "gui/events/PrefCtrl.h"
#include "gui/events/StatisticDlg.h"
#include "gui/kit/DialogFit.h"
#include "gui/kit/HelpAccess.h"
#include "probecore/include/IRegisterMgr.h"

AdvEventDlg::AdvEventDlg(wxWindow* parent, const wxString& title, const EventInfo* event,
                         const AdvEventSetting& setting)
    : wxDialog(parent, wxID_ANY, title, wxDefaultPosition, wxDefaultSize, wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER),
      m_event(event),
      m_setting(setting) {
    // Set before the child controls are made, because they take over the dialog's font when they
    // are created.
    if (parent != nullptr) {
        SetFont(parent->GetFont());
    }

    auto* top = new wxBoxSizer(wxVERTICAL);
    auto* heading = new wxStaticText(this, wxID_ANY, event != nullptr ? wxString(event->name) : wxString());
    heading->SetFont(wxFont(10, wxFONTFAMILY_SWISS, wxFONTSTYLE_NORMAL, wxFONTWEIGHT_BOLD, false, "Tahoma"));
    // The caption colour of this toolkit is too pale on a dialog's background.
    heading->SetForegroundColour(wxSystemSettings::GetColour(wxSYS_COLOUR_HIGHLIGHT));
    top->Add(heading, 0, wxALL, 8);
    top->Add(new wxStaticLine(this), 0, wxEXPAND | wxLEFT | wxRIGHT, 5);

    auto* general = new wxStaticBoxSizer(wxVERTICAL, this, _("General"));
    // The controls of a group are created as children of its static box, as wxStaticBoxSizer
    // expects, and not of the dialog.
    wxWindow* box = general->GetStaticBox();
    auto* grid = new wxFlexGridSizer(2, 5, 5);
    grid->AddGrowableCol(1);
    grid->Add(new wxStaticText(box, wxID_ANY, _("Severity") + ":"), 0, wxALIGN_CENTER_VERTICAL);
    m_severity = CreateSeverityCombo(box, m_setting.severity, wxSize(150, -1));
    grid->Add(m_severity, 0);
    grid->Add(new wxStaticText(box, wxID_ANY, _("Action") + ":"), 0, wxALIGN_CENTER_VERTICAL);
    // Starts as Global Action with no action object; the next call loads the stored choice.
    m_picker = new ActionPickerCtrl(box, wxID_ANY, ACTION_KIND_GLOBAL, nullptr);
    m_picker->SetAction(m_setting.actionKind, m_setting.action);
    grid->Add(m_picker, 1, wxEXPAND);
    general->Add(grid, 1, wxEXPAND | wxALL, 5);
    top->Add(general, 0, wxEXPAND | wxALL, 5);

    auto* threshold = new wxStaticBoxSizer(wxVERTICAL, this, _("Threshold"));
    // AddPreferenceRows reads m_event without a check, so this condition is what keeps it from
    // running on a null event.
    if (event != nullptr && !event->parameters.empty()) {
        AddPreferenceRows(threshold->GetStaticBox(), threshold);
    } else {
        threshold->Add(new wxStaticText(threshold->GetStaticBox(), wxID_ANY, _("No threshold relates to this event")),
                       0, wxALL, 5);
    }
    // Proportion 1 gives this box the extra height when the user enlarges the dialog; the other
    // parts have proportion 0 and keep theirs.
    top->Add(threshold, 1, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, 5);

    auto* reset = new wxBoxSizer(wxHORIZONTAL);
    reset->Add(new wxButton(this, ID_RESET, _("Reset to &Default")), 0, wxALL, 5);
    top->Add(reset, 0);
    top->Add(new wxStaticLine(this), 0, wxEXPAND | wxLEFT | wxRIGHT, 5);
    top->Add(MakeOkCancelHelp(this), 0, wxEXPAND);
    SetSizer(top);

    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { ResetToDefault(); }, ID_RESET);
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { ShowHelpSection(this, "event_adv.html"); }, wxID_HELP);

    // Sized from what the toolkit reports once shown: sizes read before that leave
    // the threshold box squeezed to nothing on some desktops.
    FitDialogToContents(this, wxSize(0, 0), 120);
}

AdvEventDlg::~AdvEventDlg() = default;

void AdvEventDlg::AddPreferenceRows(wxWindow* box, wxSizer* sizer) {
    auto* grid = new wxFlexGridSizer(2, 5, 5);
    grid->AddGrowableCol(1);
    for (const EventParameter& item : m_event->parameters) {
        PrefCtrlBase* control = CreatePrefCtrl(box, item, m_setting.preferences);
        // A parameter for which no control is made gets no label and no entry in m_prefCtrls, so
        // the reset and the transfer pass over it.
        if (control == nullptr) {
            continue;
        }
        m_prefCtrls.push_back(control);
        grid->Add(new wxStaticText(box, wxID_ANY, wxString(item.title) + ":"), 0, wxALIGN_CENTER_VERTICAL);
        grid->Add(control->GetWindow(), 0);
    }
    sizer->Add(grid, 1, wxEXPAND | wxALL, 5);
}

void AdvEventDlg::ResetToDefault() {
    // Without an event, severity 1 stands in for the registered one.
    const int index = SeverityIndex(m_event != nullptr ? m_event->severity : 1);
    // Indexes outside 0 to 3 select the first entry: both -1 and 4 become 0.
    m_severity->SetSelection(index >= 0 && index < 4 ? index : 0);
    m_picker->SetAction(ACTION_KIND_GLOBAL, nullptr);
    for (PrefCtrlBase* control : m_prefCtrls) {
        control->ResetToDefault();
    }
}

// Returning false here keeps the dialog open and the copy unchanged.
bool AdvEventDlg::Validate() {
    return m_picker->Validate();
}

bool AdvEventDlg::TransferDataFromWindow() {
    m_setting.severity = SelectedSeverity(m_severity);
    m_setting.actionKind = static_cast<ActionKind>(m_picker->GetActionKind());
    m_setting.SetAction(m_picker->GetAction());
    // Holds key and value text of the parameters that have a control. With parameters A, B and C
    // and no control for B, it holds A and C, and B's stored value comes from the old list passed
    // to the merge below.
    std::vector<PreferencePair> edited;
    for (PrefCtrlBase* control : m_prefCtrls) {
        edited.push_back({control->GetItem().key, control->GetValueText().ToStdWstring()});
    }
    m_setting.preferences = MergePreferences(edited, m_setting.preferences);
    return true;
}
