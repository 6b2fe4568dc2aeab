/*
 * Edits a statistic event through a StatEventForm, which holds the values while the controls show
 * them. Name, sample, relation and duration are tied to the form by validators; severity,
 * threshold and action kind are copied by hand in TransferDataFromWindow, and a picked statistic
 * goes into the form at once. Changing the statistic or the sample also runs a rule that can force
 * the sample to a total, and refreshes the unit beside the threshold. GetStatisticEvent writes out
 * the form as of the last transfer, plus the picker's current action.
 */
#include "gui/events/StatEventDlg.h"

#include <wx/bmpcbox.h>
#include <wx/button.h>
#include <wx/choice.h>
#include <wx/intl.h>
#include <wx/settings.h>
#include <wx/sizer.h>
#include <wx/spinctrl.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/valgen.h>

#include <algorithm>

#include "gui/base/ActionPickerCtrl.h"
#include "gui/base/BitmapCache.h"
#include "gui/base/NameValidator.h"
#include "gui/base/StatisticUnit.h"
#include "gui/contributes/spinctld.h"
#include "gui/contributes/tooltips.h"
#include "gui/events/EventListModel.h"
#include "gui/events/StatisticDlg.h"
#include "gui/kit/DialogFit.h"
#include "gui/kit/HelpAccess.h"
#include "gui/kit/MessageDialogEx.h"
#include "probecore/include/ActionBase.h"
#include "probecore/include/IModuleRoot.h"
#include "probecore/include/IMonitorObj.h"
#include "probecore/include/IRegisterMgr.h"
#include "probecore/include/IVaEngine.h"
#include "probecore/include/StatisticEvent.h"

namespace {

wxString Label(const wxString& translated) {
    return translated + ":";
}

}  // namespace

// --- dialog -----------------------------------------------------------------

StatEventDlg::StatEventDlg(wxWindow* parent, const wxString& title, const StatisticEvent* event,
                           RegistrySource registry)
    : wxDialog(parent, wxID_ANY, title, wxDefaultPosition, wxDefaultSize,
               wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER),
      m_form(event),
      m_registry(registry ? std::move(registry) : RegistrySource(&StatEventDlg::MonitorRegistry)) {
    // The fields are children of the two group boxes, not of the dialog itself; this style makes
    // validation and data transfer descend to them.
    SetExtraStyle(GetExtraStyle() | wxWS_EX_VALIDATE_RECURSIVELY);
    if (parent != nullptr) {
        // Comes before CreateControls, which measures texts to set minimum widths.
        SetFont(parent->GetFont());
    }
    // The form keeps only the kind of action, so the action object itself is passed on to the
    // picker.
    CreateControls(event != nullptr ? event->action : nullptr);
    ShowStatistic();
    Bind(wxEVT_BUTTON, &StatEventDlg::OnPick, this, ID_PICK);
    Bind(wxEVT_CHOICE, &StatEventDlg::OnSample, this, ID_SAMPLE);
    Bind(wxEVT_BUTTON, &StatEventDlg::OnHelp, this, wxID_HELP);
    FitDialogToContents(this, wxSize(0, 0), 100);
}

StatEventDlg::~StatEventDlg() = default;

IRegisterMgr* StatEventDlg::MonitorRegistry() {
    // Each step can be null before monitoring has started, and the first null one ends the chain
    // with a null result.
    IMonitorObj* monitor = IModuleRoot::GetMonitorObj();
    IVaEngine* engine = monitor != nullptr ? monitor->GetVaEngine() : nullptr;
    return engine != nullptr ? engine->GetRegisterMgr() : nullptr;
}

void StatEventDlg::CreateControls(const ActionBase* action) {
    auto* top = new wxBoxSizer(wxVERTICAL);

    auto* general = new wxStaticBoxSizer(wxVERTICAL, this, _("General"));
    wxWindow* box = general->GetStaticBox();
    auto* generalGrid = new wxFlexGridSizer(2, 5, 5);
    generalGrid->AddGrowableCol(1);
    generalGrid->Add(new wxStaticText(box, wxID_ANY, Label(_("Name"))), 0, wxALIGN_CENTER_VERTICAL);
    // The validator points into m_form, so the transfer in either direction works on the form's
    // name.
    m_nameText = new wxTextCtrl(
        box, wxID_ANY, wxString(), wxDefaultPosition, wxDefaultSize, 0,
        NameValidator(StatEventForm::kMaxNameLength, &m_form.name, StatEventForm::NameMessage()));
    generalGrid->Add(m_nameText, 1, wxEXPAND);
    generalGrid->Add(new wxStaticText(box, wxID_ANY, Label(_("Severity"))), 0, wxALIGN_CENTER_VERTICAL);
    // The form stores the severity as a position, whereas the combo is given a flag: position 2
    // becomes 4. The form's constructor keeps the position within 0 to 3.
    m_severity = CreateSeverityCombo(box, 1u << m_form.severityIndex, wxSize(150, -1));
    generalGrid->Add(m_severity, 0);
    generalGrid->Add(new wxStaticText(box, wxID_ANY, Label(_("Action"))), 0, wxALIGN_CENTER_VERTICAL);
    m_action = new ActionPickerCtrl(box, wxID_ANY, ACTION_KIND_GLOBAL, nullptr);
    m_action->SetAction(m_form.actionKind, action);
    generalGrid->Add(m_action, 1, wxEXPAND);
    general->Add(generalGrid, 1, wxEXPAND | wxALL, 5);
    top->Add(general, 0, wxEXPAND | wxALL, 5);

    auto* condition = new wxStaticBoxSizer(wxVERTICAL, this, _("Condition"));
    box = condition->GetStaticBox();
    auto* conditionGrid = new wxFlexGridSizer(2, 5, 5);
    conditionGrid->AddGrowableCol(1);
    conditionGrid->Add(new wxStaticText(box, wxID_ANY, Label(_("Statistic"))), 0, wxALIGN_CENTER_VERTICAL);
    auto* statisticRow = new wxBoxSizer(wxHORIZONTAL);
    m_statisticText =
        new wxTextCtrl(box, wxID_ANY, wxString(), wxDefaultPosition, wxDefaultSize, wxTE_READONLY);
    // Room for the notice of an unknown statistic; full names longer than that
    // are in the tooltip too.
    m_statisticText->SetMinSize(
        wxSize(m_statisticText->GetTextExtent(StatEventForm::UnknownStatisticText()).x + 24, -1));
    statisticRow->Add(m_statisticText, 1, wxALIGN_CENTER_VERTICAL | wxRIGHT, 5);
    m_pick = new wxButton(box, ID_PICK, "...", wxDefaultPosition, wxDefaultSize, wxBU_EXACTFIT);
    // As narrow as its label, as tall as the field and the choice beside it.
    statisticRow->Add(m_pick, 0, wxEXPAND | wxRIGHT, 5);
    // The order matters: a position in this list is also the sample type. OnSample stores the
    // selection in the form as it is, and ApplySampleRule selects SAMPLE_TOTAL as a position.
    const wxString samples[] = {_("Per second"), _("Total")};
    m_sample = new wxChoice(box, ID_SAMPLE, wxDefaultPosition, wxDefaultSize, 2, samples, 0,
                            wxGenericValidator(&m_form.sampleType));
    statisticRow->Add(m_sample, 0, wxALIGN_CENTER_VERTICAL);
    conditionGrid->Add(statisticRow, 1, wxEXPAND);

    conditionGrid->Add(new wxStaticText(box, wxID_ANY, Label(_("Threshold"))), 0, wxALIGN_CENTER_VERTICAL);
    auto* thresholdRow = new wxBoxSizer(wxHORIZONTAL);
    // Positions again serve as stored values: 0 is "Exceed" and 1 "Not exceed", the two relations
    // the form accepts.
    const wxString relations[] = {_("Exceed"), _("Not exceed")};
    m_relation = new wxChoice(box, wxID_ANY, wxDefaultPosition, wxDefaultSize, 2, relations, 0,
                              wxGenericValidator(&m_form.relation));
    thresholdRow->Add(m_relation, 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 5);
    // Made in two steps, the object first and its window in Create; nothing may be measured or
    // styled in between.
    m_threshold = new wxSpinCtrlDbl();
    m_threshold->Create(box, wxID_ANY, wxString(), wxDefaultPosition, wxDefaultSize,
                        wxSP_ARROW_KEYS | wxALIGN_RIGHT, StatEventForm::kMinThreshold,
                        StatEventForm::kMaxThreshold, m_form.threshold, 1.0, -1, "wxSpinCtrlDbl");
    // The field shows 80 pixels of digits beside the toolkit's spin buttons, which
    // are wide here: the largest threshold fits.
    const int digits = std::max(80, m_threshold->GetTextExtent("100000000").x + 16);
    m_threshold->SetMinSize(wxSize(m_threshold->GetSpinButton()->GetSize().x + digits, -1));
    // The digits are in an inner text control with a style of its own, so the alignment is set
    // there as well.
    m_threshold->GetTextCtrl()->SetWindowStyleFlag(m_threshold->GetTextCtrl()->GetWindowStyleFlag() |
                                                   wxTE_RIGHT);
    // No validator is attached here, so the value is put in by hand and fetched again in
    // TransferDataFromWindow.
    m_threshold->SetValue(m_form.threshold);
    thresholdRow->Add(m_threshold, 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 5);
    // The threshold's unit follows the sample: a rate per second, or the total.
    m_thresholdUnit = new wxStaticText(box, wxID_ANY, ThresholdUnitText(StatEventForm::SAMPLE_TOTAL));
    // As wide as the wider of the two, so that the row keeps still (with a few
    // pixels for the toolkit's rounding).
    m_thresholdUnit->SetMinSize(
        wxSize(std::max(m_thresholdUnit->GetTextExtent(ThresholdUnitText(StatEventForm::SAMPLE_TOTAL)).x,
                        m_thresholdUnit->GetTextExtent(ThresholdUnitText(StatEventForm::SAMPLE_PER_SECOND)).x) +
                   4,
               -1));
    thresholdRow->Add(m_thresholdUnit, 0, wxALIGN_CENTER_VERTICAL);
    conditionGrid->Add(thresholdRow, 1, wxEXPAND);

    conditionGrid->Add(new wxStaticText(box, wxID_ANY, Label(_("Duration"))), 0, wxALIGN_CENTER_VERTICAL);
    auto* durationRow = new wxBoxSizer(wxHORIZONTAL);
    // The toolkit's own size: its spin buttons leave no room for the digits in 80 pixels.
    m_duration = new wxSpinCtrl(box, wxID_ANY, wxString(), wxDefaultPosition, wxDefaultSize,
                                wxSP_ARROW_KEYS | wxALIGN_RIGHT, StatEventForm::kMinDuration,
                                StatEventForm::kMaxDuration, m_form.duration);
    // Attached afterwards because the wxSpinCtrl constructor takes no validator.
    m_duration->SetValidator(wxGenericValidator(&m_form.duration));
    durationRow->Add(m_duration, 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 5);
    durationRow->Add(new wxStaticText(box, wxID_ANY, _("seconds")), 0, wxALIGN_CENTER_VERTICAL);
    conditionGrid->Add(durationRow, 1, wxEXPAND);
    condition->Add(conditionGrid, 1, wxEXPAND | wxALL, 5);
    top->Add(condition, 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, 5);

    top->Add(MakeOkCancelHelp(this), 0, wxEXPAND);
    SetSizer(top);
    // Fills the controls from the form now, so that the later steps and the final fit see real
    // values. The toolkit repeats this transfer when the dialog opens, which is why a value
    // changed in code must be in the form and not just in its control.
    TransferDataToWindow();
    // Has to follow the transfer: the unit is read from the sample choice, which stands at its
    // first entry, "Per second", until the validator has set it.
    ShowThresholdUnit();
}

wxString StatEventDlg::ThresholdUnitText(int sampleType) {
    // Anything but a total counts as a rate, including the -1 of a choice without a selection.
    return sampleType == StatEventForm::SAMPLE_TOTAL ? _("in total") : _("per second");
}

void StatEventDlg::ShowThresholdUnit() {
    // A utilisation is compared as the percentage it is, whatever the sample.
    const wxString unit = StatisticUnit(m_registry(), m_form.statistic);
    m_thresholdUnit->SetLabel(unit.empty() ? ThresholdUnitText(m_sample->GetSelection()) : unit);
}

void StatEventDlg::ShowStatistic() {
    // A new event has no statistic yet; its field stays blank in the normal colour and not marked
    // as unknown.
    if (!m_form.HasStatistic()) {
        return;
    }
    const StatEventForm::StatisticText shown = m_form.NameStatistic(m_registry());
    // The normal colour is set explicitly too, so that picking a known statistic clears the red
    // left by an unknown one.
    m_statisticText->SetBackgroundColour(shown.known ? wxSystemSettings::GetColour(wxSYS_COLOUR_WINDOW)
                                                     : wxColour(255, 92, 92));
    // ChangeValue sets the text without sending a text event.
    m_statisticText->ChangeValue(shown.text);
    SetTooltip(m_statisticText, shown.text);
    m_statisticText->Refresh();
}

void StatEventDlg::ApplySampleRule(bool tell) {
    // NeedsTotal looks at the form's sample type, not at the control, so callers must have stored
    // a new selection first. It is also false without a registry, and the sample is then left
    // alone.
    if (!m_form.NeedsTotal(m_registry())) {
        return;
    }
    if (tell) {
        ShowMessageBox(this, _("The sample type must be \"Total\" for real-time statistic!"), "Tarvine",
                       wxOK | wxICON_WARNING);
    }
    // Form and control are both set, because SetSelection sends no event and OnSample would not
    // carry the change over.
    m_form.sampleType = StatEventForm::SAMPLE_TOTAL;
    m_sample->SetSelection(StatEventForm::SAMPLE_TOTAL);
    ShowThresholdUnit();
}

void StatEventDlg::SetStatistic(const PersistentID& statistic) {
    // The form comes first: the three calls below all read the statistic from it.
    m_form.statistic = statistic;
    ShowStatistic();
    // Silent here, since the switch follows from the pick; the message is kept for a user who
    // selects the wrong sample, in OnSample.
    ApplySampleRule(false);
    // Needed even after ApplySampleRule, which returns early when the sample already fits, while
    // the new statistic may have another unit.
    ShowThresholdUnit();
}

void StatEventDlg::OnPick(wxCommandEvent&) {
    IRegisterMgr* registry = m_registry();
    if (registry == nullptr) {
        ShowMessageBox(this, _("There are no statistics to pick from before monitoring has started."),
                       "Tarvine", wxOK | wxICON_INFORMATION);
        return;
    }
    // The picker is given the current statistic; the form changes only through SetStatistic after
    // OK, so cancelling leaves everything as it was.
    StatisticDlg picker(this, _("Pick a Statistic"), registry, &m_form.statistic);
    if (picker.ShowModal() == wxID_OK) {
        SetStatistic(picker.GetPersistentID());
    }
}

void StatEventDlg::OnSample(wxCommandEvent&) {
    m_form.sampleType = m_sample->GetSelection();
    // Shown before the rule runs, so that the unit agrees with the choice while the message is
    // open; the rule refreshes it again if it switches back to a total.
    ShowThresholdUnit();
    ApplySampleRule(true);
}

void StatEventDlg::OnHelp(wxCommandEvent&) {
    ShowHelpSection(this, "event_stat.html");
}

bool StatEventDlg::Validate() {
    if (!wxDialog::Validate()) {
        return false;
    }
    // The statistic's field is read-only and has no validator, so this check is made by hand.
    // Focus goes to the pick button, the one control that can cure it.
    if (!m_form.HasStatistic()) {
        ShowMessageBox(this, _("Please specify a statistic!"), "Tarvine", wxOK | wxICON_WARNING);
        m_pick->SetFocus();
        return false;
    }
    return true;
}

bool StatEventDlg::TransferDataFromWindow() {
    wxDialog::TransferDataFromWindow();
    // A combo without a selection reports -1, which could not be used as a shift count in WriteTo;
    // it is taken as position 0.
    m_form.severityIndex = m_severity->GetSelection() >= 0 ? m_severity->GetSelection() : 0;
    m_form.threshold = m_threshold->GetValue();
    m_form.actionKind = m_action->GetActionKind();
    return true;
}

void StatEventDlg::GetStatisticEvent(StatisticEvent& event) const {
    m_form.WriteTo(event);
    // Written again over the form's value, which dates from the last transfer, so that the kind
    // matches the action taken from the picker on the next line.
    event.actionKind = static_cast<ActionKind>(m_action->GetActionKind());
    event.SetAction(m_action->GetAction());
}
