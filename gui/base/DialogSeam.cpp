#include "gui/base/DialogSeam.h"

#include <wx/intl.h>
#include <wx/msgdlg.h>

#include <utility>

DialogHooks& DialogSeam::Hooks() {
    static DialogHooks hooks;
    return hooks;
}

void DialogSeam::SetHooks(const DialogHooks& hooks) {
    Hooks() = hooks;
}

void DialogSeam::SetPickFilter(std::function<FilterData*(wxWindow*)> hook) {
    Hooks().pickFilter = std::move(hook);
}

void DialogSeam::SetAddFilter(std::function<void(wxWindow*, FilterData*, const wxString&)> hook) {
    Hooks().addFilter = std::move(hook);
}

void DialogSeam::SetShowOptions(std::function<void(wxWindow*, const wxString&)> hook) {
    Hooks().showOptions = std::move(hook);
}

void DialogSeam::SetShowFilterManager(std::function<void(wxWindow*)> hook) {
    Hooks().showFilterManager = std::move(hook);
}

void DialogSeam::SetShowNameTable(std::function<void(wxWindow*)> hook) {
    Hooks().showNameTable = std::move(hook);
}

void DialogSeam::SetShowProtocolManager(std::function<void(wxWindow*)> hook) {
    Hooks().showProtocolManager = std::move(hook);
}

void DialogSeam::SetEditApplication(
    std::function<bool(wxWindow*, const wxString&, ApplicationConfig&, bool)> hook) {
    Hooks().editApplication = std::move(hook);
}

void DialogSeam::SetNameTableChanged(std::function<void()> hook) {
    Hooks().nameTableChanged = std::move(hook);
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

void DialogSeam::ShowFilterManager(wxWindow* parent) {
    if (!Hooks().showFilterManager) {
        NotAvailable(parent, _("The filter manager"));
        return;
    }
    Hooks().showFilterManager(parent);
}

void DialogSeam::ShowProtocolManager(wxWindow* parent) {
    if (!Hooks().showProtocolManager) {
        NotAvailable(parent, _("The protocol manager"));
        return;
    }
    Hooks().showProtocolManager(parent);
}

bool DialogSeam::EditApplication(wxWindow* parent, const wxString& title, ApplicationConfig& app, bool builtIn) {
    if (!Hooks().editApplication) {
        NotAvailable(parent, _("The application editor"));
        return false;
    }
    return Hooks().editApplication(parent, title, app, builtIn);
}

void DialogSeam::NameTableChanged() {
    if (Hooks().nameTableChanged) {
        Hooks().nameTableChanged();
    }
}
