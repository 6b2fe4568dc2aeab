/*
 * Shows one application record in a modal dialog and writes it back on OK. The constructor builds
 * the controls from the record, and update-UI handlers keep them enabled or greyed to match
 * m_baseOnPort, the dialog's working copy of the recognition method. OK runs Validate, which
 * gathers the inputs for CheckAppEditInput, and then TransferDataFromWindow, which stores the
 * fields. The smell rule takes another path: the rule menu's actions replace the filter in the
 * record at once, so it does not wait for OK. The record is held by reference and must outlive the
 * dialog.
 */
#include "gui/hosts/AppEditDlg.h"

#include <wx/bmpbuttn.h>
#include <wx/button.h>
#include <wx/choice.h>
#include <wx/dcmemory.h>
#include <wx/intl.h>
#include <wx/menu.h>
#include <wx/radiobut.h>
#include <wx/regex.h>
#include <wx/sizer.h>
#include <wx/spinctrl.h>
#include <wx/statbox.h>
#include <wx/statline.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "gui/base/DialogSeam.h"
#include "gui/base/SharedHelpers.h"
#include "gui/contributes/tooltips.h"
#include "gui/kit/DialogFit.h"
#include "gui/kit/HelpAccess.h"
#include "gui/kit/MessageDialogEx.h"
#include "probecore/include/EditableName.h"
#include "probecore/include/FilterData.h"
#include "probecore/include/IProtoConfig.h"

namespace {

void Warn(wxWindow* parent, const wxString& message) {
    ShowMessageBox(parent, message, "Tarvine", wxOK | wxICON_EXCLAMATION);
}

// The rule menu's button: a black triangle pointing right, 12 x 14.
wxBitmap TriangleBitmap() {
    wxBitmap bitmap(12, 14);
    wxMemoryDC dc(bitmap);
    dc.SetBackground(*wxWHITE_BRUSH);
    dc.Clear();
    dc.SetBrush(*wxBLACK_BRUSH);
    dc.SetPen(*wxBLACK_PEN);
    const wxPoint triangle[] = {{3, 2}, {3, 11}, {8, 6}};
    dc.DrawPolygon(3, triangle);
    // The bitmap must leave the memory DC before it gets a mask or is drawn elsewhere; a bitmap
    // still selected into a DC cannot be used that way.
    dc.SelectObject(wxNullBitmap);
    // White becomes transparent, so the button's own face shows around the triangle. The bitmap
    // takes ownership of the mask.
    bitmap.SetMask(new wxMask(bitmap, *wxWHITE));
    return bitmap;
}

// A radio button with a line filling the rest of its row.
wxSizer* RadioRow(wxRadioButton* button) {
    // The line is made a child of the button's parent, which puts both inside the static box
    // rather than directly on the dialog.
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    row->Add(button, 0, wxALIGN_CENTER_VERTICAL);
    row->Add(new wxStaticLine(button->GetParent()), 1, wxALIGN_CENTER_VERTICAL | wxLEFT, 5);
    return row;
}

}  // namespace

// The pattern decides the form and the numbers allowed; what it cannot express, the order of a
// range, is checked afterwards. For "80-90" the dash is at 2, so "80" and "90" are compared and
// pass, while "90-80" fails on first <= second. A text without a dash is settled by the pattern
// alone.
bool IsValidPortText(const wxString& text) {
    // Compiled once, at the first call, and kept for the later ones. A pattern that failed to
    // compile makes every text invalid rather than valid.
    static const wxRegEx pattern(MakePortListRegex(), wxRE_ADVANCED);
    if (!pattern.IsValid() || !pattern.Matches(text)) {
        return false;
    }
    const int dash = text.Find('-');
    if (dash == wxNOT_FOUND) {
        return true;
    }
    unsigned long first = 0;
    unsigned long second = 0;
    return text.Left(size_t(dash)).ToULong(&first) && text.Mid(size_t(dash) + 1).ToULong(&second) &&
           first <= second;
}

// Stops at the first failure, so the user hears of one problem at a time, in the order name,
// ports, rule. It touches no control, which lets it run without a dialog. A disabled name or port
// field is not checked, as the user could not correct it.
AppEditField CheckAppEditInput(const AppEditInput& input, wxString& message) {
    // The policy every editor of a kept name applies, and protocol.xml's load: the
    // name in its kept form (the dialog stores that form), then checked.
    if (input.nameEnabled) {
        message = NameRefusalMessage(EditableNameForm(input.name.ToStdWstring()), AppEditDlg::kMaxName,
                                     wxString::Format(_("The length of protocol name should be 1 - %d."),
                                                      int(AppEditDlg::kMaxName)));
        if (!message.empty()) {
            return APP_FIELD_NAME;
        }
    }
    if (input.portsEnabled && !IsValidPortText(input.ports)) {
        message = _("Port format invalid!");
        return APP_FIELD_PORTS;
    }
    // A rule is required only for recognition by smelling; by port, a record may be stored with no
    // filter.
    if (!input.baseOnPort && !input.hasSmellRule) {
        message = _("Please set smell rule!");
        return APP_FIELD_RULE;
    }
    return APP_FIELD_NONE;
}

AppEditDlg::AppEditDlg(wxWindow* parent, const wxString& title, ApplicationConfig& record, bool builtIn)
    : wxDialog(parent, wxID_ANY, title, wxDefaultPosition, wxDefaultSize,
               wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX | wxRESIZE_BORDER),
      m_record(record),
      m_builtIn(builtIn),
      m_baseOnPort(record.baseOnPort) {
    // The font is set before the controls are made so that they inherit it and the final fit
    // measures the text as it will be shown.
    if (parent != nullptr) {
        SetFont(parent->GetFont());
    }
    CreateControls();
    // These are the fields TransferDataFromWindow leaves alone for a built-in application; the two
    // places have to agree, or a change the user could make would be dropped on OK.
    if (m_builtIn) {
        m_name->Disable();
        m_description->Disable();
        m_bySmell->Disable();
    }
    RefreshRuleText();
    FitDialogToContents(this, wxSize(0, 0), 40);

    // The handlers are bound once the controls exist and hold their first values, so nothing sent
    // while they are being filled reaches a handler.
    Bind(wxEVT_BUTTON, &AppEditDlg::OnRuleMenu, this, ID_RULE_BUTTON);
    Bind(wxEVT_BUTTON, &AppEditDlg::OnHelp, this, wxID_HELP);
    // The two-id form of Bind covers an inclusive range, so the order of the enum in the header
    // matters. ID_RULE_BUTTON to ID_SMELL_COUNT, for instance, is 6000 to 6002 and takes in
    // ID_RULE_TEXT; an id inserted between them would be greyed along with the smell controls.
    Bind(wxEVT_RADIOBUTTON, &AppEditDlg::OnRecognitionMethod, this, ID_BY_PORT, ID_BY_SMELL);
    Bind(wxEVT_UPDATE_UI, &AppEditDlg::OnUpdatePortControls, this, ID_PORTS, ID_TRANSPORT);
    Bind(wxEVT_UPDATE_UI, &AppEditDlg::OnUpdateSmellControls, this, ID_RULE_BUTTON, ID_SMELL_COUNT);
    Bind(wxEVT_MENU, [this](wxCommandEvent&) { CreateRule(); }, ID_CREATE_RULE);
    Bind(wxEVT_MENU, [this](wxCommandEvent&) { EditRule(); }, ID_EDIT_RULE);
    Bind(wxEVT_MENU, [this](wxCommandEvent&) { RemoveRule(); }, ID_REMOVE_RULE);
    Bind(wxEVT_MENU, [this](wxCommandEvent&) { CopyFromFilter(); }, ID_COPY_FROM_FILTER);
    Bind(wxEVT_MENU, [this](wxCommandEvent&) { SaveToFilter(); }, ID_SAVE_TO_FILTER);
}

void AppEditDlg::CreateControls() {
    auto* top = new wxBoxSizer(wxVERTICAL);

    auto* first = new wxBoxSizer(wxHORIZONTAL);
    first->Add(new wxStaticText(this, wxID_ANY, _("Protocol Name") + ":"), 0, wxALIGN_CENTER_VERTICAL);
    m_name = new wxTextCtrl(this, wxID_ANY, m_record.name, wxDefaultPosition, wxSize(130, -1));
    first->Add(m_name, 1, wxALIGN_CENTER_VERTICAL | wxLEFT | wxRIGHT, 5);
    first->Add(new wxStaticText(this, wxID_ANY, _("Max Flows") + ":"), 0, wxALIGN_CENTER_VERTICAL | wxLEFT, 10);
    m_maxFlows = new wxSpinCtrl(this, wxID_ANY, wxEmptyString, wxDefaultPosition, wxDefaultSize,
                                wxSP_ARROW_KEYS | wxALIGN_RIGHT, 100, 50000, 100);
    // Clamped as unsigned before the cast, so a huge stored value cannot turn negative: 4000000000
    // shows as 50000 and 0 as 100. As OK writes back what the control shows, an out-of-range value
    // is replaced by the clamped one even if the user leaves it alone.
    m_maxFlows->SetValue(int(std::clamp<uint32_t>(m_record.maxFlows, 100, 50000)));
    first->Add(m_maxFlows, 0, wxALIGN_CENTER_VERTICAL | wxLEFT, 5);
    top->Add(first, 0, wxEXPAND | wxALL, 10);

    auto* second = new wxBoxSizer(wxHORIZONTAL);
    second->Add(new wxStaticText(this, wxID_ANY, _("Short Description") + ":"), 0, wxALIGN_CENTER_VERTICAL);
    m_description = new wxTextCtrl(this, wxID_ANY, m_record.description, wxDefaultPosition, wxSize(280, -1));
    m_description->SetMaxLength(200);
    second->Add(m_description, 1, wxALIGN_CENTER_VERTICAL | wxLEFT, 5);
    top->Add(second, 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, 10);

    auto* box = new wxStaticBoxSizer(wxVERTICAL, this, _("Recognition Method"));
    wxWindow* boxParent = box->GetStaticBox();
    // wxRB_GROUP starts the group; m_bySmell is made later under the same parent without that
    // style and so joins it, which makes the two exclude each other.
    m_byPort = new wxRadioButton(boxParent, ID_BY_PORT, _("Base on Port"), wxDefaultPosition, wxDefaultSize,
                                 wxRB_GROUP);
    box->Add(RadioRow(m_byPort), 0, wxEXPAND | wxALL, 5);
    auto* ports = new wxFlexGridSizer(2, 5, 5);
    ports->Add(new wxStaticText(boxParent, wxID_ANY, _("Port") + ":"), 0, wxALIGN_CENTER_VERTICAL);
    m_ports = new wxTextCtrl(boxParent, ID_PORTS, wxString::FromUTF8(m_record.ports), wxDefaultPosition,
                             wxSize(120, -1));
    SetTooltip(m_ports, PortFormatHelpText());
    ports->Add(m_ports, 0, wxALIGN_CENTER_VERTICAL);
    ports->Add(new wxStaticText(boxParent, wxID_ANY, _("Transport Protocol") + ":"), 0, wxALIGN_CENTER_VERTICAL);
    const wxString transports[] = {_("UDP Only"), _("TCP Only"), _("TCP/UDP")};
    m_transport = new wxChoice(boxParent, ID_TRANSPORT, wxDefaultPosition, wxSize(120, -1), 3, transports);
    // A stored type out of range shows as both.
    m_transport->SetSelection(m_record.transType >= 1 && m_record.transType <= 3 ? m_record.transType - 1 : 2);
    ports->Add(m_transport, 0, wxALIGN_CENTER_VERTICAL);
    box->Add(ports, 0, wxLEFT | wxBOTTOM, 15);

    m_bySmell = new wxRadioButton(boxParent, ID_BY_SMELL, _("Base on Smelling"));
    box->Add(RadioRow(m_bySmell), 0, wxEXPAND | wxALL, 5);
    auto* rule = new wxBoxSizer(wxHORIZONTAL);
    rule->Add(new wxStaticText(boxParent, wxID_ANY, _("Smell Rule") + ":"), 0, wxALIGN_CENTER_VERTICAL);
    m_ruleText = new wxTextCtrl(boxParent, ID_RULE_TEXT, wxEmptyString, wxDefaultPosition, wxSize(160, -1),
                                wxTE_READONLY);
    rule->Add(m_ruleText, 1, wxALIGN_CENTER_VERTICAL | wxLEFT, 5);
    rule->Add(new wxBitmapButton(boxParent, ID_RULE_BUTTON, TriangleBitmap()), 0, wxALIGN_CENTER_VERTICAL | wxLEFT, 2);
    box->Add(rule, 0, wxEXPAND | wxLEFT | wxRIGHT, 15);
    auto* count = new wxBoxSizer(wxHORIZONTAL);
    count->Add(new wxStaticText(boxParent, wxID_ANY, _("Smell the first")), 0, wxALIGN_CENTER_VERTICAL);
    m_smellCount = new wxSpinCtrl(boxParent, ID_SMELL_COUNT, wxEmptyString, wxDefaultPosition, wxDefaultSize,
                                  wxSP_ARROW_KEYS, 1, 50, 5);
    // Held to the control's own range: a stored 0 shows as 1, and 200 as 50.
    m_smellCount->SetValue(std::clamp<int>(m_record.smellCount, 1, 50));
    count->Add(m_smellCount, 0, wxALIGN_CENTER_VERTICAL | wxLEFT | wxRIGHT, 5);
    count->Add(new wxStaticText(boxParent, wxID_ANY, _("packets in a flow")), 0, wxALIGN_CENTER_VERTICAL);
    box->Add(count, 0, wxLEFT | wxTOP | wxBOTTOM, 15);
    top->Add(box, 1, wxEXPAND | wxLEFT | wxRIGHT, 10);

    top->Add(CreateButtonRow(this), 0, wxEXPAND | wxALL, 5);

    (m_baseOnPort ? m_byPort : m_bySmell)->SetValue(true);
    SetSizer(top);
}

// Called after each change of the record's filter, as the text field keeps no link to it. Both
// branches set the font style, because a rule can come and go while the dialog is open; italics
// tell the placeholder from a filter's name. ChangeValue sets the text without sending a text
// event.
void AppEditDlg::RefreshRuleText() {
    wxFont font = m_ruleText->GetFont();
    if (m_record.smellFilter != nullptr) {
        font.SetStyle(wxFONTSTYLE_NORMAL);
        m_ruleText->SetFont(font);
        m_ruleText->ChangeValue(m_record.smellFilter->GetName());
    } else {
        font.SetStyle(wxFONTSTYLE_ITALIC);
        m_ruleText->SetFont(font);
        m_ruleText->ChangeValue(_("[No smell rule]"));
    }
}

// Serves both the greying of the port controls and Validate, so a port text the user cannot reach
// does not block OK. The built-in application of type kOthersType has no editable ports even when
// it is recognised by port.
bool AppEditDlg::PortsEnabled() const {
    return m_baseOnPort && !(m_builtIn && m_record.appType == kOthersType);
}

void AppEditDlg::OnUpdatePortControls(wxUpdateUIEvent& event) {
    event.Enable(PortsEnabled());
}

void AppEditDlg::OnUpdateSmellControls(wxUpdateUIEvent& event) {
    event.Enable(!m_baseOnPort);
}

// Only the flag changes here. The update-UI handlers read it at the next idle pass and grey the
// other method's controls; the record receives it on OK.
void AppEditDlg::OnRecognitionMethod(wxCommandEvent& event) {
    m_baseOnPort = event.GetId() == ID_BY_PORT;
}

void AppEditDlg::OnHelp(wxCommandEvent&) {
    ShowHelpSection(this, "proto_about.html");
}

// The entries follow the state of the rule: with a filter they are Edit, Remove, Copy and Save,
// without one just Create and Copy. The commands travel up from the window the menu pops up on to
// the dialog, where the constructor bound them.
void AppEditDlg::OnRuleMenu(wxCommandEvent& event) {
    wxMenu menu;
    if (m_record.smellFilter != nullptr) {
        menu.Append(ID_EDIT_RULE, _("&Edit..."));
        menu.Append(ID_REMOVE_RULE, _("&Remove"));
    } else {
        menu.Append(ID_CREATE_RULE, _("&Create..."));
    }
    menu.AppendSeparator();
    menu.Append(ID_COPY_FROM_FILTER, _("Copy &From Filter..."));
    if (m_record.smellFilter != nullptr) {
        menu.Append(ID_SAVE_TO_FILTER, _("&Save To Filter..."));
    }
    auto* button = dynamic_cast<wxWindow*>(event.GetEventObject());
    PopupMenuAt(button != nullptr ? button->GetParent() : this, button != nullptr ? button : this, &menu, wxRIGHT);
}

// The old filter is deleted only once the editor has returned a new one, so a null result leaves
// the rule as it was. The record then owns the returned object.
void AppEditDlg::CreateRule() {
    if (FilterData* created = DialogSeam::EditFilter(this, nullptr, _("Create Smell Rule"))) {
        delete m_record.smellFilter;
        m_record.smellFilter = created;
        RefreshRuleText();
    }
}

void AppEditDlg::EditRule() {
    if (m_record.smellFilter == nullptr) {
        return;
    }
    // The editor is given the current filter but has to return a separate object: the old one is
    // deleted before the new one is stored.
    if (FilterData* edited = DialogSeam::EditFilter(this, m_record.smellFilter, _("Edit Smell Rule"))) {
        delete m_record.smellFilter;
        m_record.smellFilter = edited;
        RefreshRuleText();
    }
}

void AppEditDlg::RemoveRule() {
    delete m_record.smellFilter;
    m_record.smellFilter = nullptr;
    RefreshRuleText();
}

void AppEditDlg::CopyFromFilter() {
    // Only a filter actually picked replaces the rule.
    const FilterData* picked = DialogSeam::PickFilter(this);
    if (picked == nullptr) {
        return;
    }
    // The picked filter stays with its owner and the record gets a clone, so later edits of the
    // rule do not reach the filter it came from.
    FilterData* copy = picked->Clone();
    delete m_record.smellFilter;
    m_record.smellFilter = copy;
    RefreshRuleText();
}

// The record keeps its pointer, and a later Edit, Copy or Remove will still delete that filter.
void AppEditDlg::SaveToFilter() {
    if (m_record.smellFilter != nullptr) {
        DialogSeam::AddFilter(this, m_record.smellFilter, _("Save Filter"));
    }
}

// wxWidgets calls this when OK is pressed and goes on to TransferDataFromWindow only if it returns
// true; false keeps the dialog open. Whether there is a rule is read from the record, because the
// rule actions have already changed it there.
bool AppEditDlg::Validate() {
    AppEditInput input;
    input.name = m_name->GetValue();
    input.nameEnabled = !m_builtIn;
    input.ports = m_ports->GetValue();
    input.portsEnabled = PortsEnabled();
    input.baseOnPort = m_baseOnPort;
    input.hasSmellRule = m_record.smellFilter != nullptr;
    wxString message;
    const AppEditField field = CheckAppEditInput(input, message);
    if (field == APP_FIELD_NONE) {
        return true;
    }
    wxWindow* focus = field == APP_FIELD_NAME ? static_cast<wxWindow*>(m_name)
                      : field == APP_FIELD_PORTS ? static_cast<wxWindow*>(m_ports)
                                                 : static_cast<wxWindow*>(m_ruleText);
    focus->SetFocus();
    Warn(this, message);
    return false;
}

// Relies on Validate having passed: the name is put through the same EditableNameForm the check
// used, so the stored name is exactly the one that was accepted.
bool AppEditDlg::TransferDataFromWindow() {
    m_record.maxFlows = uint32_t(m_maxFlows->GetValue());
    if (!m_builtIn) {
        m_record.name = EditableNameForm(m_name->GetValue().ToStdWstring());
        m_record.description = m_description->GetValue().ToStdWstring();
        m_record.baseOnPort = m_baseOnPort;
    }
    // The reverse of the mapping in CreateControls: entry 0 is stored as 1 and entry 2 as 3. A
    // type that was out of range is therefore stored as 3 after OK.
    m_record.transType = uint16_t(m_transport->GetSelection() + 1);
    // A port text that was not checked (recognition by smelling, "Others") is kept
    // only when it is valid; otherwise the stored ports stay.
    const wxString ports = m_ports->GetValue();
    // With recognition by smelling, "90-80" in the greyed field does not stop OK; it is just not
    // stored.
    if (IsValidPortText(ports)) {
        m_record.ports = ports.ToStdString(wxConvUTF8);
    }
    m_record.smellCount = uint16_t(m_smellCount->GetValue());
    return true;
}
