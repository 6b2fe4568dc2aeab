#include "gui/base/DialogSeam.h"

#include <wx/intl.h>
#include <wx/msgdlg.h>

DialogHooks& DialogSeam::Hooks() {
    static DialogHooks hooks;
    return hooks;
}

void DialogSeam::SetHooks(const DialogHooks& hooks) {
    Hooks() = hooks;
}

void DialogSeam::NotAvailable(wxWindow* parent, const wxString& what) {
    wxMessageBox(wxString::Format(_("%s is not available in this version of Tarvine yet."), what), "Tarvine",
                 wxOK | wxICON_INFORMATION | wxCENTRE, parent);
}

FilterData* DialogSeam::PickFilter(wxWindow* parent) {
    if (!Hooks().pickFilter) {
        NotAvailable(parent, _("The filter picker"));
        return nullptr;
    }
    return Hooks().pickFilter(parent);
}

void DialogSeam::AddFilter(wxWindow* parent, FilterData* filter, const wxString& title) {
    if (!Hooks().addFilter) {
        NotAvailable(parent, _("The filter editor"));
        return;
    }
    Hooks().addFilter(parent, filter, title);
}

void DialogSeam::ShowOptions(wxWindow* parent, const wxString& page) {
    if (!Hooks().showOptions) {
        NotAvailable(parent, _("The options dialog"));
        return;
    }
    Hooks().showOptions(parent, page);
}

void DialogSeam::ShowNameTable(wxWindow* parent) {
    if (!Hooks().showNameTable) {
        NotAvailable(parent, _("The name table"));
        return;
    }
    Hooks().showNameTable(parent);
}
