/*
 * Edits a private copy of a filter and, on OK, either stores it or keeps it for the caller. Name
 * and comment travel through validators between the fields and m_name and m_comment, whereas
 * colour and rules are read straight from their controls. OnOk runs Validate, then
 * TransferDataFromWindow, then the optional store, and closes the dialog only if all of them
 * succeed. The dialog owns m_filter until a store or DetachFilter takes it over and leaves null
 * behind.
 */
#include "gui/filters/FilterEditDlg.h"

#include <wx/button.h>
#include <wx/clrpicker.h>
#include <wx/intl.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/valgen.h>

#include <vector>

#include "gui/base/EditorHelpers.h"
#include "gui/base/NameValidator.h"
#include "gui/filters/FilterEditForm.h"
#include "gui/filters/RuleEditCtrl.h"
#include "gui/kit/DialogFit.h"
#include "gui/kit/GuiConfig.h"
#include "gui/kit/HelpAccess.h"
#include "gui/kit/MessageDialogEx.h"
#include "gui/kit/StoredColour.h"
#include "probecore/include/FilterData.h"
#include "probecore/include/IConfigManager.h"
#include "probecore/include/IFilterConfig.h"

// m_filter is declared first in the class and so is initialised first; the name and comment
// members read from it. m_oldName keeps the name from before any edit, because a rename overwrites
// the one in m_filter.
FilterEditDlg::FilterEditDlg(wxWindow* parent, const FilterData* source, wxWindowID id, const wxString& title,
                             bool editExisting, bool saveOnOk)
    : wxDialog(parent, id, title, wxDefaultPosition, wxSize(550, 450), wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER),
      m_filter(source != nullptr ? source->Clone() : new FilterData()),
      m_editExisting(editExisting),
      m_saveOnOk(saveOnOk),
      m_oldName(m_filter->GetName()),
      m_name(m_filter->GetName()),
      m_comment(m_filter->GetComment()) {
    if (parent != nullptr) {
        SetFont(parent->GetFont());
    }
    auto* top = new wxBoxSizer(wxVERTICAL);

    auto* general = new wxStaticBoxSizer(wxVERTICAL, this, _("General"));
    auto* grid = new wxFlexGridSizer(2, 2, 5, 5);
    grid->AddGrowableCol(1);
    grid->Add(new wxStaticText(this, wxID_ANY, _("Name") + ":"), 0, wxALIGN_CENTER_VERTICAL);
    auto* nameRow = new wxBoxSizer(wxHORIZONTAL);
    m_nameText = new wxTextCtrl(this, wxID_ANY);
    m_nameText->SetMaxLength(FilterEditForm::kMaxName);
    // The validator is given the address of m_name and writes the field's text there during the
    // transfer, so the member must live as long as the field.
    m_nameText->SetValidator(NameValidator(FilterEditForm::kMaxName, &m_name,
                                           FilterEditForm::Message(FilterEditForm::Refusal::NameLength)));
    nameRow->Add(m_nameText, 1, wxALIGN_CENTER_VERTICAL);
    nameRow->Add(new wxStaticText(this, wxID_ANY, _("Colour") + ":"), 0, wxALIGN_CENTER_VERTICAL | wxLEFT, 10);
    m_colour = new wxColourPickerCtrl(this, wxID_ANY, ColourFromRGB(m_filter->GetColour()));
    nameRow->Add(m_colour, 0, wxALIGN_CENTER_VERTICAL | wxLEFT, 5);
    grid->Add(nameRow, 1, wxEXPAND);
    grid->Add(new wxStaticText(this, wxID_ANY, _("Comment") + ":"), 0, wxALIGN_CENTER_VERTICAL);
    m_commentText = new wxTextCtrl(this, wxID_ANY);
    m_commentText->SetMaxLength(FilterEditForm::kMaxComment);
    m_commentText->SetValidator(wxGenericValidator(&m_comment));
    grid->Add(m_commentText, 1, wxEXPAND);
    general->Add(grid, 1, wxEXPAND | wxALL, 5);
    top->Add(general, 0, wxEXPAND | wxALL, 5);

    auto* ruleBox = new wxStaticBoxSizer(wxVERTICAL, this, _("Rule"));
    m_rules = new RuleEditCtrl(this, m_filter->GetRuleDatas());
    ruleBox->Add(m_rules, 1, wxEXPAND | wxALL, 2);
    top->Add(ruleBox, 1, wxEXPAND | wxLEFT | wxRIGHT, 5);

    top->Add(CreateButtonRow(this, DIALOG_OK | DIALOG_CANCEL | DIALOG_HELP, "filter_create.html"), 0, wxEXPAND);

    Bind(wxEVT_BUTTON, &FilterEditDlg::OnOk, this, wxID_OK);

    SetSizer(top);
    // Fills the name and comment fields from their members, which needs the validators set above.
    // Done here, the texts are in place before the dialog is fitted.
    TransferDataToWindow();
    // 550 x 450 at least, larger where the rules made from a packet need it: a
    // fixed size cut their tree and squeezed the name field.
    FitDialogToContents(this, wxSize(550, 450));
}

// After a store or DetachFilter the pointer is null and the delete does nothing; otherwise the
// copy ends with the dialog.
FilterEditDlg::~FilterEditDlg() {
    delete m_filter;
}

FilterData* FilterEditDlg::DetachFilter() {
    FilterData* filter = m_filter;
    m_filter = nullptr;
    return filter;
}

// The validators of the fields go first, then the form's check over name, comment and the number
// of rules. It reads the controls directly, since m_name and m_comment are not updated until the
// transfer.
bool FilterEditDlg::Validate() {
    if (!wxDialog::Validate()) {
        return false;
    }
    const FilterEditForm::Refusal refusal =
        FilterEditForm::Check(m_nameText->GetValue(), m_commentText->GetValue(), m_rules->GetRuleCount());
    if (refusal == FilterEditForm::Refusal::None) {
        return true;
    }
    // A refusal about neither the name nor the comment puts the focus on the rule editor.
    wxWindow* focus = refusal == FilterEditForm::Refusal::NameLength      ? static_cast<wxWindow*>(m_nameText)
                      : refusal == FilterEditForm::Refusal::CommentLength ? static_cast<wxWindow*>(m_commentText)
                                                                          : static_cast<wxWindow*>(m_rules);
    focus->SetFocus();
    ShowMessageBox(this, FilterEditForm::Message(refusal), "Tarvine", wxOK | wxICON_ERROR);
    return false;
}

// The base call has to come first: it brings the typed texts into m_name and m_comment, which are
// then copied to the filter. With no filter held any more there is nothing to write to, and the
// transfer fails.
bool FilterEditDlg::TransferDataFromWindow() {
    if (!wxDialog::TransferDataFromWindow() || m_filter == nullptr) {
        return false;
    }
    m_filter->SetName(m_name.wc_str());
    m_filter->SetComment(m_comment.wc_str());
    m_filter->SetColour(RGBFromColour(m_colour->GetColour()));
    std::vector<RuleData*> rules;
    m_rules->GetRules(rules);
    m_filter->SetRules(rules);
    return true;
}

// The event is not skipped, so the dialog's built-in OK handling does not run as well and EndModal
// is called here alone. Each early return leaves the dialog open with the user's input still in
// the controls.
void FilterEditDlg::OnOk(wxCommandEvent&) {
    if (!Validate() || !TransferDataFromWindow()) {
        return;
    }
    if (m_saveOnOk) {
        IConfigManager* manager = GetConfigManager();
        IFilterConfig* config = manager != nullptr ? manager->GetFilterConfig() : nullptr;
        if (config == nullptr) {
            ShowMessageBox(this, _("The filter configuration is not available."), _("Add filter failed"),
                           wxOK | wxICON_ERROR);
            return;
        }
        // For a filter renamed from "A" to "B", m_filter already says "B" at this point and
        // m_oldName still says "A", which is how the stored entry can be found.
        const FilterEditForm::StoreResult stored =
            FilterEditForm::Store(*config, m_filter, m_editExisting, m_oldName);
        if (!stored.ok) {
            ShowMessageBox(this, stored.message, stored.caption, wxOK | wxICON_ERROR);
            return;
        }
        // The configuration holds the filter now, so the destructor must not delete it. After a
        // failed store the pointer is kept, and the next OK writes to the same copy again.
        m_filter = nullptr;
    }
    EndModal(wxID_OK);
}
