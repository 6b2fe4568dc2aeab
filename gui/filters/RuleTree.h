#pragma once

// The rule tree the rule editor shows, without a window: a root that holds no
// rule and, below it, one node per rule, each owning a bare copy of its rule (no
// child rules: a node's children stand for them). Rules along a path from the
// root are joined by AND, siblings by OR. GUI thread.

#include <memory>
#include <vector>

#include "probecore/include/RuleData.h"

class RuleTree {
public:
    // How many rules the add commands may make, counted at every depth.
    static constexpr int kMaxRules = 20;

    struct Node {
        std::unique_ptr<RuleData> rule;  // null for the root only
        Node* parent = nullptr;
        std::vector<std::unique_ptr<Node>> children;
    };

    RuleTree();

    Node* Root() { return &m_root; }
    const Node* Root() const { return &m_root; }
    int Count() const { return m_count; }
    bool IsFull() const { return m_count >= kMaxRules; }

    // A node for a bare copy of rule. orMode with a rule node as target: right after
    // target among its siblings, as its alternative. Otherwise (AND, or the root as
    // target): target's only child, target's former children becoming the new
    // node's, in order. Returns the new node.
    Node* Add(Node* target, const RuleData& rule, bool orMode);
    // Removes node alone; its children move up into its place, in order. Returns the
    // node to select then: the first child of node's parent, else the parent. The
    // root is not removed (returned as it is).
    Node* Remove(Node* node);
    // Replaces the tree by copies of rules (with their child rules, at every depth;
    // the rules are only read). Returns the node made last (depth first), or the
    // root for an empty list.
    Node* SetRules(const std::vector<RuleData*>& rules);
    // Appends to out one deep copy per top-level node, in order: the node's rule with
    // the copies of its child nodes as child rules. The caller owns them.
    void GetRules(std::vector<RuleData*>& out) const;

private:
    Node* AddList(Node* parent, const std::vector<RuleData*>& rules);
    static RuleData* CopyOut(const Node& node);

    Node m_root;
    int m_count = 0;
};
