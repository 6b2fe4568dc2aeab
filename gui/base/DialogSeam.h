#pragma once

// The dialogs of other subsystems that views open (the packet pane among them):
// the filter picker, the filter editor, the options dialog, the filter manager,
// the event manager, the name table and the embedded rule tree editor. A view calls them
// only through these hooks, so it includes no other view folder; the folders
// that build the dialogs install their own hooks (the per-hook setters) from their
// registration, leaving the others' hooks in place. Until
// a hook is installed, its command tells the user that the dialog is not
// available yet. GUI thread only.

#include <wx/string.h>

#include <functional>
#include <vector>

class FilterData;
class RuleData;
class wxAuiToolBar;
class IRegisterMgr;
class PersistentID;
class wxWindow;
struct ApplicationConfig;

// A rule tree editor embedded in another folder's dialog: its window (a child of
// the parent it was made in) and its operations, valid while the window lives.
struct RuleEditorParts {
    wxWindow* window = nullptr;
    // Replaces the tree by copies of rules (read only).
    std::function<void(const std::vector<RuleData*>& rules)> setRules;
    // Appends new copies of the rules in tree order; the caller owns them.
    std::function<void(std::vector<RuleData*>& out)> getRules;
    // Rule items at every depth.
    std::function<int()> ruleCount;
    // The editor's toolbar, to which the embedding dialog may add tools.
    wxAuiToolBar* toolBar = nullptr;
};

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
    // The modal filter editor on a copy of filter (not owned; null: a new one),
    // without saving: the edited filter, which the caller owns, or null on Cancel.
    std::function<FilterData*(wxWindow* parent, const FilterData* filter, const wxString& title)> editFilter;
    // The modal application editor on app (the caller's copy); true on OK, with
    // app holding the user's values.
    std::function<bool(wxWindow* parent, const wxString& title, ApplicationConfig& app, bool builtIn)>
        editApplication;
    // The modeless event manager, opened or raised over parent.
    std::function<void(wxWindow* parent)> showEventManager;
    // A rule tree editor made in parent over copies of rules.
    std::function<RuleEditorParts(wxWindow* parent, const std::vector<RuleData*>& rules)> createRuleEditor;
    // The modal statistic picker over registry (not owned; null lists nothing);
    // statistic holds the initial choice (an empty module key: none) and gets the
    // chosen one. True when one was chosen.
    std::function<bool(wxWindow* parent, const wxString& title, IRegisterMgr* registry, PersistentID& statistic)> pickStatistic;
    // The modeless graph manager, opened or raised over parent.
    std::function<void(wxWindow* parent)> showGraphManager;
    // The application protocol manager, opened or raised over parent.
    std::function<void(wxWindow* parent)> showProtocolManager;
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
    static void SetEditFilter(std::function<FilterData*(wxWindow*, const FilterData*, const wxString&)> hook);
    static void SetEditApplication(
        std::function<bool(wxWindow*, const wxString&, ApplicationConfig&, bool)> hook);
    static void SetShowEventManager(std::function<void(wxWindow*)> hook);
    static void SetCreateRuleEditor(
        std::function<RuleEditorParts(wxWindow*, const std::vector<RuleData*>&)> hook);
    static void SetPickStatistic(
        std::function<bool(wxWindow*, const wxString&, IRegisterMgr*, PersistentID&)> hook);
    static void SetShowGraphManager(std::function<void(wxWindow*)> hook);
    static void SetShowProtocolManager(std::function<void(wxWindow*)> hook);
    static void SetNameTableChanged(std::function<void()> hook);
    static FilterData* PickFilter(wxWindow* parent);
    static void AddFilter(wxWindow* parent, FilterData* filter, const wxString& title);
    static void ShowOptions(wxWindow* parent, const wxString& page);
    static void ShowFilterManager(wxWindow* parent);
    static void ShowNameTable(wxWindow* parent);
    static FilterData* EditFilter(wxWindow* parent, const FilterData* filter, const wxString& title);
    static bool EditApplication(wxWindow* parent, const wxString& title, ApplicationConfig& app, bool builtIn);
    static void ShowEventManager(wxWindow* parent);
    // The rule editor; without the hook, a window with no operations (window set,
    // the functions empty) that says the editor is not available.
    static RuleEditorParts CreateRuleEditor(wxWindow* parent, const std::vector<RuleData*>& rules);
    static bool PickStatistic(wxWindow* parent, const wxString& title, IRegisterMgr* registry,
                              PersistentID& statistic);
    static void ShowGraphManager(wxWindow* parent);
    static void ShowProtocolManager(wxWindow* parent);
    static void NameTableChanged();

private:
    static DialogHooks& Hooks();
    // "<what> is not available in this version of Tarvine yet."
    static void NotAvailable(wxWindow* parent, const wxString& what);
};
