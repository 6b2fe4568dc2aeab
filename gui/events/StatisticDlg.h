#pragma once

// The modal statistic picker: the user picks one statistic out of an engine's
// registry, shown as a tree of layers, modules and statistics that can be searched
// by text. The caller reads the choice with GetPersistentID after wxID_OK, before
// the dialog goes. GUI thread.

#include <wx/dialog.h>
#include <wx/treebase.h>

#include <memory>
#include <vector>

#include "probecore/include/PersistentID.h"

class IRegisterMgr;
class StatisticTree;
class TreeCtrlEx;
class wxTextCtrl;
class wxSizer;
class wxTreeEvent;

// The row of the event dialogs' buttons at the right: "&OK" (the default),
// "&Cancel" and "&Help", made in dialog.
wxSizer* MakeOkCancelHelp(wxWindow* dialog);

class StatisticDlg : public wxDialog {
public:
    enum Id { ID_TREE = 6000, ID_FIND_NEXT = 6001 };

    // registry: the engine's registry to list, not owned, may be null (an empty
    // tree). initial: the statistic to preselect, or null; one the tree does not
    // hold is dropped (nothing chosen, OK disabled).
    StatisticDlg(wxWindow* parent, const wxString& title, IRegisterMgr* registry,
                 const PersistentID* initial);
    ~StatisticDlg() override;

    // The chosen statistic; an empty module key when none is chosen.
    const PersistentID& GetPersistentID() const { return m_result; }

    TreeCtrlEx* GetTree() const { return m_tree; }
    wxTextCtrl* GetSearchField() const { return m_search; }
    // Find Next over the search field's text, as the button does.
    void FindNext();

private:
    void BuildTree();
    // The width the tree needs to show its longest name whole, its frame and
    // scroll bar included.
    int TreeWidthNeeded() const;
    // The node index of a tree item; -1 for the hidden root or none.
    int NodeOf(const wxTreeItemId& item) const;
    const PersistentID* StatisticOf(const wxTreeItemId& item) const;

    void OnSelChanged(wxTreeEvent& event);
    void OnItemDClick(wxTreeEvent& event);
    void OnFindNext(wxCommandEvent& event);
    void OnHelp(wxCommandEvent& event);

    IRegisterMgr* m_registry;
    PersistentID m_result;
    std::unique_ptr<StatisticTree> m_nodes;
    std::vector<wxTreeItemId> m_items;  // by node index
    TreeCtrlEx* m_tree = nullptr;
    wxTextCtrl* m_search = nullptr;
};
