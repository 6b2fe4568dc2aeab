/*
 * Passes requests to open dialogs on to functions that other code has installed in one shared
 * table. A setter fills its slot; an opening call tests its slot, then forwards its arguments and
 * hands back the hook's result unchanged. An empty slot leads to a notice and, where a value is
 * returned, to null or false. The rule editor differs by putting its notice into a window, and the
 * name table change is dropped silently. Nothing is queued: a call made before its hook is
 * installed is not repeated later.
 */
#include "gui/base/DialogSeam.h"

#include <wx/intl.h>
#include <wx/stattext.h>

#include <utility>

#include "gui/kit/MessageDialogEx.h"

DialogHooks& DialogSeam::Hooks() {
    // Built at the first call, so a setter that runs during another file's static initialisation
    // still finds a constructed table.
    static DialogHooks hooks;
    return hooks;
}

void DialogSeam::SetHooks(const DialogHooks& hooks) {
    // Copies the whole table, so a slot left empty in the argument also clears a hook installed
    // earlier.
    Hooks() = hooks;
}

void DialogSeam::SetPickFilter(std::function<FilterData*(wxWindow*)> hook) {
    // Taken by value and moved, so the slot owns the callable and whatever it captured. An empty
    // function brings the notice back.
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

void DialogSeam::SetEditFilter(std::function<FilterData*(wxWindow*, const FilterData*, const wxString&)> hook) {
    Hooks().editFilter = std::move(hook);
}

void DialogSeam::SetEditApplication(std::function<bool(wxWindow*, const wxString&, ApplicationConfig&, bool)> hook) {
    Hooks().editApplication = std::move(hook);
}

void DialogSeam::SetPickStatistic(
    std::function<bool(wxWindow*, const wxString&, IRegisterMgr*, PersistentID&)> hook) {
    Hooks().pickStatistic = std::move(hook);
}

void DialogSeam::SetShowGraphManager(std::function<void(wxWindow*)> hook) {
    Hooks().showGraphManager = std::move(hook);
}

void DialogSeam::NotAvailable(wxWindow* parent, const wxString& what) {
    ShowMessageBox(parent, wxString::Format(_("%s is not available in this version of Tarvine yet."), what),
                   "Tarvine", wxOK | wxICON_INFORMATION);
}

FilterData* DialogSeam::PickFilter(wxWindow* parent) {
    // The test must come first: calling an empty std::function throws std::bad_function_call.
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

FilterData* DialogSeam::EditFilter(wxWindow* parent, const FilterData* filter, const wxString& title) {
    if (!Hooks().editFilter) {
        NotAvailable(parent, _("The filter editor"));
        // Null also stands for Cancel, so the result alone does not tell the caller that there was
        // no editor.
        return nullptr;
    }
    return Hooks().editFilter(parent, filter, title);
}

bool DialogSeam::EditApplication(wxWindow* parent, const wxString& title, ApplicationConfig& app, bool builtIn) {
    if (!Hooks().editApplication) {
        NotAvailable(parent, _("The application editor"));
        // The caller's app is unchanged on this path, and false reads like a cancelled edit.
        return false;
    }
    return Hooks().editApplication(parent, title, app, builtIn);
}

void DialogSeam::SetShowEventManager(std::function<void(wxWindow*)> hook) {
    Hooks().showEventManager = std::move(hook);
}

void DialogSeam::SetCreateRuleEditor(
    std::function<RuleEditorParts(wxWindow*, const std::vector<RuleData*>&)> hook) {
    Hooks().createRuleEditor = std::move(hook);
}

void DialogSeam::ShowEventManager(wxWindow* parent) {
    if (!Hooks().showEventManager) {
        NotAvailable(parent, _("The event manager"));
        return;
    }
    Hooks().showEventManager(parent);
}

RuleEditorParts DialogSeam::CreateRuleEditor(wxWindow* parent, const std::vector<RuleData*>& rules) {
    // Tested the other way round from the dialogs: the caller embeds the result, so it needs a
    // window to place even when there is no hook.
    if (Hooks().createRuleEditor) {
        return Hooks().createRuleEditor(parent, rules);
    }
    RuleEditorParts parts;
    // The text is a child of parent, which deletes it with its other children. The three functions
    // stay empty and toolBar stays null, so a caller must test them before use.
    parts.window = new wxStaticText(parent, wxID_ANY,
                                    wxString::Format(_("%s is not available in this version of Tarvine yet."),
                                                     _("The rule editor")));
    return parts;
}

bool DialogSeam::PickStatistic(wxWindow* parent, const wxString& title, IRegisterMgr* registry,
                               PersistentID& statistic) {
    if (!Hooks().pickStatistic) {
        NotAvailable(parent, _("The statistic picker"));
        // statistic keeps the initial choice it came in with, so a caller must go by the result
        // and not by its content.
        return false;
    }
    return Hooks().pickStatistic(parent, title, registry, statistic);
}

void DialogSeam::ShowGraphManager(wxWindow* parent) {
    if (!Hooks().showGraphManager) {
        NotAvailable(parent, _("The graph manager"));
        return;
    }
    Hooks().showGraphManager(parent);
}

void DialogSeam::SetShowProtocolManager(std::function<void(wxWindow*)> hook) {
    Hooks().showProtocolManager = std::move(hook);
}

void DialogSeam::SetNameTableChanged(std::function<void()> hook) {
    Hooks().nameTableChanged = std::move(hook);
}

void DialogSeam::ShowProtocolManager(wxWindow* parent) {
    if (!Hooks().showProtocolManager) {
        NotAvailable(parent, _("The protocol manager"));
        return;
    }
    Hooks().showProtocolManager(parent);
}

void DialogSeam::NameTableChanged() {
    // No notice here: this reports a change and does not answer a command, so without a listener
    // there is nothing to tell the user.
    if (Hooks().nameTableChanged) {
        Hooks().nameTableChanged();
    }
}
