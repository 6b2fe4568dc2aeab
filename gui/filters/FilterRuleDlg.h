#pragma once

// The base of the seven rule dialogs. The rule editor creates one per command for
// a new rule (null) or a stored rule of the dialog's kind, shows it modally and,
// after wxID_OK, asks it for the rule with MakeRuleData; then it destroys it.
// A dialog never deletes the rule it was given and changes it only in
// MakeRuleData, so Cancel leaves it untouched. GUI thread.

#include <wx/dialog.h>

#include <initializer_list>

#include "gui/filters/RuleForms.h"

class RuleData;
class wxCustomButton;
class wxSizer;
class wxSpinCtrl;

class FilterRuleDlg : public wxDialog {
public:
    FilterRuleDlg(wxWindow* parent, wxWindowID id, const wxString& title, const wxPoint& pos = wxDefaultPosition,
                  const wxSize& size = wxDefaultSize, long style = wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER);
    ~FilterRuleDlg() override = default;

    // After wxID_OK: the rule given to the constructor, changed in place (its not
    // flag and child rules as they were), or a new rule that the caller owns.
    virtual RuleData* MakeRuleData() = 0;

protected:
    // "&OK", "&Cancel" and "&Help" after a stretching spacer (wxHORIZONTAL), or in a
    // column followed by one (wxVERTICAL); Help opens helpPage.
    wxSizer* CreateRuleButtons(const wxString& helpPage, int orientation = wxHORIZONTAL);
    // The checks of OK: the enabling of the controls brought up to date, the
    // validators (which show their own message), the transfer into the form.
    bool ValidateAndTransfer();
    // OK refused: the focus goes to the control of the refused field
    // (controlsByField[field]) and a box captioned "Tarvine" shows the message
    // (exclamation icon for an expression's refusal, else the error icon). False
    // when check passed.
    bool ShowRefusal(const RuleCheck& check, std::initializer_list<wxWindow*> controlsByField);
    // The direction button of a pair rule and its menu: labels are the three
    // directions' button texts, menuLabels the menu entries with their mnemonics.
    wxCustomButton* CreateDirectionButton(wxWindow* parent, wxWindowID id);
    void ShowDirection(wxCustomButton* button, int direction, const wxString (&labels)[3]);
    // Pops the menu up under button; the entries have ids firstId .. firstId + 2.
    void PopupDirectionMenu(wxCustomButton* button, wxWindowID firstId, const wxString (&menuLabels)[3]);
    // A spin control for an offset or a length bound: 0 to kMaxRuleSpinValue, widened
    // to show a stored value beyond that (which OK then refuses with a message).
    static wxSpinCtrl* CreateRuleSpin(wxWindow* parent, wxWindowID id, int64_t value, int width);
    // Size as the rule dialogs take it: best size plus extra (or the fixed size),
    // that size as minimum, centred over the parent. GTK knows the height of a
    // static box's label only once it is shown, so the sizes are checked again then
    // and grown where the contents need more.
    void FitRuleDialog(const wxSize& extra, const wxSize& fixed = wxDefaultSize);

private:
    void RefitWhenShown();

    wxSize m_extra;
    bool m_refitted = false;
};
