#pragma once

// The modal dialog of the capture options: buffer size, capture filter, automatic
// saving of full buffers, monitoring during a capture and whether the dialog shows
// at each capture start. It edits a copy of the stored record; OK stores it
// (IGeneralConfig::SetCaptureConfig), Cancel stores nothing. GUI thread.

#include <wx/dialog.h>

#include "gui/shell/ShellCommandIds.h"
#include "probecore/include/IGeneralConfig.h"

class wxButton;
class wxCheckBox;
class wxDirPickerCtrl;
class wxStaticText;
class wxUpdateUIEvent;

// Window ids of the dialog's controls.
enum CaptureOptionDlgId {
    ID_CAPTURE_FILTER_BUTTON = ID_CAPTURE_DIALOG_FIRST,
    ID_CAPTURE_FILTER_NAME,
    ID_CAPTURE_SAVE_PATH,
    ID_CAPTURE_SAVE_PREFIX,
    ID_CAPTURE_SAVE_COUNT,
};
static_assert(static_cast<int>(ID_CAPTURE_SAVE_COUNT) <= ID_CAPTURE_DIALOG_LAST);

class CaptureOptionDlg : public wxDialog {
public:
    // parent: required (its font is used). Reads the stored options.
    CaptureOptionDlg(wxWindow* parent, const wxString& title);

    bool Validate() override;
    bool TransferDataToWindow() override;
    bool TransferDataFromWindow() override;

    // The record being edited.
    const CaptureConfig& GetConfig() const { return m_config; }

private:
    void CreateControls();
    // The filter row from filterName: "Remove" and the name while it names a saved
    // filter, else "Set..." and "None".
    void ShowFilter(bool named, const wxString& name);
    bool FilterExists() const;

    void OnUpdateAutoSave(wxUpdateUIEvent& event);
    void OnFilterButton(wxCommandEvent& event);
    void OnOK(wxCommandEvent& event);
    void OnHelp(wxCommandEvent& event);

    CaptureConfig m_config;
    wxString m_prefix;
    wxButton* m_filterButton = nullptr;
    wxStaticText* m_filterName = nullptr;
    wxDirPickerCtrl* m_savePath = nullptr;
    wxCheckBox* m_autoSave = nullptr;

    wxDECLARE_EVENT_TABLE();
};
