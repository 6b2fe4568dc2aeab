// The rule editor's tree without a window: where And and Or put a new rule, what
// deleting lifts, and the copies GetRules hands out.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "gui/filters/RuleTree.h"

namespace {

// A port rule named by its first port text, so a tree reads as "A(B,C)".
std::unique_ptr<RuleData> Rule(const std::string& name) {
    // The name goes in as port text, so letters serve as a label; the tests read it back through
    // GetPorts1 and never need a real port number.
    auto rule = std::make_unique<RuleDataPort>();
    rule->SetPorts1(PORT_LIST, name);
    return rule;
}

// The cast is unchecked. It holds because each rule in these tests comes from Rule() or is copied
// from such a rule. A negated rule reads as "B!", so a lookup by name has to include the mark.
std::string NameOf(const RuleData& rule) {
    return static_cast<const RuleDataPort&>(rule).GetPorts1() + (rule.IsNot() ? "!" : "");
}

// "A(B,C),D": siblings by ",", children in brackets.
std::string TreeShape(const RuleTree::Node& node) {
    // Depth first, and the node passed in is not printed itself, so the root of an empty tree
    // gives "". Each shape comparison also runs the two checks below on every node it walks.
    std::string text;
    for (const auto& child : node.children) {
        text += (text.empty() ? "" : ",") + NameOf(*child->rule);
        if (!child->children.empty()) {
            text += "(" + TreeShape(*child) + ")";
        }
        EXPECT_EQ(child->parent, &node) << "parent link of " << NameOf(*child->rule);
        EXPECT_TRUE(child->rule->GetChildRules().empty()) << "a node's rule holds no children of its own";
    }
    return text;
}

// The same notation for plain rules, where nesting is held in GetChildRules instead of in nodes.
// One expected string can therefore be compared with the tree and with the copies it hands out.
std::string TreeShape(const std::vector<RuleData*>& rules) {
    std::string text;
    for (const RuleData* rule : rules) {
        text += (text.empty() ? "" : ",") + NameOf(*rule);
        if (!rule->GetChildRules().empty()) {
            text += "(" + TreeShape(rule->GetChildRules()) + ")";
        }
    }
    return text;
}

// Frees the top-level rules when the scope ends, also when a failed ASSERT leaves the test early.
// Put only top-level rules in it, not ones already held by a parent.
struct OwnedRuleList {
    ~OwnedRuleList() {
        for (RuleData* rule : rules) {
            delete rule;
        }
    }
    std::vector<RuleData*> rules;
};

// Searches depth first below the given node, which is not compared itself, and returns the first
// match, so names within a test tree should be unique. The node still belongs to the tree.
RuleTree::Node* Find(RuleTree::Node* node, const std::string& name) {
    for (const auto& child : node->children) {
        if (NameOf(*child->rule) == name) {
            return child.get();
        }
        if (RuleTree::Node* found = Find(child.get(), name)) {
            return found;
        }
    }
    return nullptr;
}

TEST(RuleTree, AndAndOrPlaceTheNewRule) {
    // One addition and the whole tree expected after it. Steps of a case build on each other, so a
    // target has to be a rule that an earlier step added.
    struct Step {
        const char* target;  // null: the root
        const char* rule;
        bool orMode;
        const char* shape;
    };
    struct Case {
        const char* name;
        std::vector<Step> steps;
    };
    // In the case "And between a rule and its children", A(B1,B2) becomes A(N(B1,B2)): the new
    // rule takes over all children of its target. Or leaves the children alone and inserts
    // directly behind the target, so B after A in "A,C" gives "A,B,C".
    const Case cases[] = {
        {"the first rule of an empty tree", {{nullptr, "A", false, "A"}}},
        {"root selected: And makes the new rule the only top-level one",
         {{nullptr, "A", false, "A"}, {nullptr, "N", false, "N(A)"}}},
        {"root selected: Or does the same", {{nullptr, "A", false, "A"}, {nullptr, "N", true, "N(A)"}}},
        {"Or after a rule: alternatives",
         {{nullptr, "A", false, "A"}, {"A", "N", true, "A,N"}, {"N", "M", true, "A,N,M"}}},
        {"Or after the middle sibling", {{nullptr, "A", false, "A"}, {"A", "C", true, "A,C"}, {"A", "B", true, "A,B,C"}}},
        {"And between a rule and its children",
         {{nullptr, "A", false, "A"},
          {"A", "B1", false, "A(B1)"},
          {"B1", "B2", true, "A(B1,B2)"},
          {"A", "N", false, "A(N(B1,B2))"}}},
        {"And under a leaf", {{nullptr, "A", false, "A"}, {"A", "B", true, "A,B"}, {"B", "N", false, "A,B(N)"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RuleTree tree;
        int count = 0;
        for (const Step& step : c.steps) {
            RuleTree::Node* target = step.target == nullptr ? tree.Root() : Find(tree.Root(), step.target);
            // An ASSERT, since a misspelt target would otherwise pass a null node to Add.
            ASSERT_NE(target, nullptr) << step.target;
            // The temporary rule dies at the end of this statement, yet the next line reads the
            // node's rule. Add must therefore store a copy and not the address it was given.
            RuleTree::Node* added = tree.Add(target, *Rule(step.rule), step.orMode);
            EXPECT_EQ(NameOf(*added->rule), step.rule);
            EXPECT_EQ(TreeShape(*tree.Root()), step.shape);
            EXPECT_EQ(tree.Count(), ++count);
        }
    }
}

TEST(RuleTree, RemovingARuleLiftsItsChildrenIntoItsPlace) {
    RuleTree tree;
    // The tree grows as A, A(B1), A(B1,B2), then Z beside A, and last N between A and its
    // children. The shape is asserted before anything is removed, as the later expectations depend
    // on it.
    RuleTree::Node* a = tree.Add(tree.Root(), *Rule("A"), false);
    RuleTree::Node* b1 = tree.Add(a, *Rule("B1"), false);
    tree.Add(b1, *Rule("B2"), true);
    RuleTree::Node* z = tree.Add(a, *Rule("Z"), true);
    RuleTree::Node* n = tree.Add(a, *Rule("N"), false);
    ASSERT_EQ(TreeShape(*tree.Root()), "A(N(B1,B2)),Z");

    // Deleting N gives back A with B1 and B2; the selection goes to A's first child.
    RuleTree::Node* select = tree.Remove(n);
    EXPECT_EQ(TreeShape(*tree.Root()), "A(B1,B2),Z");
    EXPECT_EQ(NameOf(*select->rule), "B1");
    // A top-level rule with children: they become top-level rules in its place.
    select = tree.Remove(a);
    EXPECT_EQ(TreeShape(*tree.Root()), "B1,B2,Z");
    EXPECT_EQ(NameOf(*select->rule), "B1");
    EXPECT_EQ(tree.Count(), 3);
    // The last child of a parent: the parent is selected.
    tree.Remove(Find(tree.Root(), "B1"));
    // The nodes are looked up again by name, while z is the pointer returned by its Add. Removing
    // other rules must not move or recreate a node that stays.
    tree.Remove(Find(tree.Root(), "B2"));
    select = tree.Remove(z);
    EXPECT_EQ(select, tree.Root());
    EXPECT_EQ(tree.Count(), 0);
    EXPECT_EQ(tree.Remove(tree.Root()), tree.Root()) << "the root stays";
}

TEST(RuleTree, CountsEveryDepthUpToTheLimit) {
    RuleTree tree;
    RuleTree::Node* last = tree.Root();
    for (int i = 0; i < RuleTree::kMaxRules; ++i) {
        // Asked before each addition, so it covers counts 0 to 19; the limit is reached only with
        // the twentieth rule.
        EXPECT_FALSE(tree.IsFull());
        // Alternately deeper and beside, so rules of every depth count.
        last = tree.Add(last, *Rule("R" + std::to_string(i)), i % 2 == 1);
    }
    EXPECT_EQ(tree.Count(), 20);
    EXPECT_TRUE(tree.IsFull());
    tree.Remove(last);
    EXPECT_FALSE(tree.IsFull()) << "after deleting one, adding works again";
}

TEST(RuleTree, SetRulesCopiesTheGivenTreeAndGetRulesHandsOutFreshCopies) {
    // A(A1), B!, C(C1(C2)) given by a caller that keeps them.
    OwnedRuleList given;
    auto a = Rule("A");
    a->AddChildRule(Rule("A1").release());
    auto b = Rule("B");
    b->SetNot(true);
    auto c = Rule("C");
    auto c1 = Rule("C1");
    // C2 has to be attached while c1 still owns C1, because the release() in the next line leaves
    // c1 null.
    c1->AddChildRule(Rule("C2").release());
    c->AddChildRule(c1.release());
    given.rules = {a.release(), b.release(), c.release()};

    RuleTree tree;
    // Two rules to be replaced: the count of 6 below would be 8 if SetRules added to what the tree
    // holds.
    tree.Add(tree.Root(), *Rule("old1"), false);
    tree.Add(tree.Root(), *Rule("old2"), false);
    RuleTree::Node* last = tree.SetRules(given.rules);
    EXPECT_EQ(TreeShape(*tree.Root()), "A(A1),B!,C(C1(C2))");
    EXPECT_EQ(tree.Count(), 6);
    EXPECT_EQ(NameOf(*last->rule), "C2") << "the rule made last, depth first";
    EXPECT_EQ(TreeShape(given.rules), "A(A1),B!,C(C1(C2))") << "the given rules are only read";

    OwnedRuleList first;
    tree.GetRules(first.rules);
    EXPECT_EQ(TreeShape(first.rules), "A(A1),B!,C(C1(C2))");
    for (size_t i = 0; i < given.rules.size(); ++i) {
        EXPECT_NE(first.rules[i], given.rules[i]);
    }
    OwnedRuleList second;
    tree.GetRules(second.rules);
    ASSERT_EQ(second.rules.size(), 3u);
    EXPECT_NE(second.rules[0], first.rules[0]) << "every call makes new objects";
    EXPECT_NE(second.rules[2]->GetChildRules()[0], first.rules[2]->GetChildRules()[0]);
    // Changing the copies leaves the tree as it was.
    first.rules[0]->SetNot(true);
    // The child is deleted and then taken out of its parent's list, so the parent keeps no pointer
    // to a freed rule. The third copy still shows C1(C2), which proves that nested rules are
    // copied too.
    delete first.rules[2]->GetChildRules()[0];
    first.rules[2]->ClearChildRules();
    OwnedRuleList third;
    tree.GetRules(third.rules);
    EXPECT_EQ(TreeShape(third.rules), "A(A1),B!,C(C1(C2))");
    delete second.rules[2]->GetChildRules()[0];
    second.rules[2]->ClearChildRules();

    // With no rule made there is no last one, so the root is returned, and the six earlier rules
    // are gone.
    EXPECT_EQ(tree.SetRules({}), tree.Root());
    EXPECT_EQ(tree.Count(), 0);
    OwnedRuleList none;
    tree.GetRules(none.rules);
    EXPECT_TRUE(none.rules.empty());
}

}  // namespace
