#include "gui/base/ActionDialog.h"

#include <wx/app.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/evtloop.h>
#include <wx/intl.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/statline.h>
#include <wx/stattext.h>
#include <wx/utils.h>
#include <wx/valgen.h>

#include <algorithm>

#include "gui/base/ActionPanel.h"
#include "gui/kit/DialogFit.h"
#include "gui/kit/HelpAccess.h"
#include "probecore/include/ActionBase.h"

namespace {

// Lets the toolkit do its pending work (the theme of controls just shown, their
// allocation) without wx's idle handlers and posted calls: those would lay the
// dialog out, or grow it, in the middle of a measuring pass.
void ActionDialogYieldToToolkit() {
    if (wxEventLoopBase* loop = wxEventLoopBase::GetActive()) {
        loop->YieldFor(wxEVT_CATEGORY_UI);
        return;
    }
    wxEventLoop temporary;
    wxEventLoopActivator active(&temporary);
    temporary.YieldFor(wxEVT_CATEGORY_UI);
}

}  // namespace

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

    FitLargestPanel(false);
    CentreOnOwner(this);
    SelectPanel(static_cast<unsigned>(m_actionType));
    // The toolkit knows the controls' real sizes once the dialog is shown, and a
    // panel's only once it was first on screen: the e-mail panel measured before
    // is shorter than it is drawn, and the rows below it would lie under the
    // buttons. The dialog grows for it rather than hide them.
    KeepContentsInside(this);
    Bind(wxEVT_SHOW, [this](wxShowEvent& event) {
        event.Skip();
        if (event.IsShown()) {
            // Once the toolkit has put the dialog on screen.
            CallAfter([this] {
                FitLargestPanel(true);
                if (!m_fittedOnScreen) {
                    CentreOnOwner(this);
                }
                m_fittedOnScreen = true;
            });
        }
    });
}

void ActionDialog::FitLargestPanel(bool keepLarger) {
    // Each panel is measured in place from the sizers' best sizes, and shown: a
    // panel's controls report sizes smaller than the toolkit draws them until they
    // were once on screen, which the toolkit brings about when it handles its
    // pending work. While a taller panel is in place the dialog is laid out over
    // its contents' minimum (Layout), not squeezed into its present size.
    const bool onScreen = IsShownOnScreen();
    ActionPanel* shown = m_currentPanel;
    SetMinSize(wxDefaultSize);
    wxSize fitting;
    for (ActionPanel* panel : m_actionPanels) {
        PutPanel(panel);
        ForgetBestSizes(this);
        wxSize measured = GetSizer()->ComputeFittingWindowSize(this);
        // The toolkit applies the theme to controls first shown at its next frame
        // (a few milliseconds): measured until two readings agree, a tenth of a
        // second at most, once when the dialog comes on screen.
        for (int round = 0; onScreen && round < 10; ++round) {
            Layout();
            ActionDialogYieldToToolkit();
            wxMilliSleep(10);
            ActionDialogYieldToToolkit();
            ForgetBestSizes(this);
            const wxSize again = GetSizer()->ComputeFittingWindowSize(this);
            if (again == measured && round > 0) {
                break;
            }
            measured = again;
        }
        fitting.IncTo(measured);
    }
    PutPanel(shown);
    SetMinSize(fitting);
    wxSize size(fitting.x + 20, fitting.y);
    if (keepLarger) {
        size.IncTo(GetSize());
    }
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
    PutPanel(m_actionPanels[index]);
    Layout();
}

void ActionDialog::PutPanel(ActionPanel* next) {
    if (next == m_currentPanel) {
        return;
    }
    GetSizer()->Replace(m_currentPanel, next);
    m_currentPanel->Hide();
    next->Show();
    m_currentPanel = next;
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
