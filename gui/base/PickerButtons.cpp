/*
 * Places a stretch spacer before the two buttons, which takes the spare width and so keeps them at
 * the right edge.
 */
#include "gui/base/PickerButtons.h"

#include <wx/button.h>
#include <wx/intl.h>
#include <wx/sizer.h>

wxSizer* CreatePickerButtons(wxWindow* dialog) {
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    buttons->AddStretchSpacer();
    auto* select = new wxButton(dialog, wxID_OK, _("&Select"));
    select->SetDefault();
    buttons->Add(select, 0, wxALL, 5);
    buttons->Add(new wxButton(dialog, wxID_CANCEL, _("&Cancel")), 0, wxALL, 5);
    return buttons;
}
