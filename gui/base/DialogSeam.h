#pragma once

// The dialogs of other subsystems that views open (the packet pane among them):
// the filter picker, the filter editor, the options dialog, the filter manager,
// the name table, the protocol manager and the application editor. A view calls them
// only through these hooks, so it includes no other view folder; the folders
// that build the dialogs install their own hooks (the per-hook setters) from their
// registration, leaving the others' hooks in place. Until
// a hook is installed, its command tells the user that the dialog is not
// available yet. GUI thread only.

#include <wx/string.h>

#include <functional>

class FilterData;
class wxWindow;
struct ApplicationConfig;

struct DialogHooks {
    // The modal "Select Filter" dialog; the chosen filter (still owned by the
    // filter configuration) or null.
    std::function<FilterData*(wxWindow* parent)> pickFilter;
    // The modal filter editor on filter (not owned), saving a new filter on OK.
    std::function<void(wxWindow* parent, FilterData* filter, const wxString& title)> addFilter;
    // The modal options dialog on the page named (translated).
    std::function<void(wxWindow* parent, const wxString& page)> showOptions;
    // The name table window, brought forward when open.
    std::function<void(wxWindow* parent)> showNameTable;
    // The modeless filter manager, opened or raised over parent.
    std::function<void(wxWindow* parent)> showFilterManager;
    // The application protocol manager, opened or raised over parent.
    std::function<void(wxWindow* parent)> showProtocolManager;
    // The modal application editor on app (the caller's); true when the user
    // accepted, app then holding the edit. builtIn locks the name, description and
    // recognition choice.
    std::function<bool(wxWindow* parent, const wxString& title, ApplicationConfig& app, bool builtIn)>
        editApplication;
    // Told after another window changed the name table (the resolved-address
    // list's "Add to Name Table"): the open name table window reloads its lists.
    std::function<void()> nameTableChanged;
};

class DialogSeam {
public:
    // Replaces the hooks; an empty hook falls back to the notice.
    static void SetHooks(const DialogHooks& hooks);
    // The hooks installed so far.
    static const DialogHooks& GetHooks() { return Hooks(); }
    // Each replaces one hook only.
    static void SetPickFilter(std::function<FilterData*(wxWindow*)> hook);
    static void SetAddFilter(std::function<void(wxWindow*, FilterData*, const wxString&)> hook);
    static void SetShowOptions(std::function<void(wxWindow*, const wxString&)> hook);
    static void SetShowFilterManager(std::function<void(wxWindow*)> hook);
    static void SetShowNameTable(std::function<void(wxWindow*)> hook);
    static void SetShowProtocolManager(std::function<void(wxWindow*)> hook);
    static void SetEditApplication(std::function<bool(wxWindow*, const wxString&, ApplicationConfig&, bool)> hook);
    static void SetNameTableChanged(std::function<void()> hook);
    static FilterData* PickFilter(wxWindow* parent);
    static void AddFilter(wxWindow* parent, FilterData* filter, const wxString& title);
    static void ShowOptions(wxWindow* parent, const wxString& page);
    static void ShowFilterManager(wxWindow* parent);
    static void ShowNameTable(wxWindow* parent);
    static void ShowProtocolManager(wxWindow* parent);
    // False (app untouched) when cancelled or no editor is installed.
    static bool EditApplication(wxWindow* parent, const wxString& title, ApplicationConfig& app, bool builtIn);
    // Nothing happens without a hook: there is then no window to tell.
    static void NameTableChanged();

private:
    static DialogHooks& Hooks();
    // "<what> is not available in this version of Tarvine yet."
    static void NotAvailable(wxWindow* parent, const wxString& what);
};
