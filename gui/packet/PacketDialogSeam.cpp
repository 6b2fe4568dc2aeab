/*
 * Forwards requests for the filter picker, the filter editor and the options dialog to callbacks
 * installed through SetHooks. Where a callback is empty, the user gets a message instead, and
 * PickFilter returns null.
 */
#include "gui/packet/PacketDialogSeam.h"

#include <wx/intl.h>
#include <wx/msgdlg.h>

PacketDialogHooks& PacketDialogSeam::Hooks() {
    // Built on the first call, so hooks can be installed early without depending on the order of
    // static initialisation.
    static PacketDialogHooks hooks;
    return hooks;
}

void PacketDialogSeam::SetHooks(const PacketDialogHooks& hooks) {
    Hooks() = hooks;
}

void PacketDialogSeam::NotAvailable(wxWindow* parent, const wxString& what) {
    wxMessageBox(wxString::Format(_("%s is not available in this version of Tarvine yet."), what), "Tarvine",
                 wxOK | wxICON_INFORMATION | wxCENTRE, parent);
}

FilterData* PacketDialogSeam::PickFilter(wxWindow* parent) {
    if (!Hooks().pickFilter) {
        NotAvailable(parent, _("The filter picker"));
        return nullptr;
    }
    return Hooks().pickFilter(parent);
}

void PacketDialogSeam::AddFilter(wxWindow* parent, FilterData* filter, const wxString& title) {
    if (!Hooks().addFilter) {
        NotAvailable(parent, _("The filter editor"));
        return;
    }
    Hooks().addFilter(parent, filter, title);
}

void PacketDialogSeam::ShowOptions(wxWindow* parent, const wxString& page) {
    if (!Hooks().showOptions) {
        NotAvailable(parent, _("The options dialog"));
        return;
    }
    Hooks().showOptions(parent, page);
}
