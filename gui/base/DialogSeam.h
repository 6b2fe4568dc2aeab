#pragma once

// The dialogs of other subsystems that views open (the packet pane among them):
// the filter picker, the filter editor, the options dialog, the filter manager and
// the name table. A view calls them
// only through these hooks, so it includes no other view folder; the folders
// that build the dialogs install their own hooks (the per-hook setters) from their
// registration, leaving the others' hooks in place. Until
// a hook is installed, its command tells the user that the dialog is not
// available yet. GUI thread only.

#include <wx/string.h>

#include <functional>

class FilterData;
class IRegisterMgr;
class PersistentID;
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
    // The modeless filter manager, opened or raised over parent.
    std::function<void(wxWindow* parent)> showFilterManager;
    // The modal statistic picker over registry (not owned, not null); true when the
    // user chose one, which statistic then holds. On entry statistic holds the
    // initial choice; an empty module key means none.
    std::function<bool(wxWindow* parent, const wxString& title, IRegisterMgr* registry, PersistentID& statistic)>
        pickStatistic;
    // The modeless graph manager, opened or raised over parent.
    std::function<void(wxWindow* parent)> showGraphManager;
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
    static void SetPickStatistic(
        std::function<bool(wxWindow*, const wxString&, IRegisterMgr*, PersistentID&)> hook);
    static void SetShowGraphManager(std::function<void(wxWindow*)> hook);
    static FilterData* PickFilter(wxWindow* parent);
    static void AddFilter(wxWindow* parent, FilterData* filter, const wxString& title);
    static void ShowOptions(wxWindow* parent, const wxString& page);
    static void ShowFilterManager(wxWindow* parent);
    static void ShowNameTable(wxWindow* parent);
    static bool PickStatistic(wxWindow* parent, const wxString& title, IRegisterMgr* registry,
                              PersistentID& statistic);
    static void ShowGraphManager(wxWindow* parent);

private:
    static DialogHooks& Hooks();
    // "<what> is not available in this version of Tarvine yet."
    static void NotAvailable(wxWindow* parent, const wxString& what);
};
