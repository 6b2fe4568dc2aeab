#include "gui/filters/FilterRuleDlg.h"

#include <wx/button.h>
#include <wx/intl.h>
#include <wx/menu.h>
#include <wx/sizer.h>
#include <wx/spinctrl.h>

#include <algorithm>
#include <climits>

#include "gui/base/BitmapCache.h"
#include "gui/base/SharedHelpers.h"
#include "gui/contributes/custombtn.h"
#include "gui/kit/DialogFit.h"
#include "gui/kit/HelpAccess.h"
#include "gui/kit/MessageDialogEx.h"

FilterRuleDlg::FilterRuleDlg(wxWindow* parent, wxWindowID id, const wxString& title, const wxPoint& pos,
                             const wxSize& size, long style)
    : wxDialog(parent, id, title, pos, size, style) {
    if (parent != nullptr) {
        SetFont(parent->GetFont());
    }
}

wxSizer* FilterRuleDlg::CreateRuleButtons(const wxString& helpPage, int orientation) {
    return CreateButtonRow(this, DIALOG_OK | DIALOG_CANCEL | DIALOG_HELP, helpPage, orientation);
}

bool FilterRuleDlg::ValidateAndTransfer() {
    // Update-UI runs at idle time; a control it disables must not be checked now.
    UpdateWindowUI(wxUPDATE_UI_RECURSE);
    return Validate() && TransferDataFromWindow();
}

bool FilterRuleDlg::ShowRefusal(const RuleCheck& check, std::initializer_list<wxWindow*> controlsByField) {
    if (!check) {
        return false;
    }
    wxWindow* control = check->field >= 0 && static_cast<size_t>(check->field) < controlsByField.size()
                            ? controlsByField.begin()[check->field]
                            : nullptr;
    if (control != nullptr) {
        control->SetFocus();
    }
    ShowMessageBox(this, check->message, "Tarvine",
                   wxOK | (check->byExpression ? wxICON_EXCLAMATION : wxICON_ERROR));
    return true;
}

wxCustomButton* FilterRuleDlg::CreateDirectionButton(wxWindow* parent, wxWindowID id) {
    auto* button = new wxCustomButton(parent, id, wxString(), wxNullBitmap, wxDefaultPosition, wxDefaultSize,
                                      wxCUSTOMBUTTON_PUSH | wxCUSTOMBUTTON_LABEL_RIGHT);
    button->SetMargins(wxSize(8, 7));
    return button;
}

void FilterRuleDlg::ShowDirection(wxCustomButton* button, int direction, const wxString (&labels)[3]) {
    static const char* const kIcons[] = {"arrow_both.png", "arrow_down.png", "arrow_up.png"};
    const int index = CheckedDirection(direction);
    button->SetBitmapLabel(*BitmapCache::Instance()->GetBitmap(kIcons[index]));
    button->SetLabel(labels[index]);
    button->SetMinSize(button->GetBestSize());
    Layout();
}

void FilterRuleDlg::PopupDirectionMenu(wxCustomButton* button, wxWindowID firstId,
                                       const wxString (&menuLabels)[3]) {
    wxMenu menu;
    for (int i = 0; i < 3; ++i) {
        menu.Append(firstId + i, menuLabels[i]);
    }
    // PopupMenuAt places the menu in the coordinates of the control's parent.
    PopupMenuAt(button->GetParent(), button, &menu, wxBOTTOM);
}

void FilterRuleDlg::FitRuleDialog(const wxSize& extra, const wxSize& fixed) {
    m_extra = extra;
    const wxSize size = fixed.IsFullySpecified() ? fixed : GetBestSize() + extra;
    // The whole size is the least while the dialog is open (a rule dialog is shown
    // once), as FitDialogToContents keeps it: a size from an older request that the
    // toolkit reports late is then never taken for the dialog's own.
    SetMinSize(size);
    SetSize(size);
    Layout();
    CentreWhenFirstShown(this);
    KeepContentsInside(this);
    Bind(wxEVT_SHOW, [this](wxShowEvent& event) {
        event.Skip();
        if (event.IsShown() && !m_refitted) {
            m_refitted = true;
            CallAfter(&FilterRuleDlg::RefitWhenShown);
        }
    });
}

void FilterRuleDlg::RefitWhenShown() {
    // The controls' own remembered sizes too: measured before the dialog was shown
    // they can be shorter than drawn.
    ForgetBestSizes(this);
    const wxSize wanted = GetBestSize() + m_extra;
    const wxSize least = GetMinSize();
    if (wanted.x > least.x || wanted.y > least.y) {
        wxSize size = GetSize();
        size.IncTo(least);
        size.IncTo(wanted);
        SetMinSize(size);
        SetSize(size);
        Layout();
        CentreOnOwner(this);
    }
}

wxSpinCtrl* FilterRuleDlg::CreateRuleSpin(wxWindow* parent, wxWindowID id, int64_t value, int width) {
    const int shown = static_cast<int>(std::clamp<int64_t>(value, INT_MIN, INT_MAX));
    auto* spin = new wxSpinCtrl(parent, id, wxString(), wxDefaultPosition, wxDefaultSize, wxSP_ARROW_KEYS,
                                std::min(0, shown), std::max(kMaxRuleSpinValue, shown), shown);
    // GTK's spin buttons need more than the narrow width for their two buttons.
    spin->SetMinSize(wxSize(std::max(width, spin->GetBestSize().GetWidth()), -1));
    return spin;
}
