// The packet event editor: its defaults, its checks and what it hands back.
#include <gtest/gtest.h>
#include <wx/bmpcbox.h>
#include <wx/choice.h>
#include <wx/listctrl.h>
#include <wx/textctrl.h>

#include <memory>

#include "gui/base/ActionPickerCtrl.h"
#include "probecore/include/ActionExecute.h"
#include "probecore/include/FilterData.h"
#include "probecore/include/IFilterConfig.h"
#include "tests/gui/events/EventsTestSupport.h"

namespace {

using eventtest::Event;

// Drives the packet event editor through its real modal loop, since its checks and message boxes
// run while it is shown. A test builds a PktEventDlg on the fixture's frame, passes its steps to
// Run, and reads the result with GetPacketEvent after the loop has ended. Dialogs that the editor
// opens go to the replaceable handler other, and refusals of OK are caught by OkRefused. A test
// must end the editor's loop itself, by an accepted OK or by Cancel, or Run does not return.
class PacketEventEditor : public ::testing::Test {
protected:
    PacketEventEditor() { eventtest::InstallFilterDialogs(); }

    // Shows editor; act runs inside its loop and must end it.
    int Run(PktEventDlg& editor, const std::function<void()>& act) {
        // The answer must exist before ShowModal, which blocks until the loop ends. Comparing
        // addresses tells the editor from a dialog opened on top of it.
        guitest::ModalAnswer answer([&](wxDialog& shown) {
            if (&shown == &editor) {
                act();
            } else {
                other(shown);
            }
        });
        return editor.ShowModal();
    }
    // Works only inside the editor's loop and for an OK that is refused: wxTEST_DIALOG expects a
    // message box and fails the test if none comes.
    wxString OkRefused(PktEventDlg& editor) {
        wxString message;
        wxTEST_DIALOG(guitest::PressButton(&editor, wxID_OK), guitest::MessageAnswer(&message));
        return message;
    }

    // Cancels by default, so that an extra dialog can't block the run. Run's lambda looks this
    // member up at each call, so a test may replace it while the editor is open.
    std::function<void(wxDialog&)> other = [](wxDialog& dialog) { dialog.EndModal(wxID_CANCEL); };
    guitest::TestConfig m_config;
    guitest::TestFrame m_frame{wxSize(800, 600)};
};

TEST_F(PacketEventEditor, ANewEventStartsFromTheDefaultsAndNeedsARule) {
    PktEventDlg editor(m_frame.get(), "Create Packet Event", nullptr);
    std::vector<wxString> refusals;
    EXPECT_EQ(Run(editor,
                  [&] {
                      guitest::ExpectDialogWhole(guitest::LookAtDialog(editor, "packet_event_editor_new"));
                      EXPECT_EQ(editor.GetNameText()->GetValue(), "Untitled event");
                      EXPECT_EQ(editor.GetSeverityBox()->GetSelection(), 0);
                      EXPECT_EQ(editor.GetLayerChoice()->GetSelection(), 0);
                      EXPECT_EQ(editor.GetActionPicker()->GetActionKind(), ACTION_KIND_GLOBAL);
                      EXPECT_EQ(editor.GetRuleEditor().ruleCount(), 0);
                      // The default name passes its check, so the missing rule is what gets
                      // refused.
                      refusals.push_back(OkRefused(editor));
                      // One character above the limit. There is still no rule, yet the name's
                      // message comes, so the name is checked before the rules.
                      editor.GetNameText()->SetValue(wxString('n', 101));
                      refusals.push_back(OkRefused(editor));
                      editor.GetNameText()->SetValue(wxString());
                      refusals.push_back(OkRefused(editor));
                      editor.GetNameText()->SetValue(wxString('n', 100));
                      refusals.push_back(OkRefused(editor));  // the length passes; no rule yet
                      // The test keeps ownership: the rule is freed when this lambda returns,
                      // before GetPacketEvent reads the rules.
                      std::unique_ptr<RuleData> rule(eventtest::PortRule("53"));
                      editor.GetRuleEditor().setRules({rule.get()});
                      editor.GetSeverityBox()->SetSelection(3);
                      editor.GetLayerChoice()->SetSelection(2);
                      guitest::PressButton(&editor, wxID_OK);
                  }),
              wxID_OK);
    EXPECT_EQ(refusals, (std::vector<wxString>{"Please add rule!", "The length of event name should be 1 - 100.",
                                               "The length of event name should be 1 - 100.", "Please add rule!"}));
    PacketEvent out;
    // Set to the opposite of what the test would see if GetPacketEvent turned events on.
    out.enable = false;
    editor.GetPacketEvent(out);
    EXPECT_EQ(out.name, std::wstring(100, L'n'));
    // Severity is stored as a bit, not as the index: selection 3 gives 1 << 3 = 8. The layer below
    // is stored as the index itself.
    EXPECT_EQ(out.severity, 8u);
    EXPECT_EQ(out.belongsTo, 2);
    EXPECT_EQ(out.rules.size(), 1u);
    EXPECT_FALSE(out.enable);  // the caller's
}

// An own action is required once chosen; the event given is only read.
TEST_F(PacketEventEditor, OwnActionIsCheckedAndTheSourceStaysUnchanged) {
    PacketEvent source = Event(L"dns");
    // Own action is chosen but no action is set, which is the state OK has to refuse. Severity 2
    // is bit 1 and so opens as selection 1.
    source.actionKind = ACTION_KIND_OWN;
    source.severity = 2;
    source.belongsTo = 1;
    PktEventDlg editor(m_frame.get(), "Edit Packet Event", &source);
    wxString refusal;
    EXPECT_EQ(Run(editor,
                  [&] {
                      EXPECT_EQ(editor.GetSeverityBox()->GetSelection(), 1);
                      EXPECT_EQ(editor.GetLayerChoice()->GetSelection(), 1);
                      refusal = OkRefused(editor);
                      // A local of this lambda, gone before the action is read back from the
                      // editor below.
                      ActionExecute run(L"/bin/true", L"%d");
                      editor.GetActionPicker()->SetAction(ACTION_KIND_OWN, &run);
                      editor.GetNameText()->SetValue("dns renamed");
                      guitest::PressButton(&editor, wxID_OK);
                  }),
              wxID_OK);
    EXPECT_EQ(refusal, "Please set action!");
    PacketEvent out;
    editor.GetPacketEvent(out);
    EXPECT_EQ(out.actionKind, ACTION_KIND_OWN);
    ASSERT_NE(out.action, nullptr);
    EXPECT_EQ(out.action->GetType(), ACTION_EXECUTE);
    EXPECT_EQ(source.name, L"dns");
    EXPECT_EQ(source.action, nullptr);
}

// Copy from filter manager replaces the rules by the picked filter's; Cancel keeps them.
TEST_F(PacketEventEditor, CopiesTheRulesOfASavedFilter) {
    auto* filter = new FilterData();
    filter->SetName(L"three");
    // Three rules against the single one in the event, so the rule count alone tells whose rules
    // the editor holds.
    for (const char* port : {"25", "110", "143"}) {
        filter->AddRuleData(eventtest::PortRule(port));
    }
    GetConfigManager()->GetFilterConfig()->AddFilter(filter);
    const PacketEvent source = Event(L"dns");
    PktEventDlg editor(m_frame.get(), "Edit Packet Event", &source);
    int counts[2] = {};
    EXPECT_EQ(Run(editor,
                  [&] {
                      other = [](wxDialog& picker) { picker.EndModal(wxID_CANCEL); };
                      // Returns after the picker's own nested loop has ended, so the count can be
                      // read on the next line.
                      editor.CopyFromFilter();
                      counts[0] = editor.GetRuleEditor().ruleCount();
                      other = [](wxDialog& picker) {
                          guitest::Settle();
                          auto* list = guitest::FindChild<wxListCtrl>(&picker);
                          ASSERT_NE(list, nullptr);
                          // The second argument is the mask of states to change, the first their
                          // new values: both are switched on, as a click on the row would do.
                          list->SetItemState(0, wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED,
                                             wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED);
                          picker.EndModal(wxID_OK);
                      };
                      editor.CopyFromFilter();
                      counts[1] = editor.GetRuleEditor().ruleCount();
                      // Cancelling doesn't affect the result, because both counts were taken
                      // inside the loop.
                      guitest::PressButton(&editor, wxID_CANCEL);
                  }),
              wxID_CANCEL);
    EXPECT_EQ(counts[0], 1);
    EXPECT_EQ(counts[1], 3);
    // Copying leaves the saved filter with its own three rules.
    EXPECT_EQ(GetConfigManager()->GetFilterConfig()->GetFilters().front()->GetRuleDatas().size(), 3u);
}

}  // namespace
