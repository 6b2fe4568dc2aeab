/*
 * Builds the input forms for sound, program and e-mail actions and turns their contents into
 * action objects. Values start in string members, filled from the initial action if a dynamic_cast
 * shows it to be of the panel's kind, and go from there to the controls. On confirmation the order
 * matters: Validate, then TransferDataFromWindow, then CreateAction, because CreateAction reads
 * the members and not the controls. File paths are moved by hand, as the pickers carry no
 * validator, while the text fields are bound to their members through wx validators.
 */
#include "gui/base/ActionPanel.h"

#include <wx/button.h>
#include <wx/filepicker.h>
#include <wx/intl.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/valgen.h>

#include "gui/base/EditorHelpers.h"
#include "gui/contributes/regexvalidator.h"
#include "gui/kit/MessageDialogEx.h"
#include "gui/kit/OneLineTextCtrl.h"
#include "probecore/include/ActionEmail.h"
#include "probecore/include/ActionExecute.h"
#include "probecore/include/ActionSound.h"

namespace {

// The preview button; the Events options page numbers its test button alike.
constexpr int kPlayId = wxID_RETRY;
// Length limits of the text fields, in characters. kMaxServer is also the upper bound of the
// server's length check, so the field and its validator agree; kMaxAccount serves the password
// too.
constexpr int kMaxArgument = 500;
constexpr int kMaxServer = 100;
constexpr int kMaxAccount = 50;
constexpr int kMaxAddress = 50;

// A file picker with a text field whose browse button is made small ("...").
wxFilePickerCtrl* MakeFilePicker(wxWindow* parent, const wxString& path, const wxString& wildcard) {
    auto* picker = new wxFilePickerCtrl(parent, wxID_ANY, path, _("Select a file"), wildcard, wxDefaultPosition,
                                        wxDefaultSize, wxFLP_OPEN | wxFLP_FILE_MUST_EXIST | wxFLP_USE_TEXTCTRL);
    // The browse button is an ordinary child window of the picker, found by its type and label. A
    // button with another label keeps its look.
    for (wxWindow* child : picker->GetChildren()) {
        auto* button = dynamic_cast<wxButton*>(child);
        if (button != nullptr && button->GetLabel() == "Browse") {
            button->SetWindowStyle(button->GetWindowStyle() | wxBU_EXACTFIT);
            button->SetLabel("...");
        }
    }
    return picker;
}

// Refuses an empty path: the message, then the focus on the picker.
bool RefuseEmptyPath(wxWindow* panel, wxFilePickerCtrl* picker, const wxString& message) {
    // Tests for an empty path and nothing more. The result is meant to be returned from Validate,
    // where true lets the confirmation go on.
    if (!picker->GetPath().empty()) {
        return true;
    }
    ShowMessageBox(panel, message, "Tarvine", wxOK | wxICON_WARNING);
    picker->SetFocus();
    return false;
}

}  // namespace

ActionPanel::ActionPanel(wxWindow* parent)
    : wxPanel(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxNO_BORDER) {}

// A free function, so that any preview button can bind it without a panel. Skipping the event lets
// the button's own focus handling run as well.
void StopSoundOnKillFocus(wxFocusEvent& event) {
    ActionSound::StopPlaying();
    event.Skip();
}

// --- sound ---

SoundActionPnl::SoundActionPnl(wxWindow* parent, const ActionBase* initial) : ActionPanel(parent) {
    // The cast yields null both for a missing action and for one of another kind; the path then
    // stays empty and the picker starts blank.
    if (const auto* sound = dynamic_cast<const ActionSound*>(initial)) {
        m_soundFile = sound->GetSoundFile();
    }
    auto* box = new wxStaticBoxSizer(wxVERTICAL, this, _("Play Sound"));
    m_filePicker = MakeFilePicker(this, m_soundFile, "*.wav");
    box->Add(m_filePicker, 0, wxEXPAND | wxALL, 5);
    auto* play = new wxButton(this, kPlayId, _("&Play"));
    play->Bind(wxEVT_KILL_FOCUS, &StopSoundOnKillFocus);
    box->Add(play, 0, wxALIGN_CENTER_HORIZONTAL | wxALL, 5);
    Bind(wxEVT_BUTTON, &SoundActionPnl::OnPlay, this, kPlayId);
    Bind(wxEVT_UPDATE_UI, &SoundActionPnl::OnUpdatePlay, this, kPlayId);
    auto* top = new wxBoxSizer(wxVERTICAL);
    top->Add(box, 0, wxEXPAND | wxALL, 5);
    SetSizer(top);
    Layout();
}

// Reads the picker and not m_soundFile, so a file just chosen can be heard before anything is
// transferred. The action is a temporary that is gone after the statement, which is why stopping
// goes through the static ActionSound::StopPlaying.
void SoundActionPnl::OnPlay(wxCommandEvent&) {
    // The sound action's own path, so the preview tells whether the action will play.
    // A file that does not play plays nothing and shows nothing (the log says why).
    ActionSound(m_filePicker->GetPath().wc_str()).DoAction(nullptr);
}

// Update events are sent again and again while the program is idle, so the button follows a path
// typed by hand without a handler for text changes.
void SoundActionPnl::OnUpdatePlay(wxUpdateUIEvent& event) {
    event.Enable(!m_filePicker->GetPath().empty());
}

bool SoundActionPnl::Validate() {
    return RefuseEmptyPath(this, m_filePicker, _("Please select a wav file!"));
}

bool SoundActionPnl::TransferDataFromWindow() {
    m_soundFile = m_filePicker->GetPath();
    return true;
}

ActionBase* SoundActionPnl::CreateAction() {
    return new ActionSound(m_soundFile.wc_str());
}

// --- execute ---

wxString ExecuteActionPnl::Wildcard() {
    return "All files (*)|*|Script files (*.sh;*.py;*.pl)|*.sh;*.py;*.pl";
}

ExecuteActionPnl::ExecuteActionPnl(wxWindow* parent, const ActionBase* initial) : ActionPanel(parent) {
    // For a null action or one of another kind both strings stay empty.
    if (const auto* execute = dynamic_cast<const ActionExecute*>(initial)) {
        m_command = execute->GetCommand();
        m_argument = execute->GetArgument();
    }
    auto* top = new wxBoxSizer(wxVERTICAL);

    auto* box = new wxStaticBoxSizer(wxVERTICAL, this, _("Execute"));
    auto* grid = new wxFlexGridSizer(2, 5, 5);
    // Column 1, counted from 0, holds the inputs and takes the spare width; the labels in column 0
    // keep theirs.
    grid->AddGrowableCol(1);
    grid->Add(new wxStaticText(this, wxID_ANY, _("Command") + ":"), 0, wxALIGN_CENTER_VERTICAL);
    m_filePicker = MakeFilePicker(this, m_command, Wildcard());
    grid->Add(m_filePicker, 1, wxEXPAND);
    grid->Add(new wxStaticText(this, wxID_ANY, _("Arguments") + ":"), 0, wxALIGN_CENTER_VERTICAL);
    auto* arguments = new wxTextCtrl(this, wxID_ANY);
    arguments->SetMaxLength(kMaxArgument);
    // The control is created empty. The validator copies m_argument into it when data is
    // transferred to the window and back on the way out; it keeps a pointer to the member, so the
    // member has to live as long as the control.
    arguments->SetValidator(wxGenericValidator(&m_argument));
    grid->Add(arguments, 1, wxEXPAND);
    box->Add(grid, 0, wxEXPAND | wxALL, 5);
    top->Add(box, 0, wxEXPAND | wxALL, 5);

    // The table is static and built once, so it holds the untranslated names: wxTRANSLATE merely
    // marks them for the catalogue, and wxGetTranslation looks them up each time a panel is made.
    static const struct {
        const char* placeholder;
        const char* name;
    } kParameters[] = {
        {"%d", wxTRANSLATE("Description")}, {"%t", wxTRANSLATE("Time")},      {"%s", wxTRANSLATE("Severity")},
        {"%H", wxTRANSLATE("Dst. Host")},   {"%h", wxTRANSLATE("Src. Host")}, {"%P", wxTRANSLATE("Dst. Port")},
        {"%p", wxTRANSLATE("Src. Port")},   {"%T", wxTRANSLATE("Type")},      {"%l", wxTRANSLATE("Layer")},
    };
    auto* parameters = new wxStaticBoxSizer(wxVERTICAL, this, _("Parameters"));
    // Three columns, filled row by row: the nine entries make three rows, the first being %d, %t
    // and %s.
    auto* table = new wxFlexGridSizer(3, 5, 15);
    for (const auto& parameter : kParameters) {
        table->Add(new wxStaticText(this, wxID_ANY,
                                    wxString(parameter.placeholder) + ": " + wxGetTranslation(parameter.name)));
    }
    parameters->Add(table, 0, wxALL, 5);
    top->Add(parameters, 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, 5);
    SetSizer(top);
    Layout();
}

// The field validators run first; if one refuses, the path is not tested, so the user gets one
// message at a time.
bool ExecuteActionPnl::Validate() {
    return wxWindow::Validate() &&
           RefuseEmptyPath(this, m_filePicker, _("Please select an executable file as command!"));
}

// The base call fetches the arguments through their validator; the picker has none, so its path is
// copied here.
bool ExecuteActionPnl::TransferDataFromWindow() {
    wxWindow::TransferDataFromWindow();
    m_command = m_filePicker->GetPath();
    return true;
}

ActionBase* ExecuteActionPnl::CreateAction() {
    return new ActionExecute(m_command.wc_str(), m_argument.wc_str());
}

// --- e-mail ---

EmailActionPnl::EmailActionPnl(wxWindow* parent, const ActionBase* initial) : ActionPanel(parent) {
    // The subject has no field on the panel. It is carried over from an existing e-mail action so
    // that editing does not lose it, and a new action gets the default.
    if (const auto* mail = dynamic_cast<const ActionEmail*>(initial)) {
        m_server = mail->GetServer();
        m_account = mail->GetAccount();
        m_password = mail->GetPassward();
        m_receiver = mail->GetReceiver();
        m_sender = mail->GetSender();
        m_subject = mail->GetSubject();
    } else {
        m_subject = DefaultSubject();
    }
    // Adds one label and one text field to a grid. SetValidator stores a clone, so the temporary
    // validators passed in below may end with the call.
    auto addField = [this](wxFlexGridSizer* grid, const wxString& label, int width, int limit, long style,
                           const wxValidator& validator) {
        grid->Add(new wxStaticText(this, wxID_ANY, label + ":"), 0, wxALIGN_CENTER_VERTICAL);
        auto* text = new OneLineTextCtrl(this, wxID_ANY, wxString(), wxDefaultPosition, wxSize(width, -1), style);
        text->SetMaxLength(limit);
        text->SetValidator(validator);
        grid->Add(text, 0);
    };
    auto* top = new wxBoxSizer(wxVERTICAL);

    auto* server = new wxStaticBoxSizer(wxVERTICAL, this, _("Server Information"));
    auto* serverGrid = new wxFlexGridSizer(2, 5, 5);
    serverGrid->AddGrowableCol(1);
    // The server needs 1 to 100 characters: the regular expression refuses an empty field, and the
    // length limit stops typing at 100.
    addField(serverGrid, _("SMTP Server"), 200, kMaxServer, 0,
             wxRegExValidator(MakeLengthRegex(1, kMaxServer), &m_server,
                              wxString::Format(_("The length of SMTP Server should be 1 - %d."), kMaxServer)));
    // Account and password use plain generic validators, which check nothing here, so both may be
    // left empty.
    addField(serverGrid, _("Account"), 180, kMaxAccount, 0, wxGenericValidator(&m_account));
    addField(serverGrid, _("Password"), 180, kMaxAccount, wxTE_PASSWORD, wxGenericValidator(&m_password));
    server->Add(serverGrid, 0, wxEXPAND | wxALL, 5);
    top->Add(server, 0, wxEXPAND | wxALL, 5);

    auto* options = new wxStaticBoxSizer(wxVERTICAL, this, _("Mail Options"));
    auto* optionsGrid = new wxFlexGridSizer(2, 5, 5);
    optionsGrid->AddGrowableCol(1);
    addField(optionsGrid, _("Receiver"), 200, kMaxAddress, 0,
             wxRegExValidator(EmailRegex(), &m_receiver, _("The E-mail address is invalid!")));
    addField(optionsGrid, _("Sender"), 200, kMaxAddress, 0,
             wxRegExValidator(EmailRegex(), &m_sender, _("The E-mail address is invalid!")));
    options->Add(optionsGrid, 0, wxEXPAND | wxALL, 5);
    top->Add(options, 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, 5);
    SetSizer(top);
    Layout();
}

// Relies on the inherited TransferDataFromWindow, since each field shown has a validator that
// writes to its member. The subject comes unchanged from the constructor.
ActionBase* EmailActionPnl::CreateAction() {
    auto* mail = new ActionEmail();
    mail->SetParameters(m_server.wc_str(), m_account.wc_str(), m_password.wc_str(), m_receiver.wc_str(),
                        m_sender.wc_str(), m_subject.wc_str());
    return mail;
}
