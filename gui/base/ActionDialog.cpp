#include "gui/base/ActionDialog.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/intl.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/statline.h>
#include <wx/stattext.h>
#include <wx/valgen.h>

#include <algorithm>

#include "gui/base/ActionPanel.h"
#include "gui/kit/DialogFit.h"
#include "gui/kit/HelpAccess.h"
#include "probecore/include/ActionBase.h"

uint32_t ActionDialog::MaskFromAssignTo(const bool assignTo[4]) {
    uint32_t mask = 0;
    for (int bit = 0; bit < 4; ++bit) {
        if (assignTo[bit]) {
            mask |= 1u << bit;
        }
    }
    return mask;
}

ActionDialog::ActionDialog(wxWindow* parent, const wxString& title, const ActionBase* initial, bool showAssignTo)
    : wxDialog(parent, wxID_ANY, title, wxDefaultPosition, wxDefaultSize,
               wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER),
      m_showAssignTo(showAssignTo) {
    if (initial != nullptr) {
        // A kind read from a file is range-checked there; an unknown one shows the first panel.
        const int type = static_cast<int>(initial->GetType());
        m_actionType = type >= 0 && type < 3 ? type : 0;
        for (int bit = 0; bit < 4; ++bit) {
            m_assignTo[bit] = (initial->GetSeverity() & (1u << bit)) != 0;
        }
    }
    SetFont(parent->GetFont());

    auto* top = new wxBoxSizer(wxVERTICAL);
    auto* typeRow = new wxBoxSizer(wxHORIZONTAL);
    typeRow->Add(new wxStaticText(this, wxID_ANY, _("Action Type") + ":"), 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 5);
    const wxString kinds[] = {_("Play Sound"), _("Execute"), _("Send Email")};
    auto* choice = new wxChoice(this, ID_TYPE_CHOICE, wxDefaultPosition, wxSize(160, -1), 3, kinds);
    choice->SetSelection(0);
    choice->SetValidator(wxGenericValidator(&m_actionType));
    typeRow->Add(choice, 0, wxALIGN_CENTER_VERTICAL);
    top->Add(typeRow, 0, wxALL, 5);
    top->Add(new wxStaticLine(this), 0, wxEXPAND | wxLEFT | wxRIGHT, 5);

    m_actionPanels[ACTION_SOUND] = new SoundActionPnl(this, initial);
    m_actionPanels[ACTION_EXECUTE] = new ExecuteActionPnl(this, initial);
    m_actionPanels[ACTION_EMAIL] = new EmailActionPnl(this, initial);
    for (ActionPanel* panel : m_actionPanels) {
        panel->Hide();
        if (panel->GetBestSize().y > 0) {
            m_currentPanel = panel;
        }
    }
    m_currentPanel->Show();
    m_inPlace = m_currentPanel;
    top->Add(m_currentPanel, 0, wxEXPAND);
    top->AddStretchSpacer();

    if (m_showAssignTo) {
        auto* assign = new wxStaticBoxSizer(wxHORIZONTAL, this, _("Assign To"));
        const wxString severities[] = {_("Informational"), _("Minor"), _("Major"), _("Severe")};
        for (int bit = 0; bit < 4; ++bit) {
            m_assignBoxes[bit] = new wxCheckBox(assign->GetStaticBox(), wxID_ANY, severities[bit]);
            assign->Add(m_assignBoxes[bit], 0, wxALL, 5);
        }
        top->Add(assign, 0, wxEXPAND | wxALL, 5);
    }

    top->Add(CreateButtonRow(this, DIALOG_OK | DIALOG_CANCEL | DIALOG_HELP, "event_action.html"), 0, wxEXPAND);
    SetSizer(top);

    Bind(wxEVT_CHOICE, &ActionDialog::OnTypeChoice, this, ID_TYPE_CHOICE);

    FitLargestPanel();
    CentreOnOwner(this);
    SelectPanel(static_cast<unsigned>(m_actionType));
    // The toolkit knows the controls' real sizes once the dialog is shown, and a
    // panel's only once it was first on screen: the e-mail panel measured before
    // is shorter than it is drawn, and the rows below it would lie under the
    // buttons. The dialog grows for it rather than hide them.
    KeepContentsInside(this);
    Bind(wxEVT_SHOW, [this](wxShowEvent& event) {
        event.Skip();
        if (!event.IsShown()) {
            StopFittingOnScreen();
            return;
        }
        // Once the toolkit has put the dialog on screen.
        CallAfter([this] {
            if (IsShown()) {
                StartFittingOnScreen();
            }
        });
    });
}

void ActionDialog::FitLargestPanel() {
    // Each panel is measured in place from the sizers' best sizes. While a taller
    // panel is in place the dialog is laid out over its contents' minimum (Layout),
    // not squeezed into its present size.
    SetMinSize(wxDefaultSize);
    wxSize fitting;
    for (ActionPanel* panel : m_actionPanels) {
        PutPanel(panel);
        ForgetBestSizes(this);
        fitting.IncTo(GetSizer()->ComputeFittingWindowSize(this));
    }
    PutPanel(m_currentPanel);
    ApplyFitting(fitting, false);
}

void ActionDialog::StartFittingOnScreen() {
    if (m_measuring >= 0) {
        return;
    }
    SetMinSize(wxDefaultSize);
    m_fitting = wxSize();
    m_measuring = 0;
    FitNextPanelOnScreen();
}

void ActionDialog::FitNextPanelOnScreen() {
    if (m_measuring >= 3) {
        m_measuring = -1;
        PutPanel(m_currentPanel);
        ApplyFitting(m_fitting, true);
        if (!m_fittedOnScreen) {
            CentreOnOwner(this);
        }
        m_fittedOnScreen = true;
        return;
    }
    // A panel's controls report sizes smaller than the toolkit draws them until
    // they were once on screen: the toolkit applies the theme to controls first
    // shown at its next frame, before it draws them. The panel's first paint after
    // it was put in place says its controls are measurable.
    ActionPanel* panel = m_actionPanels[m_measuring];
    PutPanel(panel);
    Layout();
    panel->Bind(wxEVT_PAINT, &ActionDialog::OnMeasuredPanelPainted, this);
    panel->Refresh();
}

void ActionDialog::OnMeasuredPanelPainted(wxPaintEvent& event) {
    event.Skip();
    static_cast<wxWindow*>(event.GetEventObject())->Unbind(wxEVT_PAINT, &ActionDialog::OnMeasuredPanelPainted, this);
    // Measured and swapped after the paint, not inside it; a hide meanwhile ends
    // the measuring.
    const int measured = m_measuring;
    CallAfter([this, measured] {
        if (m_measuring != measured) {
            return;
        }
        ForgetBestSizes(this);
        m_fitting.IncTo(GetSizer()->ComputeFittingWindowSize(this));
        ++m_measuring;
        FitNextPanelOnScreen();
    });
}

void ActionDialog::StopFittingOnScreen() {
    if (m_measuring < 0) {
        return;
    }
    m_actionPanels[m_measuring]->Unbind(wxEVT_PAINT, &ActionDialog::OnMeasuredPanelPainted, this);
    m_measuring = -1;
    PutPanel(m_currentPanel);
    Layout();
}

void ActionDialog::ApplyFitting(const wxSize& fitting, bool keepLarger) {
    wxSize size(fitting.x + 20, fitting.y);
    if (keepLarger) {
        size.IncTo(GetSize());
    }
    // Until the first open is fitted the whole size is the least, as
    // FitDialogToContents keeps it: a size from an older request that the toolkit
    // reports late must not be grown from (KeepContentsInside) in its place.
    SetMinSize(m_fittedOnScreen ? fitting : size);
    SetSize(size);
    Layout();
}

bool ActionDialog::Layout() {
    // A taller panel put in place, or a size from before the last growth, must not
    // squeeze the rows below the panel until the dialog has grown.
    LayOutNoSmallerThanContents(this);
    return true;
}

void ActionDialog::SelectPanel(unsigned index) {
    if (index > 2 || m_actionPanels[index] == m_currentPanel) {
        return;
    }
    m_currentPanel = m_actionPanels[index];
    if (m_measuring < 0) {
        PutPanel(m_currentPanel);
        Layout();
    }
}

void ActionDialog::PutPanel(ActionPanel* next) {
    if (next == m_inPlace) {
        return;
    }
    GetSizer()->Replace(m_inPlace, next);
    m_inPlace->Hide();
    next->Show();
    m_inPlace = next;
}

void ActionDialog::OnTypeChoice(wxCommandEvent& event) {
    SelectPanel(static_cast<unsigned>(event.GetSelection()));
}

bool ActionDialog::Validate() {
    // The toolkit's recursive check would reach the hidden panels too: only the
    // dialog's own choice and the shown panel are checked.
    wxWindow* choice = FindWindow(ID_TYPE_CHOICE);
    wxValidator* validator = choice != nullptr ? choice->GetValidator() : nullptr;
    return (validator == nullptr || validator->Validate(this)) && m_currentPanel->Validate();
}

bool ActionDialog::TransferDataToWindow() {
    wxDialog::TransferDataToWindow();
    for (int bit = 0; bit < 4; ++bit) {
        if (m_assignBoxes[bit] != nullptr) {
            m_assignBoxes[bit]->SetValue(m_assignTo[bit]);
        }
    }
    for (ActionPanel* panel : m_actionPanels) {
        panel->TransferDataToWindow();
    }
    return true;
}

bool ActionDialog::TransferDataFromWindow() {
    wxDialog::TransferDataFromWindow();
    for (int bit = 0; bit < 4; ++bit) {
        if (m_assignBoxes[bit] != nullptr) {
            m_assignTo[bit] = m_assignBoxes[bit]->GetValue();
        }
    }
    m_currentPanel->TransferDataFromWindow();
    return true;
}

ActionBase* ActionDialog::CreateAction() {
    ActionBase* action = m_currentPanel->CreateAction();
    action->SetSeverity(m_showAssignTo ? MaskFromAssignTo(m_assignTo) : 0);
    return action;
}
