// A packet event made through the event manager's dialogs fires on a shared
// capture opened afterwards, and its own action runs: a real program writing a
// file, and an e-mail received by a local SMTP server.
#include <gtest/gtest.h>
#include <wx/choice.h>
#include <wx/filefn.h>
#include <wx/filepicker.h>
#include <wx/textctrl.h>

#include <set>
#include <string>

#include "gui/base/ActionDialog.h"
#include "gui/base/ActionPanel.h"
#include "gui/base/ActionPickerCtrl.h"
#include "gui/events/EventFrame.h"
#include "probecore/include/ActionExecute.h"
#include "probecore/include/EventLog.h"
#include "probecore/include/IEventManager.h"
#include "probecore/include/IEventSetting.h"
#include "probecore/include/IModuleRoot.h"
#include "probecore/include/ITraceFileObj.h"
#include "probecore/include/ITraceFileObjManager.h"
#include "probecore/include/IVaEngine.h"
#include "tests/gui/events/EventsTestSupport.h"
#include "tests/probecore/engine/ActionTestSupport.h"

namespace {

using guitest::kCaptures;

void Choose(wxChoice* choice, int index) {
    choice->SetSelection(index);
    wxCommandEvent event(wxEVT_CHOICE, choice->GetId());
    event.SetInt(index);
    event.SetEventObject(choice);
    choice->GetEventHandler()->ProcessEvent(event);
}

class PacketEventEndToEnd : public ::testing::Test {
protected:
    void SetUp() override {
        IModuleRoot::Initialize(guitest::TestHome() + "program");
        SetConfigManager(IModuleRoot::GetConfigManager());
        eventtest::InstallFilterDialogs();
        IEventSetting* settings = GetConfigManager()->GetEventSetting();
        settings->SetMinInterval(0);
        settings->SetDisableTraceAction(false);
        m_window = EventFrame::Show(m_frame.get());
        guitest::PumpUntil([&] { return m_window->IsShownOnScreen(); });
    }
    void TearDown() override {
        if (m_window) {
            m_window->Destroy();
            guitest::Settle();
        }
        SetConfigManager(nullptr);
        IModuleRoot::RealseInstance();
    }

    // Adds a packet event on DNS traffic through the editor, its own action made
    // in the action dialog by fill.
    void AddThroughDialogs(const wxString& name, const std::function<void(ActionDialog&)>& fill) {
        eventtest::EditorAnswers answers(
            {[&](PktEventDlg& editor) {
                editor.GetNameText()->SetValue(name);
                std::unique_ptr<RuleData> rule(eventtest::PortRule("53"));
                editor.GetRuleEditor().setRules({rule.get()});
                ActionPickerCtrl* picker = editor.GetActionPicker();
                picker->GetKindChoice()->SetSelection(ACTION_KIND_OWN);
                picker->RunMenuCommand(ActionPickerCtrl::ID_CREATE);
                guitest::PressButton(&editor, wxID_OK);
            }},
            [&](wxDialog& dialog) {
                auto* actionDialog = dynamic_cast<ActionDialog*>(&dialog);
                ASSERT_NE(actionDialog, nullptr);
                fill(*actionDialog);
                guitest::PressButton(actionDialog, wxID_OK);
            });
        m_window->AddEvent(EventFrame::ID_ADD_PACKET);
        EXPECT_EQ(answers.Used(), 1u);
        EXPECT_TRUE(answers.Messages().empty());
    }

    // Opens a copy of a shared capture; the descriptions of the events it raised.
    std::set<std::wstring> OpenCapture(const std::string& capture) {
        const std::string path = guitest::TestHome() + capture;
        EXPECT_TRUE(wxCopyFile(kCaptures + capture, path));
        ITraceFileObj* file = IModuleRoot::GetTraceFileObjManager()->GetTraceFileObj(path);
        EXPECT_EQ(file->Load(path, nullptr, nullptr), 1u) << path;
        EXPECT_EQ(file->DoPostAnalysis(nullptr, nullptr), 1u);
        std::set<std::wstring> raised;
        IEventManager* events = file->GetVaEngine()->GetEventManager();
        for (uint32_t i = 0; i < events->GetEventLogCount(); ++i) {
            EventLog record;
            if (events->GetEventLog(i, record)) {
                raised.insert(record.description);
            }
        }
        return raised;
    }

    guitest::TestFrame m_frame{wxSize(900, 650)};
    wxWeakRef<EventFrame> m_window;
};

// The program gets the event's texts as whole arguments: a hostile name runs nothing.
TEST_F(PacketEventEndToEnd, AProgramActionRunsWithTheEventTextsAsArguments) {
    const std::string out = guitest::TestHome() + "args.txt";
    const std::string planted = guitest::TestHome() + "planted";
    const wxString hostile = wxString::FromUTF8("dns\"; touch " + planted + "; echo \"$(touch " + planted + ")");
    AddThroughDialogs(hostile, [&](ActionDialog& dialog) {
        Choose(dynamic_cast<wxChoice*>(dialog.FindWindow(ActionDialog::ID_TYPE_CHOICE)), ACTION_EXECUTE);
        auto* panel = static_cast<ExecuteActionPnl*>(dialog.GetCurrentPanel());
        panel->GetFilePicker()->SetPath(wxString::FromUTF8(actiontest::HelperPath("record_args.sh")));
        wxTextCtrl* arguments = nullptr;  // the panel's own field, after the picker's
        for (wxWindow* child : panel->GetChildren()) {
            if (auto* text = dynamic_cast<wxTextCtrl*>(child)) {
                arguments = text;
            }
        }
        ASSERT_NE(arguments, nullptr);
        arguments->SetValue(wxString::FromUTF8(out) + " %d whole");
    });
    ASSERT_EQ(eventtest::Events().GetEvents().size(), 1u);
    const ActionBase* own = eventtest::Events().GetEvents()[0]->action;
    ASSERT_NE(own, nullptr);
    ASSERT_EQ(own->GetType(), ACTION_EXECUTE);
    EXPECT_EQ(wxString(static_cast<const ActionExecute*>(own)->GetArgument()), wxString::FromUTF8(out) + " %d whole");
    actiontest::LogCapture log;
    m_window->Close();  // the configuration stays the running program's
    // One raising over the whole capture, so one run of the program writes the file:
    // runs at once would race on it.
    GetConfigManager()->GetEventSetting()->SetMinInterval(3600);
    const std::set<std::wstring> raised = OpenCapture("dns.pcap");
    EXPECT_EQ(raised.count(hostile.ToStdWstring()), 1u);
    ASSERT_TRUE(actiontest::WaitUntil([&] { return actiontest::Exists(out); })) << log.Text();
    const std::string arguments = actiontest::ReadFile(out);
    EXPECT_EQ(arguments, hostile.utf8_string() + "\nwhole\n");
    EXPECT_FALSE(wxFileExists(planted));
}

// The e-mail action reaches a mail server on port 25 of the test's own network.
TEST_F(PacketEventEndToEnd, AMailActionReachesTheServer) {
    actiontest::MailServer server;
    AddThroughDialogs("DNS seen", [](ActionDialog& dialog) {
        Choose(dynamic_cast<wxChoice*>(dialog.FindWindow(ActionDialog::ID_TYPE_CHOICE)), ACTION_EMAIL);
        std::vector<wxTextCtrl*> texts;
        for (wxWindow* child : dialog.GetCurrentPanel()->GetChildren()) {
            if (auto* text = dynamic_cast<wxTextCtrl*>(child)) {
                texts.push_back(text);
            }
        }
        ASSERT_EQ(texts.size(), 5u);
        texts[0]->SetValue("127.0.0.1");
        texts[3]->SetValue("noc@example.org");
        texts[4]->SetValue("probe@example.org");
    });
    m_window->Close();
    EXPECT_EQ(OpenCapture("dns.pcap").count(L"DNS seen"), 1u);
    const std::string mail = server.Mail(1);
    EXPECT_TRUE(actiontest::Contains(mail, "SUBJECT: Tarvine event: DNS seen\n")) << mail;
    EXPECT_TRUE(actiontest::Contains(mail, "Destination port: 53")) << mail;
}

}  // namespace
