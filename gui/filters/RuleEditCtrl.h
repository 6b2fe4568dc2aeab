#pragma once

// The panel in which a rule tree is built: a toolbar (And and Or with the add
// menu, Not, Edit, Delete, icons and summaries on or off) over a StreamCtrl that
// shows the rules as boxes. The filter editor and the packet event editor embed
// it; they hand it their rules (only read) and take copies back with GetRules.
// An embedding window may append tools of its own to the toolbar: their command
// events pass the editor, which answers only its own ids. GUI thread.

#include <wx/panel.h>

#include <vector>

#include "gui/filters/RuleTree.h"

class FilterRuleDlg;
class StreamCtrl;
class StreamEvent;
class StreamItem;
class wxAuiToolBar;
class wxAuiToolBarEvent;

class RuleEditCtrl : public wxPanel {
public:
    // rules: read only; the editor keeps copies.
    RuleEditCtrl(wxWindow* parent, const std::vector<RuleData*>& rules, wxWindowID id = wxID_ANY);
    ~RuleEditCtrl() override;

    // Replaces the tree by copies of rules (read only).
    void SetRules(const std::vector<RuleData*>& rules);
    // Appends one new rule per top-level rule, with its child rules, in tree order;
    // the caller owns them. The editor is unchanged.
    void GetRules(std::vector<RuleData*>& out) const;
    // Rule items at every depth.
    int GetRuleCount() const { return m_model.Count(); }
    wxAuiToolBar* GetToolBar() const { return m_toolbar; }
    StreamCtrl* GetTree() const { return m_tree; }
    bool IsOrMode() const { return m_orMode; }

    // The dialog of a rule kind (RuleType) on rule (null for a new one), created
    // with new; null for an unknown kind. The caller Destroy()s it.
    static FilterRuleDlg* CreateRuleDialog(wxWindow* parent, int kind, RuleData* rule);
    // The position of a kind's picture in the tree's image list.
    static int GetImageIndex(int type);

    // The commands, as the toolbar and the tree run them.
    // Adds a rule of kind through its dialog, under or after the selection as
    // orMode says; refused with a message at RuleTree::kMaxRules.
    void AddRule(int kind, bool orMode);
    // Edits the rule of item through its dialog; the root is ignored.
    void EditItem(StreamItem* item);
    void SetSelectedNot(bool isNot);
    void DeleteSelected();
    // Adds a copy of rule as the add command does after its dialog.
    void AddRuleItem(StreamItem* target, const RuleData& rule, bool orMode);

    // The rule an item shows; null for the root (or no item).
    static RuleData* RuleOf(const StreamItem* item);

private:
    RuleTree::Node* NodeOf(const StreamItem* item) const;
    // Shows the model again and selects the item of node.
    void Rebuild(RuleTree::Node* select);
    StreamItem* AddItems(StreamItem* parentItem, RuleTree::Node* parent, RuleTree::Node* select);
    void ShowAddMenu(wxWindowID toolId);
    void OnTool(wxCommandEvent& event);
    void OnDropDown(wxAuiToolBarEvent& event);
    void OnAdd(wxCommandEvent& event);
    void OnUpdateUI(wxUpdateUIEvent& event);
    void OnSelChanged(StreamEvent& event);
    void OnActivated(StreamEvent& event);

    RuleTree m_model;
    wxAuiToolBar* m_toolbar = nullptr;
    StreamCtrl* m_tree = nullptr;
    bool m_orMode = false;
};
