#include "gui/kit/AnyLengthField.h"

#include <wx/button.h>
#include <wx/settings.h>
#include <wx/textctrl.h>
#include <wx/toplevel.h>

#include "gui/kit/NativeToolkit.h"

namespace {

// The digits a multi-line field shows at least.
constexpr int kLongFieldColumns = 24;

// What the toolkit does for Enter in a one-line field of a dialog: a click on its
// default button, when there is one it can press.
void PressDefaultButton(wxWindow* field) {
    auto* top = dynamic_cast<wxTopLevelWindow*>(wxGetTopLevelParent(field));
    auto* button = top != nullptr ? dynamic_cast<wxButton*>(top->GetDefaultItem()) : nullptr;
    if (button == nullptr || !button->IsEnabled()) {
        return;
    }
    wxCommandEvent click(wxEVT_BUTTON, button->GetId());
    click.SetEventObject(button);
    button->ProcessWindowEvent(click);
}

}  // namespace

wxTextCtrl* CreateAnyLengthField(wxWindow* parent, wxWindowID id, const wxString& value,
                                 const wxValidator& validator) {
    if (value.utf8_str().length() <= OneLineFieldCapacity()) {
        return new wxTextCtrl(parent, id, value, wxDefaultPosition, wxDefaultSize, 0, validator);
    }
    auto* field = new wxTextCtrl(parent, id, value, wxDefaultPosition, wxDefaultSize,
                                 wxTE_MULTILINE | wxTE_DONTWRAP | wxTE_PROCESS_ENTER, validator);
    field->Bind(wxEVT_TEXT_ENTER, [field](wxCommandEvent&) { PressDefaultButton(field); });
    // One line, as the one-line field, above a scroll bar that stays drawn: where
    // in the list the line is.
    KeepScrollBarsShown(field);
    const wxSize line = field->GetSizeFromTextSize(field->GetTextExtent(wxString('0', kLongFieldColumns)).x,
                                                   field->GetCharHeight());
    field->SetMinSize(wxSize(line.x, line.y + wxSystemSettings::GetMetric(wxSYS_HSCROLL_Y, field)));
    return field;
}
