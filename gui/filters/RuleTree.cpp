/*
 * Edits the tree by moving whole subtrees between child lists as unique_ptr, so nodes that move
 * keep their address and pointers to them stay valid. The child list owns a node and the raw
 * parent pointer leads back, so each edit has to change both. Loading a list uses the same
 * insertion as a single add, which keeps the count in step, and reading back builds new rules
 * without touching the tree.
 */
#include "gui/filters/RuleTree.h"

#include <algorithm>
#include <iterator>

RuleTree::RuleTree() = default;

RuleTree::Node* RuleTree::Add(Node* target, const RuleData& rule, bool orMode) {
    auto node = std::make_unique<Node>();
    node->rule.reset(rule.Clone(false));
    Node* added = node.get();
    if (orMode && target != &m_root) {
        Node* parent = target->parent;
        // target has to be in this tree: the search must find it, as the new node goes to
        // std::next of the hit.
        auto at = std::find_if(parent->children.begin(), parent->children.end(),
                               [target](const std::unique_ptr<Node>& child) { return child.get() == target; });
        node->parent = parent;
        parent->children.insert(std::next(at), std::move(node));
    } else {
        node->children = std::move(target->children);
        target->children.clear();
        for (auto& child : node->children) {
            child->parent = added;
        }
        node->parent = target;
        target->children.push_back(std::move(node));
    }
    ++m_count;
    return added;
}

RuleTree::Node* RuleTree::Remove(Node* node) {
    if (node == nullptr || node == &m_root) {
        return &m_root;
    }
    Node* parent = node->parent;
    auto at = std::find_if(parent->children.begin(), parent->children.end(),
                           [node](const std::unique_ptr<Node>& child) { return child.get() == node; });
    // The children are taken out first, because the erase below destroys the node with all it
    // still owns.
    std::vector<std::unique_ptr<Node>> lifted = std::move(node->children);
    for (auto& child : lifted) {
        child->parent = parent;
    }
    at = parent->children.erase(at);  // deletes node
    // erase gave the position after the removed node, so [A, N(c1, c2), B] becomes [A, c1, c2, B].
    parent->children.insert(at, std::make_move_iterator(lifted.begin()), std::make_move_iterator(lifted.end()));
    --m_count;
    return parent->children.empty() ? parent : parent->children.front().get();
}

RuleTree::Node* RuleTree::SetRules(const std::vector<RuleData*>& rules) {
    m_root.children.clear();
    m_count = 0;
    // kMaxRules is not applied here, so a loaded list may take the count above it.
    return AddList(&m_root, rules);
}

RuleTree::Node* RuleTree::AddList(Node* parent, const std::vector<RuleData*>& rules) {
    Node* last = parent;
    Node* previous = nullptr;
    for (const RuleData* rule : rules) {
        if (rule == nullptr) {
            continue;
        }
        // The first under the parent (which has no children yet) as by AND, every
        // further one after the previous as by OR.
        previous = previous == nullptr ? Add(parent, *rule, false) : Add(previous, *rule, true);
        last = AddList(previous, rule->GetChildRules());
    }
    return last;
}

RuleData* RuleTree::CopyOut(const Node& node) {
    RuleData* copy = node.rule->Clone(true);
    for (const auto& child : node.children) {
        copy->AddChildRule(CopyOut(*child));
    }
    return copy;
}

void RuleTree::GetRules(std::vector<RuleData*>& out) const {
    for (const auto& child : m_root.children) {
        out.push_back(CopyOut(*child));
    }
}
