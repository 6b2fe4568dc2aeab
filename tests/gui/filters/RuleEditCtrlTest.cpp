// The rule editor on a frame: its tree of boxes, the add, edit, not and delete
// commands through the real dialogs, the rule limit, and the copies it hands out.
#include <gtest/gtest.h>
#include <wx/aui/auibar.h>
#include <wx/image.h>
#include <wx/sizer.h>
#include <wx/textctrl.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "gui/filters/FilterRulePortDlg.h"
#include "gui/filters/FiltersCommandIds.h"
#include "gui/filters/RuleEditCtrl.h"
#include "gui/kit/StreamCtrl.h"
#include "tests/gui/filters/FilterTestSupport.h"

namespace {

// Holder for rules created with new: it deletes the pointers in its vector when it goes out of
// scope, so a failed ASSERT that leaves a test early still frees them. Put just top-level rules
// here. A rule handed to AddChildRule belongs under its parent, and listing it here as well would
// delete it by a second route.
struct OwnedRules {
    // Has to be spelled out, because declaring the copy constructor below suppresses the implicit
    // default one.
    OwnedRules() = default;
    // A copy would hold the same pointers and delete them a second time.
    OwnedRules(const OwnedRules&) = delete;
    ~OwnedRules() {
        for (RuleData* rule : rules) {
            delete rule;
        }
    }
    std::vector<RuleData*> rules;
};

// Returns a new rule that the caller must place, either in an OwnedRules or under another rule
// with AddChildRule. The second port is not set, which the editor shows as "Any": "80" reads "80
// <-> Any".
RuleData* Port(const std::string& ports, bool isNot = false) {
    auto* rule = new RuleDataPort();
    rule->SetPorts1(PORT_LIST, ports);
    rule->SetNot(isNot);
    return rule;
}

// "80(443,8080),22!": the first port texts, children in brackets, "!" for not.
std::string Shape(const std::vector<RuleData*>& rules) {
    std::string text;
    for (const RuleData* rule : rules) {
        const auto* port = dynamic_cast<const RuleDataPort*>(rule);
        // The "!" comes before the children's brackets, so a negated 443 with child 8443 reads
        // "443!(8443)". A rule that is not a port rule shows as "?". The comma test looks at this
        // level's own text, so a nested list starts without one.
        text += (text.empty() ? "" : ",") + (port != nullptr ? port->GetPorts1() : std::string("?")) +
                (rule->IsNot() ? "!" : "");
        if (!rule->GetChildRules().empty()) {
            text += "(" + Shape(rule->GetChildRules()) + ")";
        }
    }
    return text;
}

// Fixture with one frame and one editor per test. A test calls Make first, since the other helpers
// go through m_editor. Tool and AddPort drive commands, while Rules and Item read the result back
// from the editor and its tree.
class RuleEditor : public testing::Test {
protected:
    RuleEditor() : m_frame(wxSize(560, 360), "Filter Editor") {}
    ~RuleEditor() override {
        // wxWidgets deletes a top-level window later, from the event loop, so events are pumped
        // until the frame pointer becomes null. Without the wait the old frame would still be
        // alive when the next test builds its own.
        m_frame->Destroy();
        guitest::PumpUntil([&] { return m_frame.get() == nullptr; });
    }
    // The rules in a test body are deleted when the body ends, before the fixture destroys the
    // frame. The editor therefore outlives the pointers passed here and must not depend on them
    // afterwards.
    RuleEditCtrl* Make(const std::vector<RuleData*>& rules) {
        m_editor = new RuleEditCtrl(m_frame.get(), rules);
        m_frame.Fill(m_editor);
        guitest::Settle();
        return m_editor;
    }
    std::string Rules() const {
        // GetRules fills the vector with rules that the caller has to delete, so the holder frees
        // them once their shape has been written down.
        OwnedRules out;
        m_editor->GetRules(out.rules);
        return Shape(out.rules);
    }
    // Depth-first search for a port rule by its first port text. A node is compared before its own
    // children, the first match wins, and null means no match. Nodes of other kinds are not
    // matched but their children are still searched. With no second argument the search starts
    // below the root.
    StreamItem* Item(const std::string& ports, StreamItem* under = nullptr) const {
        StreamCtrl* tree = m_editor->GetTree();
        StreamItem* parent = under != nullptr ? under : tree->GetRootItem();
        StreamCtrl::Cookie cookie;
        for (StreamItem* c = tree->GetFirstChild(parent, cookie); c; c = tree->GetNextChild(parent, cookie)) {
            const auto* port = dynamic_cast<const RuleDataPort*>(RuleEditCtrl::RuleOf(c));
            if (port != nullptr && port->GetPorts1() == ports) {
                return c;
            }
            if (StreamItem* found = Item(ports, c)) {
                return found;
            }
        }
        return nullptr;
    }
    // Sends the command to the toolbar's event handler instead of clicking. Being a command event,
    // it travels up through the parent windows when the toolbar does not handle it. The int
    // carries the new check state that a toggle tool reports.
    void Tool(int id, bool checked = false) {
        wxCommandEvent event(wxEVT_TOOL, id);
        event.SetInt(checked);
        event.SetEventObject(m_editor->GetToolBar());
        m_editor->GetToolBar()->GetEventHandler()->ProcessEvent(event);
    }
    // The toolbar answers update-UI at idle time.
    void IdleUpdate() { guitest::Settle(); }
    bool ToolEnabled(int id) {
        // Without this pass the toolbar would still show the state from before the last selection
        // or command.
        IdleUpdate();
        return m_editor->GetToolBar()->GetToolEnabled(id);
    }
    bool NotChecked() {
        IdleUpdate();
        return m_editor->GetToolBar()->GetToolToggled(ID_RULE_NOT);
    }
    // Adds a port rule through the add menu's entry and the real dialog.
    void AddPort() { filtertest::MenuPick(m_editor, ID_RULE_ADD_FIRST + static_cast<int>(RULE_PORT)); }

    guitest::TestFrame m_frame;
    // Not owned: the editor is a child window of the frame and is destroyed with it.
    RuleEditCtrl* m_editor = nullptr;
};

TEST_F(RuleEditor, ANewEditorShowsOnlyNoRule) {
    Make({});
    StreamCtrl* tree = m_editor->GetTree();
    // The root is a placeholder that holds no rule. It is left out of the rule count and of what
    // GetRules returns.
    EXPECT_EQ(tree->GetRootItem()->GetTitle(), "No Rule");
    EXPECT_EQ(tree->GetRootItem()->GetDetail(), "No Rule");
    EXPECT_EQ(tree->GetSelection(), tree->GetRootItem());
    EXPECT_EQ(m_editor->GetRuleCount(), 0);
    EXPECT_EQ(Rules(), "");
    EXPECT_TRUE(tree->IsShowingIcons());
    EXPECT_FALSE(ToolEnabled(wxID_EDIT)) << "the root holds no rule";
    EXPECT_FALSE(ToolEnabled(wxID_DELETE));
    EXPECT_FALSE(ToolEnabled(ID_RULE_NOT));
    EXPECT_EQ(tree->GetId(), ID_RULE_TREE);
}

TEST_F(RuleEditor, AddingThroughTheDialogsAndOrAndTheLimit) {
    Make({});
    std::string next = "80";
    // Answers the modal dialogs shown while this object lives. The text is captured by reference,
    // so changing it before a command decides what the next dialog enters.
    guitest::ModalAnswer answer([&](wxDialog& shown) {
        auto* port = dynamic_cast<FilterRulePortDlg*>(&shown);
        // A failing ASSERT returns from the lambda alone, and the test body would carry on.
        ASSERT_NE(port, nullptr) << "the add menu's Port entry opens the port dialog";
        port->GetPorts1()->SetValue(next);
        guitest::PressButton(&shown, wxID_OK);
    });
    AddPort();
    EXPECT_EQ(Rules(), "80");
    // A newly added rule becomes the selection, which is what makes it the target of the next add.
    StreamItem* first = m_editor->GetTree()->GetSelection();
    EXPECT_EQ(first->GetTitle(), "Port");
    EXPECT_EQ(first->GetDetail(), "80 <-> Any");
    EXPECT_EQ(first->image, RuleEditCtrl::GetImageIndex(RULE_PORT));

    next = "443";
    // With true the new rule goes beside the selected one, right after it. With false, as in the
    // next add, it goes below the selected one: 443 is selected by then, so 22 becomes its child.
    m_editor->AddRule(RULE_PORT, true);  // Or after 80
    EXPECT_EQ(Rules(), "80,443");
    next = "22";
    m_editor->AddRule(RULE_PORT, false);  // And below 443
    EXPECT_EQ(Rules(), "80,443(22)");
    EXPECT_EQ(answer.Count(), 3);
    EXPECT_EQ(m_editor->GetRuleCount(), 3);
    m_editor->GetTree()->Select(m_editor->GetTree()->GetRootItem());
    next = "1";
    m_editor->AddRule(RULE_PORT, true);  // root target: And or Or alike
    // Adding at the root puts the new rule above the existing ones: 80 and 443(22) both become
    // children of 1.
    EXPECT_EQ(Rules(), "1(80,443(22))");
}

TEST_F(RuleEditor, TheTwentyFirstRuleIsRefused) {
    OwnedRules twenty;
    for (int i = 0; i < 19; ++i) {
        twenty.rules.push_back(Port(std::to_string(1000 + i)));
    }
    // Nineteen top-level rules plus this child make exactly 20, the largest number the editor
    // accepts.
    twenty.rules[3]->AddChildRule(Port("9"));  // counted at every depth
    Make(twenty.rules);
    ASSERT_EQ(m_editor->GetRuleCount(), 20);
    wxString message;
    // The hook catches the message box that appears in place of a rule dialog and keeps its text.
    // The count checked afterwards shows that the refused command added nothing.
    wxTEST_DIALOG(filtertest::MenuPick(m_editor, ID_RULE_ADD_FIRST + static_cast<int>(RULE_ERROR)),
                  guitest::MessageAnswer(&message));
    EXPECT_EQ(message, "Too many filter rules (should not more than 20)!");
    EXPECT_EQ(m_editor->GetRuleCount(), 20);

    // Make leaves the last rule selected, so this removes 1018 and brings the count to 19, one
    // below the limit.
    Tool(wxID_DELETE);
    EXPECT_EQ(m_editor->GetRuleCount(), 19);
    guitest::ModalAnswer answer([](wxDialog& shown) { guitest::PressButton(&shown, wxID_CANCEL); });
    m_editor->AddRule(RULE_ERROR, false);
    EXPECT_EQ(answer.Count(), 1) << "after deleting one, the dialog opens again";
    EXPECT_EQ(m_editor->GetRuleCount(), 19) << "a cancelled dialog adds nothing";
}

TEST_F(RuleEditor, SetRulesReplacesTheTree) {
    OwnedRules five;
    for (const char* ports : {"1", "2", "3", "4", "5"}) {
        five.rules.push_back(Port(ports));
    }
    Make(five.rules);
    EXPECT_EQ(m_editor->GetRuleCount(), 5);
    EXPECT_EQ(m_editor->GetTree()->GetSelection(), Item("5")) << "the rule made last is selected";

    OwnedRules three;
    three.rules = {Port("80"), Port("443", true), Port("22")};
    three.rules[1]->AddChildRule(Port("8443"));
    m_editor->SetRules(three.rules);
    // Three top-level rules and one child. The five earlier rules are gone, not added to.
    EXPECT_EQ(m_editor->GetRuleCount(), 4);
    EXPECT_EQ(Rules(), "80,443!(8443),22");
    EXPECT_EQ(m_editor->GetTree()->GetSelection(), Item("22"));
    EXPECT_EQ(Shape(three.rules), "80,443!(8443),22") << "the caller keeps its rules as they were";
}

TEST_F(RuleEditor, ShowsEachKindWithItsTitleAndPicture) {
    OwnedRules rules;
    auto* address = new RuleDataAddress();
    address->SetAddress1(ADDRESS_IPV4, "10.0.0.1");
    auto* proto = new RuleDataProto();
    proto->SetProtoValue(0x0800);
    auto* pattern = new RuleDataPattern();
    pattern->SetPattern(PATTERN_TEXT, L"GET /", ENCODE_ASCII, false);
    auto* length = new RuleDataLength();
    length->SetMinLength(64);
    length->SetMaxLength(1518);
    auto* error = new RuleDataError();
    error->SetErrors(0x03);
    auto* value = new RuleDataValue();
    value->SetOptorValue(OP_EQUAL, 80, false);
    // The protocol rule gets its own children after it has been attached. They still show up below
    // the address, as the count of 7 confirms, so attaching keeps the pointer itself.
    address->AddChildRule(proto);
    proto->AddChildRule(Port("80,443"));
    proto->AddChildRule(pattern);
    rules.rules = {address, length, error, value};
    Make(rules.rules);
    EXPECT_EQ(m_editor->GetRuleCount(), 7);

    struct Expected {
        const char* title;
        int image;
    };
    // Listed in the order the walk visits the tree, parents before children: the address, the
    // protocol below it, the port and pattern below that, then the three remaining top-level
    // rules.
    const Expected expected[] = {{"Address", 0}, {"Protocol", 2}, {"Port", 1}, {"Pattern", 5},
                                 {"Length", 3},  {"Error", 6},    {"Value", 4}};
    std::vector<StreamItem*> items;
    // A std::function, because the lambda has to call itself by name.
    std::function<void(StreamItem*)> walk = [&](StreamItem* parent) {
        StreamCtrl::Cookie cookie;
        StreamCtrl* tree = m_editor->GetTree();
        for (StreamItem* c = tree->GetFirstChild(parent, cookie); c; c = tree->GetNextChild(parent, cookie)) {
            items.push_back(c);
            walk(c);
        }
    };
    walk(m_editor->GetTree()->GetRootItem());
    // Must stop the test on a mismatch, since the loop below indexes the seven expected entries by
    // item number.
    ASSERT_EQ(items.size(), 7u);
    for (size_t i = 0; i < items.size(); ++i) {
        EXPECT_EQ(items[i]->GetTitle(), expected[i].title);
        EXPECT_EQ(items[i]->image, expected[i].image) << expected[i].title;
        EXPECT_EQ(items[i]->GetDetail(), RuleEditCtrl::RuleOf(items[i])->GetSummary());
    }
    // A type outside the known kinds gets picture 7, the one after the seven used above (0 to 6).
    EXPECT_EQ(RuleEditCtrl::GetImageIndex(99), 7);
    m_frame->SetClientSize(620, 380);
    guitest::Settle();
    guitest::SaveScreenshot(m_frame.get(), "filters_rule_editor_kinds");
}

TEST_F(RuleEditor, NotDrawsRedAndFollowsTheSelection) {
    OwnedRules rules;
    rules.rules = {Port("80"), Port("443")};
    Make(rules.rules);
    StreamCtrl* tree = m_editor->GetTree();
    // Make leaves 443 selected, and the Not tool acts on the selection.
    tree->Select(Item("80"));
    EXPECT_FALSE(NotChecked());
    Tool(ID_RULE_NOT, true);
    EXPECT_TRUE(Item("80")->mark);
    EXPECT_EQ(Rules(), "80!,443");

    // The box of the negated rule is outlined in red.
    guitest::Settle();
    // Renders the tree into a bitmap of its own, so the pixels do not depend on what covers the
    // window on screen.
    const wxBitmap picture = guitest::PaintToBitmap(tree->GetClientSize(), [&](wxDC& dc) { tree->Render(dc); });
    const wxRect box = tree->GetItemRect(Item("80"));
    // An empty rectangle would make the loops scan nothing and report missing red for the wrong
    // reason.
    ASSERT_FALSE(box.IsEmpty());
    const wxImage image = picture.ConvertToImage();
    int red = 0;
    for (int x = box.x; x < box.GetRight(); ++x) {
        for (int y = box.y; y < box.GetBottom(); ++y) {
            // Adds 1 for a clearly red pixel. White also has a high red part, but its green and
            // blue of 255 rule it out.
            red += image.GetRed(x, y) > 180 && image.GetGreen(x, y) < 80 && image.GetBlue(x, y) < 80;
        }
    }
    EXPECT_GT(red, 10) << "no red in the negated rule's box";

    tree->Select(Item("443"));
    EXPECT_FALSE(NotChecked()) << "the Not tool shows the selected rule's flag";
    tree->Select(Item("80"));
    EXPECT_TRUE(NotChecked());
    guitest::SaveScreenshot(m_frame.get(), "filters_rule_editor_not");
}

TEST_F(RuleEditor, EditingKeepsNotChildrenAndPlace) {
    OwnedRules rules;
    rules.rules = {Port("80", true), Port("22")};
    rules.rules[0]->AddChildRule(Port("8080"));
    Make(rules.rules);
    int shown = 0;
    bool confirm = false;
    guitest::ModalAnswer answer([&](wxDialog& dialog) {
        ++shown;
        auto* port = dynamic_cast<FilterRulePortDlg*>(&dialog);
        ASSERT_NE(port, nullptr);
        // Checked on both openings. The second time it shows that the text typed before Cancel
        // never reached the rule.
        EXPECT_EQ(port->GetPorts1()->GetValue(), "80");
        port->GetPorts1()->SetValue("443");
        guitest::PressButton(&dialog, confirm ? wxID_OK : wxID_CANCEL);
    });
    m_editor->GetTree()->Select(Item("80"));
    Tool(wxID_EDIT);
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(Rules(), "80!(8080),22") << "Cancel changes nothing";

    confirm = true;
    // A double-click edits the item too.
    StreamEvent activate(wxEVT_STREAM_ITEM_ACTIVATED, ID_RULE_TREE, Item("80"));
    activate.SetEventObject(m_editor->GetTree());
    m_editor->GetTree()->GetEventHandler()->ProcessEvent(activate);
    EXPECT_EQ(shown, 2);
    EXPECT_EQ(Rules(), "443!(8080),22");
    // Looked up again by its new text, because a search for "80" no longer finds it.
    StreamItem* edited = Item("443");
    ASSERT_NE(edited, nullptr);
    EXPECT_EQ(edited->GetTitle(), "Port");
    EXPECT_EQ(edited->GetDetail(), "443 <-> Any");
    EXPECT_TRUE(edited->mark);

    // The root is not edited.
    m_editor->EditItem(m_editor->GetTree()->GetRootItem());
    EXPECT_EQ(shown, 2);
}

TEST_F(RuleEditor, DeletingARuleLiftsItsChildren) {
    OwnedRules rules;
    rules.rules = {Port("80"), Port("22")};
    rules.rules[0]->AddChildRule(Port("1"));
    rules.rules[0]->AddChildRule(Port("2"));
    Make(rules.rules);
    guitest::SaveScreenshot(m_frame.get(), "filters_rule_editor");
    m_editor->GetTree()->Select(Item("80"));
    EXPECT_TRUE(ToolEnabled(wxID_DELETE));
    Tool(wxID_DELETE);
    // The two children take the deleted rule's place in their old order, ahead of 22, and the
    // first of them becomes the selection. Four rules become three.
    EXPECT_EQ(Rules(), "1,2,22");
    EXPECT_EQ(m_editor->GetTree()->GetSelection(), Item("1"));
    EXPECT_EQ(m_editor->GetRuleCount(), 3);
}

TEST_F(RuleEditor, IconAndSummaryToolsAndTheEmbeddersOwnTools) {
    OwnedRules rules;
    rules.rules = {Port("80")};
    Make(rules.rules);
    Tool(ID_RULE_SUMMARY, false);
    EXPECT_FALSE(m_editor->GetTree()->IsShowingDetails());
    Tool(ID_RULE_ICON, false);
    EXPECT_FALSE(m_editor->GetTree()->IsShowingIcons());
    IdleUpdate();
    EXPECT_FALSE(m_editor->GetToolBar()->GetToolToggled(ID_RULE_SUMMARY));
    Tool(ID_RULE_SUMMARY, true);
    Tool(ID_RULE_ICON, true);
    IdleUpdate();
    EXPECT_TRUE(m_editor->GetToolBar()->GetToolToggled(ID_RULE_ICON));

    // A tool the embedding window appends reaches that window.
    const int own = ID_FILTERS_NEXT;
    m_editor->GetToolBar()->AddSeparator();
    m_editor->GetToolBar()->AddTool(own, "Pick", wxNullBitmap);
    // A wxAuiToolBar needs Realize after tools are added, or the new ones are not laid out.
    m_editor->GetToolBar()->Realize();
    int reached = 0;
    // Bound on the frame, so the event has to pass from the toolbar through the editor without
    // being consumed on the way.
    m_frame->Bind(wxEVT_TOOL, [&](wxCommandEvent&) { ++reached; }, own);
    Tool(own);
    EXPECT_EQ(reached, 1);
}

}  // namespace
