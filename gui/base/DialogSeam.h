#pragma once

// The dialogs of other subsystems that views open (the packet pane among them):
// the filter picker, the filter editor and the options dialog. A view calls them
// only through these hooks, so it includes no other view folder; the folders
// that build the dialogs install them (SetHooks) from their registration. Until
// a hook is installed, its command tells the user that the dialog is not
// available yet. GUI thread only.

#include <wx/string.h>

#include <functional>

class FilterData;
class wxWindow;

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
};

class DialogSeam {
public:
    // Replaces the hooks; an empty hook falls back to the notice.
    static void SetHooks(const DialogHooks& hooks);
    // The hooks installed so far, for a folder that sets only its own.
    static const DialogHooks& GetHooks() { return Hooks(); }
    static FilterData* PickFilter(wxWindow* parent);
    static void AddFilter(wxWindow* parent, FilterData* filter, const wxString& title);
    static void ShowOptions(wxWindow* parent, const wxString& page);
    static void ShowNameTable(wxWindow* parent);

private:
    static DialogHooks& Hooks();
    // "<what> is not available in this version of Tarvine yet."
    static void NotAvailable(wxWindow* parent, const wxString& what);
};
