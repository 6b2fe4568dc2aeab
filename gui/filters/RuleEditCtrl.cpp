/*
 * Edits a tree of filter rules by changing a model and then drawing it afresh. Toolbar, menu and
 * tree events end in commands; those that add, edit or delete a rule change m_model and call
 * Rebuild, which throws the tree's items away and makes new ones. Each rule item carries a pointer
 * to its model node, the way back from the selection to a rule. An item pointer is therefore good
 * only until the next Rebuild. Switching Not is the exception: it changes the rule and its item in
 * place.
 */
#include "gui/filters/RuleEditCtrl.h"

#include <wx/aui/auibar.h>
#include <wx/imaglist.h>
#include <wx/intl.h>
#include <wx/menu.h>
#include <wx/sizer.h>

#include <memory>

#include "gui/base/BitmapCache.h"
#include "gui/filters/FilterRuleAddressDlg.h"
#include "gui/filters/FilterRuleErrorDlg.h"
#include "gui/filters/FilterRuleLengthDlg.h"
#include "gui/filters/FilterRulePatternDlg.h"
#include "gui/filters/FilterRulePortDlg.h"
#include "gui/filters/FilterRuleProtoDlg.h"
#include "gui/filters/FilterRuleValueDlg.h"
#include "gui/filters/FiltersCommandIds.h"
#include "gui/kit/MessageDialogEx.h"
#include "gui/kit/StreamCtrl.h"

namespace {

// An item's link to the node of the editor's model that owns its rule.
struct RuleItemData : StreamItemData {
    explicit RuleItemData(RuleTree::Node* node) : node(node) {}
    RuleTree::Node* node;
};

// The pictures of the tree, in the order GetImageIndex gives.
const char* const kImages[] = {"node_card.png", "port.png",     "protocol.png",     "rule.png",
                               "numbers.png",   "pattern.png",  "filter_error.png", "filter_16.png"};

// The add menu: label and kind, in menu order.
struct AddEntry {
    const char* label;
    RuleType kind;
};
// wxTRANSLATE only marks the labels for translation; ShowAddMenu looks them up each time it builds
// the menu. The order here is free, since the command id carries the kind.
const AddEntry kAddMenu[] = {
    {wxTRANSLATE("&Address..."), RULE_ADDRESS}, {wxTRANSLATE("&Protocol..."), RULE_PROTOCOL},
    {wxTRANSLATE("P&ort..."), RULE_PORT},       {wxTRANSLATE("&Value..."), RULE_VALUE},
    {wxTRANSLATE("Pa&ttern..."), RULE_PATTERN}, {wxTRANSLATE("&Length..."), RULE_LENGTH},
    {wxTRANSLATE("&Error..."), RULE_ERROR},
};

const wxBitmap& Picture(const char* name) {
    return *BitmapCache::Instance()->GetBitmap(name);
}

}  // namespace

RuleEditCtrl::RuleEditCtrl(wxWindow* parent, const std::vector<RuleData*>& rules, wxWindowID id)
    : wxPanel(parent, id, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxBORDER_NONE) {
    m_toolbar = new wxAuiToolBar(this, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                                 wxAUI_TB_DEFAULT_STYLE | wxAUI_TB_GRIPPER);
    m_toolbar->SetFont(GetFont());
    m_toolbar->SetToolBitmapSize(Picture("filter_and.png").GetSize());
    m_toolbar->AddTool(ID_RULE_AND, _("And"), Picture("filter_and.png"), _("And"));
    m_toolbar->SetToolDropDown(ID_RULE_AND, true);
    m_toolbar->AddTool(ID_RULE_OR, _("Or"), Picture("filter_or.png"), _("Or"));
    m_toolbar->SetToolDropDown(ID_RULE_OR, true);
    m_toolbar->AddTool(ID_RULE_NOT, _("Not"), Picture("filter_not.png"), _("Not"), wxITEM_CHECK);
    m_toolbar->AddSeparator();
    m_toolbar->AddTool(wxID_EDIT, _("Edit"), Picture("edit.png"), _("Edit"));
    m_toolbar->AddTool(wxID_DELETE, _("Delete"), Picture("delete.png"), _("Delete"));
    m_toolbar->AddSeparator();
    m_toolbar->AddTool(ID_RULE_ICON, _("Icon"), Picture("filter_icon.png"), _("Toggle Icon"), wxITEM_CHECK);
    m_toolbar->AddTool(ID_RULE_SUMMARY, _("Summary"), Picture("filter_summary.png"), _("Toggle Summary"),
                       wxITEM_CHECK);
    m_toolbar->Realize();

    m_tree = new StreamCtrl(this, ID_RULE_TREE, wxDefaultPosition, wxDefaultSize, wxBORDER_THEME);
    // The root is no rule and carries no RuleItemData, so NodeOf and RuleOf answer null for it.
    m_tree->SetRootItem(_("No Rule"), _("No Rule"), -1, false, nullptr);
    auto* images = new wxImageList(16, 16);
    for (const char* name : kImages) {
        images->Add(Picture(name));
    }
    m_tree->AssignImageList(images);
    m_tree->ShowIcons(true);

    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(m_toolbar, 0, wxEXPAND);
    sizer->Add(m_tree, 1, wxEXPAND);
    SetSizer(sizer);

    // The root and the pictures must exist by now. No handler is bound yet, so the selection made
    // here does not reach OnSelChanged; OnUpdateUI sets the state of Not later.
    Rebuild(m_model.SetRules(rules));

    // The range relies on And, Or, Not, Icon and Summary having consecutive ids; an id put between
    // them would come here too.
    Bind(wxEVT_TOOL, &RuleEditCtrl::OnTool, this, ID_RULE_AND, ID_RULE_SUMMARY);
    Bind(wxEVT_TOOL, &RuleEditCtrl::OnTool, this, wxID_EDIT);
    Bind(wxEVT_TOOL, &RuleEditCtrl::OnTool, this, wxID_DELETE);
    m_toolbar->Bind(wxEVT_AUITOOLBAR_TOOL_DROPDOWN, &RuleEditCtrl::OnDropDown, this, ID_RULE_AND, ID_RULE_OR);
    Bind(wxEVT_MENU, &RuleEditCtrl::OnAdd, this, ID_RULE_ADD_FIRST, ID_RULE_ADD_LAST);
    Bind(wxEVT_UPDATE_UI, &RuleEditCtrl::OnUpdateUI, this, ID_RULE_NOT, ID_RULE_SUMMARY);
    Bind(wxEVT_UPDATE_UI, &RuleEditCtrl::OnUpdateUI, this, wxID_EDIT);
    Bind(wxEVT_UPDATE_UI, &RuleEditCtrl::OnUpdateUI, this, wxID_DELETE);
    m_tree->Bind(wxEVT_STREAM_SEL_CHANGED, &RuleEditCtrl::OnSelChanged, this);
    m_tree->Bind(wxEVT_STREAM_ITEM_ACTIVATED, &RuleEditCtrl::OnActivated, this);
}

// m_model is a member and is destroyed before the base class destroys the child windows, so
// without this the tree would be left with pointers to dead nodes.
RuleEditCtrl::~RuleEditCtrl() {
    // The items point into the model: they go first.
    m_tree->DeleteAllItems();
}

void RuleEditCtrl::SetRules(const std::vector<RuleData*>& rules) {
    Rebuild(m_model.SetRules(rules));
}

void RuleEditCtrl::GetRules(std::vector<RuleData*>& out) const {
    m_model.GetRules(out);
}

FilterRuleDlg* RuleEditCtrl::CreateRuleDialog(wxWindow* parent, int kind, RuleData* rule) {
    switch (kind) {
        case RULE_ADDRESS: return new FilterRuleAddressDlg(parent, rule);
        case RULE_PORT: return new FilterRulePortDlg(parent, rule);
        case RULE_PROTOCOL: return new FilterRuleProtoDlg(parent, rule);
        case RULE_LENGTH: return new FilterRuleLengthDlg(parent, rule);
        case RULE_PATTERN: return new FilterRulePatternDlg(parent, rule);
        case RULE_VALUE: return new FilterRuleValueDlg(parent, rule);
        case RULE_ERROR: return new FilterRuleErrorDlg(parent, rule);
        default: return nullptr;
    }
}

// The numbers are positions in kImages, so the two change together. 7 is the last of its eight
// entries and serves a kind without a picture of its own.
int RuleEditCtrl::GetImageIndex(int type) {
    switch (type) {
        case RULE_ADDRESS: return 0;
        case RULE_PORT: return 1;
        case RULE_PROTOCOL: return 2;
        case RULE_LENGTH: return 3;
        case RULE_VALUE: return 4;
        case RULE_PATTERN: return 5;
        case RULE_ERROR: return 6;
        default: return 7;
    }
}

RuleTree::Node* RuleEditCtrl::NodeOf(const StreamItem* item) const {
    const auto* data = item != nullptr ? dynamic_cast<const RuleItemData*>(item->data) : nullptr;
    return data != nullptr ? data->node : nullptr;
}

RuleData* RuleEditCtrl::RuleOf(const StreamItem* item) {
    const auto* data = item != nullptr ? dynamic_cast<const RuleItemData*>(item->data) : nullptr;
    return data != nullptr ? data->node->rule.get() : nullptr;
}

// Draws the children of parent depth first and returns the item made for select, or null if select
// is not below parent. Siblings form a chain: for children A, B and C, InsertLevel puts A under
// parentItem, then AppendItem puts B after A and C after B. The recursion draws a child's own
// children before its next sibling is added.
StreamItem* RuleEditCtrl::AddItems(StreamItem* parentItem, RuleTree::Node* parent, RuleTree::Node* select) {
    StreamItem* selected = nullptr;
    StreamItem* previous = nullptr;
    for (const auto& child : parent->children) {
        const RuleData& rule = *child->rule;
        const wxString title = wxGetTranslation(rule.GetName());
        const wxString detail = rule.GetSummary();
        const int image = GetImageIndex(rule.GetType());
        auto* data = new RuleItemData(child.get());
        // The first child as the only child of the parent, the others after it.
        previous = previous == nullptr
                       ? m_tree->InsertLevel(parentItem, title, detail, image, rule.IsNot(), data)
                       : m_tree->AppendItem(previous, title, detail, image, rule.IsNot(), data);
        if (child.get() == select) {
            selected = previous;
        }
        if (StreamItem* below = AddItems(previous, child.get(), select)) {
            selected = below;
        }
    }
    return selected;
}

// Takes a node and not an item, because the old rule items are gone after DeleteAllItems. If
// select is null or not found, the root is selected instead. The tree is frozen meanwhile to keep
// the half-built state off the screen.
void RuleEditCtrl::Rebuild(RuleTree::Node* select) {
    m_tree->Freeze();
    m_tree->DeleteAllItems();
    StreamItem* selected = AddItems(m_tree->GetRootItem(), m_model.Root(), select);
    m_tree->Select(selected != nullptr ? selected : m_tree->GetRootItem());
    m_tree->Thaw();
    m_tree->Update();
    m_tree->Refresh();
}

void RuleEditCtrl::AddRuleItem(StreamItem* target, const RuleData& rule, bool orMode) {
    RuleTree::Node* node = NodeOf(target);
    // A target without a node, such as the root, adds at the model's own root. The caller must not
    // use target after this call, as its item has been replaced.
    Rebuild(m_model.Add(node != nullptr ? node : m_model.Root(), rule, orMode));
}

void RuleEditCtrl::AddRule(int kind, bool orMode) {
    m_orMode = orMode;
    // Tested before the dialog opens, so that nobody fills in a rule that cannot be added.
    if (m_model.IsFull()) {
        ShowMessageBox(
            this,
            wxString::Format(_("Too many filter rules (should not more than %d)!"), RuleTree::kMaxRules),
            "Tarvine", wxOK | wxICON_EXCLAMATION);
        return;
    }
    FilterRuleDlg* dialog = CreateRuleDialog(this, kind, nullptr);
    if (dialog == nullptr) {
        return;
    }
    m_tree->DropToolTip();  // a node's tooltip would stay over the dialog's fields
    if (dialog->ShowModal() == wxID_OK) {
        // The dialog got no rule to change, so the object it makes belongs to this block.
        // AddRuleItem stores a copy, and this one is deleted at the closing brace.
        std::unique_ptr<RuleData> rule(dialog->MakeRuleData());
        if (rule != nullptr) {
            AddRuleItem(m_tree->GetSelection(), *rule, m_orMode);
        }
    }
    dialog->Destroy();
}

void RuleEditCtrl::EditItem(StreamItem* item) {
    RuleTree::Node* node = NodeOf(item);
    if (node == nullptr) {
        return;
    }
    FilterRuleDlg* dialog = CreateRuleDialog(this, node->rule->GetType(), node->rule.get());
    if (dialog == nullptr) {
        return;
    }
    m_tree->DropToolTip();  // a node's tooltip would stay over the dialog's fields
    if (dialog->ShowModal() == wxID_OK) {
        RuleData* result = dialog->MakeRuleData();
        // The dialogs change the rule they are given; a new object is the caller's.
        if (result != nullptr && result != node->rule.get()) {
            // The Not flag has to be copied before reset deletes the old rule. The pointer test
            // above matters too: resetting to the rule already held would delete the very object
            // that is to be kept.
            result->SetNot(node->rule->IsNot());
            node->rule.reset(result);
        }
        // The node stays the same whether its rule was changed or replaced, so it can be found
        // again by its pointer.
        Rebuild(node);
    }
    dialog->Destroy();
}

void RuleEditCtrl::SetSelectedNot(bool isNot) {
    StreamItem* item = m_tree->GetSelection();
    if (RuleData* rule = RuleOf(item)) {
        rule->SetNot(isNot);
        // The item shows its own copy of the flag, so both are set. The shape of the tree is
        // unchanged, which is why no Rebuild is needed and item pointers stay good.
        item->mark = isNot;
        m_tree->Refresh();
    }
}

void RuleEditCtrl::DeleteSelected() {
    RuleTree::Node* node = NodeOf(m_tree->GetSelection());
    if (node != nullptr) {
        // Remove gives back the node to select next. It runs before Rebuild starts, so for a
        // moment the old items still point into the changed model; their data must not be read
        // until Rebuild has replaced them.
        Rebuild(m_model.Remove(node));
    }
}

void RuleEditCtrl::ShowAddMenu(wxWindowID toolId) {
    wxMenu menu;
    for (const AddEntry& entry : kAddMenu) {
        menu.Append(ID_RULE_ADD_FIRST + static_cast<int>(entry.kind), wxGetTranslation(entry.label));
    }
    // Just below the tool, which stays pressed while the menu is open.
    const wxRect rect = m_toolbar->GetToolRect(toolId);
    // The tool's rectangle is in the toolbar's coordinates but PopupMenu expects the panel's, so
    // the point goes by way of the screen.
    const wxPoint at = ScreenToClient(m_toolbar->ClientToScreen(wxPoint(rect.GetLeft(), rect.GetBottom() - 1)));
    m_toolbar->SetToolSticky(toolId, true);
    PopupMenu(&menu, at);
    m_toolbar->SetToolSticky(toolId, false);
}

void RuleEditCtrl::OnTool(wxCommandEvent& event) {
    switch (event.GetId()) {
        case ID_RULE_AND:
        case ID_RULE_OR:
            m_orMode = event.GetId() == ID_RULE_OR;
            ShowAddMenu(event.GetId());
            break;
        case ID_RULE_NOT: SetSelectedNot(event.IsChecked()); break;
        case wxID_EDIT: EditItem(m_tree->GetSelection()); break;
        case wxID_DELETE: DeleteSelected(); break;
        case ID_RULE_ICON: m_tree->ShowIcons(event.IsChecked()); break;
        case ID_RULE_SUMMARY: m_tree->ShowDetails(event.IsChecked()); break;
        default: event.Skip(); break;
    }
}

void RuleEditCtrl::OnDropDown(wxAuiToolBarEvent& event) {
    m_orMode = event.GetId() == ID_RULE_OR;
    ShowAddMenu(event.GetId());
}

// The menu entry tells only the kind. Whether it is And or Or comes from m_orMode, which the tool
// set before it opened the menu.
void RuleEditCtrl::OnAdd(wxCommandEvent& event) {
    AddRule(event.GetId() - ID_RULE_ADD_FIRST, m_orMode);
}

void RuleEditCtrl::OnUpdateUI(wxUpdateUIEvent& event) {
    const RuleData* rule = RuleOf(m_tree->GetSelection());
    switch (event.GetId()) {
        case ID_RULE_NOT:
            event.Enable(rule != nullptr);
            event.Check(rule != nullptr && rule->IsNot());
            break;
        case wxID_EDIT:
        case wxID_DELETE: event.Enable(rule != nullptr); break;
        case ID_RULE_ICON: event.Check(m_tree->IsShowingIcons()); break;
        case ID_RULE_SUMMARY: event.Check(m_tree->IsShowingDetails()); break;
        default: event.Skip(); break;
    }
}

void RuleEditCtrl::OnSelChanged(StreamEvent& event) {
    const RuleData* rule = RuleOf(event.GetItem());
    // Sets Not at once, without waiting for the next update event to reach OnUpdateUI.
    m_toolbar->ToggleTool(ID_RULE_NOT, rule != nullptr && rule->IsNot());
    m_toolbar->Refresh(false);
}

void RuleEditCtrl::OnActivated(StreamEvent& event) {
    EditItem(event.GetItem());
}
