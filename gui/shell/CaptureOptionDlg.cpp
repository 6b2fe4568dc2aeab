/*
 * Edits a private copy of the capture options, m_config, and writes it back only when OK passes
 * validation. Most controls are tied to fields of that copy by validators; the folder path is
 * moved by hand in the two transfer methods, and the prefix goes through m_prefix. The filter row
 * has no validator: its button changes m_config.filterName directly and ShowFilter redraws the
 * row. On OK the order is validate, transfer, store, close, so a refused field leaves the stored
 * options untouched and the dialog open.
 */
#include "gui/shell/CaptureOptionDlg.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/filepicker.h>
#include <wx/intl.h>
#include <wx/sizer.h>
#include <wx/spinctrl.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/valgen.h>

#include <algorithm>

#include "gui/base/DialogSeam.h"
#include "gui/contributes/regexvalidator.h"
#include "gui/kit/DialogFit.h"
#include "gui/kit/GuiConfig.h"
#include "gui/kit/HelpAccess.h"
#include "gui/kit/MessageDialogEx.h"
#include "probecore/include/FilterData.h"
#include "probecore/include/IConfigManager.h"
#include "probecore/include/IFilterConfig.h"

namespace {

// Used for the text control's length limit, the validator's pattern and its message, which
// therefore agree.
constexpr int kMaxPrefix = 100;

// Null when there is no configuration manager; callers have to check.
IFilterConfig* FilterConfig() {
    IConfigManager* manager = GetConfigManager();
    return manager != nullptr ? manager->GetFilterConfig() : nullptr;
}

// GTK's spin control needs room for its two buttons beside the digits: 80 pixels
// when that is enough, its own width otherwise.
void AtLeast80Wide(wxWindow* control) {
    // The height of -1 leaves that dimension to the control. A best width of 60 becomes 80, one of
    // 120 stays 120.
    control->SetMinSize(wxSize(std::max(80, control->GetBestSize().x), -1));
}

// Picks one saved filter by name through the "Select Filter" dialog; empty when
// cancelled or none is chosen.
wxString PickFilterName(wxWindow* parent) {
    // A chosen filter with an empty name looks the same as a cancelled dialog to the caller.
    const FilterData* filter = DialogSeam::PickFilter(parent);
    return filter != nullptr ? wxString(filter->GetName()) : wxString();
}

}  // namespace

wxBEGIN_EVENT_TABLE(CaptureOptionDlg, wxDialog)
    EVT_UPDATE_UI(ID_CAPTURE_SAVE_PATH, CaptureOptionDlg::OnUpdateAutoSave)
    EVT_UPDATE_UI(ID_CAPTURE_SAVE_PREFIX, CaptureOptionDlg::OnUpdateAutoSave)
    EVT_UPDATE_UI(ID_CAPTURE_SAVE_COUNT, CaptureOptionDlg::OnUpdateAutoSave)
    EVT_BUTTON(ID_CAPTURE_FILTER_BUTTON, CaptureOptionDlg::OnFilterButton)
    EVT_BUTTON(wxID_OK, CaptureOptionDlg::OnOK)
    EVT_BUTTON(wxID_HELP, CaptureOptionDlg::OnHelp)
wxEND_EVENT_TABLE()

CaptureOptionDlg::CaptureOptionDlg(wxWindow* parent, const wxString& title)
    : wxDialog(parent, wxID_ANY, title, wxDefaultPosition, wxDefaultSize,
               wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX | wxRESIZE_BORDER) {
    // Set before the controls are created, because they take over the dialog's font.
    SetFont(parent->GetFont());
    if (IGeneralConfig* general = GetGeneralConfig()) {
        // Without a general configuration m_config keeps its default values and the dialog still
        // opens.
        m_config = general->GetCaptureConfig();
    }
    // Must come before CreateControls, whose transfer to the window shows m_prefix.
    m_prefix = wxString(m_config.autoSavePrefix);
    CreateControls();
    FitDialogToContents(this, wxSize(420, 0));
}

void CaptureOptionDlg::CreateControls() {
    auto* top = new wxBoxSizer(wxVERTICAL);
    const int centred = wxALL | wxALIGN_CENTER_VERTICAL;

    auto* bufferRow = new wxBoxSizer(wxHORIZONTAL);
    bufferRow->Add(new wxStaticText(this, wxID_ANY, wxString(_("Buffer Size")) + ":"), 0, centred, 5);
    auto* bufferSize = new wxSpinCtrl(this, wxID_ANY, wxEmptyString, wxDefaultPosition, wxDefaultSize,
                                      wxSP_ARROW_KEYS | wxALIGN_RIGHT, 1, 256, 1);
    AtLeast80Wide(bufferSize);
    bufferRow->Add(bufferSize, 0, centred, 5);
    bufferRow->Add(new wxStaticText(this, wxID_ANY, _("megabytes")), 0, centred, 5);
    top->Add(bufferRow, 0, wxEXPAND | wxLEFT | wxRIGHT, 5);

    auto* filterRow = new wxBoxSizer(wxHORIZONTAL);
    filterRow->Add(new wxStaticText(this, wxID_ANY, wxString(_("Filter")) + ":"), 0, centred, 5);
    // The button and the name beside it start empty; ShowFilter gives them their texts at the end
    // of this method.
    m_filterButton = new wxButton(this, ID_CAPTURE_FILTER_BUTTON, wxEmptyString);
    filterRow->Add(m_filterButton, 0, centred, 5);
    m_filterName = new wxStaticText(this, ID_CAPTURE_FILTER_NAME, wxEmptyString);
    filterRow->Add(m_filterName, 0, centred, 5);
    top->Add(filterRow, 0, wxEXPAND | wxLEFT | wxRIGHT, 5);

    auto* autoSaveBox = new wxStaticBoxSizer(wxVERTICAL, this, _("Auto Save"));
    m_autoSave = new wxCheckBox(this, wxID_ANY, _("Enable"));
    autoSaveBox->Add(m_autoSave, 0, wxALL, 5);
    auto* pathRow = new wxBoxSizer(wxHORIZONTAL);
    pathRow->Add(new wxStaticText(this, wxID_ANY, wxString(_("File Path")) + ":"), 0, centred, 5);
    m_savePath = new wxDirPickerCtrl(this, ID_CAPTURE_SAVE_PATH, wxEmptyString, _("Select a Folder"),
                                     wxDefaultPosition, wxDefaultSize, wxDIRP_USE_TEXTCTRL | wxDIRP_DIR_MUST_EXIST);
    // The picker consists of a text field and a button; this is the button, whose standard label
    // is replaced.
    if (wxWindow* browse = m_savePath->GetPickerCtrl()) {
        browse->SetLabel(_("&Browse"));
    }
    pathRow->Add(m_savePath, 1, centred, 5);
    autoSaveBox->Add(pathRow, 0, wxEXPAND, 0);
    auto* prefixRow = new wxBoxSizer(wxHORIZONTAL);
    prefixRow->Add(new wxStaticText(this, wxID_ANY, wxString(_("File Prefix")) + ":"), 0, centred, 5);
    auto* prefix = new wxTextCtrl(this, ID_CAPTURE_SAVE_PREFIX, wxEmptyString, wxDefaultPosition, wxSize(150, -1));
    // Keeps the user from typing more than the validator accepts, so what is left for the
    // validator to refuse is mainly an empty prefix.
    prefix->SetMaxLength(kMaxPrefix);
    prefixRow->Add(prefix, 0, centred, 5);
    prefixRow->AddStretchSpacer(1);
    prefixRow->Add(new wxStaticText(this, wxID_ANY, wxString(_("File Count")) + ":"), 0, centred, 5);
    auto* count = new wxSpinCtrl(this, ID_CAPTURE_SAVE_COUNT, wxEmptyString, wxDefaultPosition, wxDefaultSize,
                                 wxSP_ARROW_KEYS | wxALIGN_RIGHT, 1, 1000, 1);
    AtLeast80Wide(count);
    prefixRow->Add(count, 0, centred, 5);
    prefixRow->AddStretchSpacer(3);
    autoSaveBox->Add(prefixRow, 0, wxEXPAND, 0);
    top->Add(autoSaveBox, 0, wxEXPAND | wxALL, 5);

    auto* otherBox = new wxStaticBoxSizer(wxVERTICAL, this, _("Other Options"));
    auto* disableMonitor = new wxCheckBox(this, wxID_ANY, _("Disable monitor during capture"));
    otherBox->Add(disableMonitor, 0, wxALL, 5);
    auto* showDialog = new wxCheckBox(this, wxID_ANY, _("Show this dialog when starting capture"));
    otherBox->Add(showDialog, 0, wxALL, 5);
    top->Add(otherBox, 0, wxEXPAND | wxALL, 5);

    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    buttons->AddStretchSpacer(1);
    auto* ok = new wxButton(this, wxID_OK, _("&OK"));
    ok->SetDefault();
    buttons->Add(ok, 0, centred, 5);
    buttons->Add(new wxButton(this, wxID_CANCEL, _("&Cancel")), 0, centred, 5);
    buttons->Add(new wxButton(this, wxID_HELP, _("&Help")), 0, centred, 5);
    top->Add(buttons, 0, wxEXPAND | wxBOTTOM, 3);
    SetSizer(top);

    // SetValidator stores a clone, so passing a temporary is fine, but the clone keeps the address
    // of the field. m_config must therefore stay a member of the dialog and not be replaced by an
    // object that lives elsewhere.
    bufferSize->SetValidator(wxGenericValidator(&m_config.bufferSize));
    m_autoSave->SetValidator(wxGenericValidator(&m_config.autoSaveEnable));
    count->SetValidator(wxGenericValidator(&m_config.autoSaveCount));
    disableMonitor->SetValidator(wxGenericValidator(&m_config.disableMonitor));
    showDialog->SetValidator(wxGenericValidator(&m_config.showDialog));
    // The pattern becomes "^.{1,100}$". The validator works on a wxString while the record holds a
    // standard wide string, hence the detour over m_prefix.
    prefix->SetValidator(wxRegExValidator(wxString::Format("^.{%d,%d}$", 1, kMaxPrefix), &m_prefix,
                                          wxString::Format(_("The length of file prefix should be 1 - %d."),
                                                           kMaxPrefix)));
    // The validators were attached after the controls were made, so the values are loaded here
    // explicitly. The dialog loads them again when it is shown, with the same result.
    TransferDataToWindow();
    // The stored name stays as it is, even when no saved filter has it any more.
    ShowFilter(FilterExists(), wxString(m_config.filterName));
}

// Looks the name up anew on each call, so a filter deleted in the meantime counts as not there. An
// empty name means no filter and is not looked up.
bool CaptureOptionDlg::FilterExists() const {
    IFilterConfig* filters = FilterConfig();
    return filters != nullptr && !m_config.filterName.empty() && filters->GetFilter(m_config.filterName) != nullptr;
}

// The name is used only when named is true. The new texts can differ in width, so the row has to
// be laid out again.
void CaptureOptionDlg::ShowFilter(bool named, const wxString& name) {
    m_filterButton->SetLabel(named ? _("Remove") : _("Set..."));
    m_filterName->SetLabel(named ? name : wxString(_("None")));
    Layout();
}

// The base class runs the validators of the child controls; the folder picker has none and is set
// by hand afterwards.
bool CaptureOptionDlg::TransferDataToWindow() {
    if (!wxDialog::TransferDataToWindow()) {
        return false;
    }
    m_savePath->SetPath(wxString(m_config.autoSavePath));
    return true;
}

bool CaptureOptionDlg::TransferDataFromWindow() {
    // Has to run first: it fills m_prefix from the text control, and the next line copies m_prefix
    // into the record.
    wxDialog::TransferDataFromWindow();
    m_config.autoSavePrefix = m_prefix.ToStdWstring();
    m_config.autoSavePath = m_savePath->GetPath().ToStdWstring();
    return true;
}

// Three steps in a fixed order: bring the enabled states up to date, let the validators check
// their controls, then check the folder. The last two depend on the first, as with auto save off
// neither an empty prefix nor an empty path should hold up OK.
bool CaptureOptionDlg::Validate() {
    // The auto-save fields follow the check box at once, not only at the next
    // update-UI pass: a disabled field is not checked.
    const bool autoSave = m_autoSave->GetValue();
    for (int id : {ID_CAPTURE_SAVE_PATH, ID_CAPTURE_SAVE_PREFIX, ID_CAPTURE_SAVE_COUNT}) {
        FindWindow(id)->Enable(autoSave);
    }
    if (!wxDialog::Validate()) {
        return false;
    }
    // The picker was enabled or disabled just above, so this asks for a path only while auto save
    // is on.
    if (m_savePath->IsEnabled() && m_savePath->GetPath().empty()) {
        ShowMessageBox(this, _("The file path is invalid!"), "Tarvine", wxOK | wxICON_ERROR);
        return false;
    }
    return true;
}

// wxWidgets sends update events in idle time for each of the three controls in the event table, so
// they follow the check box without a click handler of its own.
void CaptureOptionDlg::OnUpdateAutoSave(wxUpdateUIEvent& event) {
    event.Enable(m_autoSave->GetValue());
}

// One button with two meanings, decided by whether the filter exists now and not by the label.
// With an existing filter it removes the name at once; otherwise it opens the picker. Both change
// only m_config, so Cancel in this dialog still discards the choice.
void CaptureOptionDlg::OnFilterButton(wxCommandEvent&) {
    if (FilterExists()) {
        m_config.filterName.clear();
        ShowFilter(false, wxString());
        return;
    }
    IFilterConfig* filters = FilterConfig();
    if (filters == nullptr) {
        return;
    }
    // Cancel changes nothing.
    const wxString name = PickFilterName(this);
    if (name.empty()) {
        return;
    }
    m_config.filterName = name.ToStdWstring();
    ShowFilter(true, name);
}

// The event is not skipped, so wxDialog's own OK handling does not run and this method has to
// validate, transfer and close by itself. Without a general configuration nothing is stored, yet
// the dialog ends with wxID_OK and GetConfig still returns the edited record.
void CaptureOptionDlg::OnOK(wxCommandEvent&) {
    if (!Validate()) {
        return;
    }
    TransferDataFromWindow();
    if (IGeneralConfig* general = GetGeneralConfig()) {
        general->SetCaptureConfig(m_config);
    }
    EndModal(wxID_OK);
}

void CaptureOptionDlg::OnHelp(wxCommandEvent&) {
    ShowHelpSection(this, "capture_option.html");
}
