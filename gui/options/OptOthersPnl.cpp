/*
 * Edits a handful of unrelated program settings: open file count, interface font, address
 * resolution, maximized windows and a refresh interval. Members mirror the settings and are
 * exchanged with the controls by the window's data transfer, except the font, which lives in its
 * picker, and the interval, which has no control. ApplyChanges hands each value to its own setter
 * and turns the results of two of them into restart flags.
 */
#include "gui/options/OptOthersPnl.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/fontpicker.h>
#include <wx/intl.h>
#include <wx/sizer.h>
#include <wx/spinctrl.h>
#include <wx/valgen.h>

#include "gui/contributes/tooltips.h"
#include "gui/kit/GuiConfig.h"
#include "gui/options/OptionsCommandIds.h"
#include "probecore/include/IGeneralConfig.h"

OptOthersPnl::OptOthersPnl(wxWindow* parent, const wxString& title) : OptBasePanel(parent, title) {
    IGeneralConfig* general = GetGeneralConfig();
    if (general != nullptr) {
        m_files = ClampToRange(general->GetMaxTraceFiles(), OptionLimits::kFilesMin, OptionLimits::kFilesMax);
        // Carried along unchanged for ApplyChanges; only the reset gives it another value.
        m_interval = general->GetUpdateInterval();
        m_maximize = general->IsMaximized();
        m_resolve = general->GetResolution();
    }

    auto* top = new wxBoxSizer(wxVERTICAL);
    auto* grid = new wxFlexGridSizer(2, 5, 10);
    grid->AddGrowableCol(1);
    grid->Add(MakeLabel(this, _("Number of files open concurrently")), 0, wxALIGN_CENTER_VERTICAL);
    grid->Add(MakeSpin(this, ID_OPT_OTHERS_FILES, OptionLimits::kFilesMin, OptionLimits::kFilesMax, &m_files),
              0, wxALIGN_CENTER_VERTICAL);
    grid->Add(MakeLabel(this, _("Interface font")), 0, wxALIGN_CENTER_VERTICAL);
    m_font = new wxFontPickerCtrl(
        this, ID_OPT_OTHERS_FONT, general != nullptr ? general->GetFont() : IGeneralConfig::GetDefaultFont(),
        wxDefaultPosition, wxDefaultSize, wxFNTP_FONTDESC_AS_LABEL | wxFNTP_USEFONT_FOR_LABEL);
    m_font->SetMaxPointSize(OptionLimits::kFontMaxPoints);
    grid->Add(m_font, 0, wxALIGN_CENTER_VERTICAL);
    top->Add(grid, 0, wxEXPAND | wxALL, 5);

    auto* resolve =
        new wxCheckBox(this, ID_OPT_OTHERS_RESOLVE,
                       _("Try to resolve address by name-table and the analyzed result of DNS module"));
    SetTooltip(resolve, _("Enable this option will slow the sorting of address columns"));
    // The validators keep pointers to members, which live as long as the page that owns the
    // controls.
    resolve->SetValidator(wxGenericValidator(&m_resolve));
    top->Add(resolve, 0, wxALL, 5);
    auto* maximize = new wxCheckBox(this, ID_OPT_OTHERS_MAXIMIZE, _("Always maximize windows when launched"));
    maximize->SetValidator(wxGenericValidator(&m_maximize));
    top->Add(maximize, 0, wxALL, 5);
    top->AddStretchSpacer();
    top->Add(new wxButton(this, wxID_DEFAULT, _("Reset to &Default")), 0, wxALL, 5);
    // Copies the members into the finished controls; without it the boxes would not show the
    // stored settings.
    TransferDataToWindow();
    FinishPage(top);
    // A stored count out of range is shown in range and stored back so.
    if (general != nullptr && m_files != general->GetMaxTraceFiles()) {
        MarkModified(0);
    }

    Bind(wxEVT_SPINCTRL, &OptOthersPnl::OnRestartValueChanged, this, ID_OPT_OTHERS_FILES);
    Bind(wxEVT_FONTPICKER_CHANGED, &OptOthersPnl::OnRestartValueChanged, this, ID_OPT_OTHERS_FONT);
    Bind(wxEVT_CHECKBOX, &OptOthersPnl::OnLiveValueChanged, this, ID_OPT_OTHERS_RESOLVE);
    Bind(wxEVT_CHECKBOX, &OptOthersPnl::OnValueChanged, this, ID_OPT_OTHERS_MAXIMIZE);
    Bind(wxEVT_BUTTON, &OptOthersPnl::OnResetDefault, this, wxID_DEFAULT);
}

bool OptOthersPnl::ApplyChanges(wxString& reason) {
    IGeneralConfig* general = GetGeneralConfig();
    if (general == nullptr) {
        reason = _("The configuration is not available.");
        return false;
    }
    // Refreshes the file count and the two switches from the controls. It must run before the
    // setters, which take the members.
    if (!TransferDataFromWindow()) {
        reason = _("A value is out of its range.");
        return false;
    }
    // The setter's result decides the flag, so a file count it does not report as changed asks for
    // no restart.
    if (general->SetMaxTraceFiles(m_files)) {
        AddRestartFlags(RESTART_TRACE_FILE);
    }
    // Without a reset this hands back the interval read when the page was built.
    if (general->SetUpdateInterval(m_interval)) {
        AddRestartFlags(RESTART_EITHER);
    }
    // The default font is stored as an empty description: write only a new font.
    if (m_font->GetSelectedFont() != general->GetFont()) {
        general->SetFont(m_font->GetSelectedFont());
    }
    general->SetMaximized(m_maximize);
    general->SetResolution(m_resolve);
    return true;
}

// Puts defaults into the members and then transfers them to the controls; the configuration is
// written only by ApplyChanges. No configuration object is needed, since the defaults are
// constants and a static font.
void OptOthersPnl::OnResetDefault(wxCommandEvent&) {
    m_files = OptionLimits::kFilesDefault;
    m_interval = OptionLimits::kIntervalDefault;
    m_maximize = false;
    // The resolve check box keeps what it shows: the reset leaves it alone.
    if (auto* resolve = dynamic_cast<wxCheckBox*>(FindWindow(ID_OPT_OTHERS_RESOLVE))) {
        // The transfer below writes m_resolve into the box as well. If the user has just cleared
        // the box while m_resolve is still true, skipping this step would tick it again.
        m_resolve = resolve->GetValue();
    }
    // Set directly because the data transfer does not cover the font.
    m_font->SetSelectedFont(IGeneralConfig::GetDefaultFont());
    TransferDataToWindow();
    MarkModified(RESTART_PROGRAM);
}
