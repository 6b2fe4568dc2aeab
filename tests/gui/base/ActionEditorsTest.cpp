// The action dialog and its panels, the global action list and the action picker
// over the real event settings in the test's folder.
#include <gtest/gtest.h>
#include <wx/bmpbuttn.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/filepicker.h>
#include <wx/textctrl.h>

#include <X11/keysym.h>
#include <sys/stat.h>

#include <chrono>
#include <functional>
#include <memory>
#include <thread>
#include <string>
#include <vector>

#include "gui/base/ActionDialog.h"
#include "gui/base/ActionListCtrl.h"
#include "gui/base/ActionPanel.h"
#include "gui/base/ActionPickerCtrl.h"
#include "gui/base/ActionPickerDlg.h"
#include "gui/kit/GuiConfig.h"
#include "probecore/include/ActionBase.h"
#include "probecore/include/ActionEmail.h"
#include "probecore/include/ActionExecute.h"
#include "probecore/include/ActionSound.h"
#include "probecore/include/EventLog.h"
#include "probecore/include/IConfigManager.h"
#include "probecore/include/IEventSetting.h"
#include "tests/SoundServerSupport.h"
#include "tests/gui/kit/KitTestHelpers.h"
#include "tests/gui/support/GuiTestKit.h"
#include "tests/gui/support/SentInput.h"
#include "tests/probecore/config/ConfigTestSupport.h"

namespace {

// Shows dialog modally; act runs on it from inside the loop and must end it.
// Dialogs opened meanwhile go to other.
int RunModal(wxDialog& dialog, const std::function<void()>& act,
             const std::function<void(wxDialog&)>& other = {}) {
    // Has to exist before ShowModal, which returns only when the dialog has ended. Dialogs opened
    // from act arrive here too, and the address tells them from the one under test.
    guitest::ModalAnswer answer([&](wxDialog& shown) {
        if (&shown == &dialog) {
            act();
        } else if (other) {
            other(shown);
        }
    });
    return dialog.ShowModal();
}

// Presses OK where a refusal is expected: the message shown, "" when none was.
wxString PressOkRefused(wxDialog& dialog) {
    wxString message;
    // wxTEST_DIALOG answers the message box in place of a user; without it the button press would
    // wait in the box's own modal loop.
    wxTEST_DIALOG(guitest::PressButton(&dialog, wxID_OK), guitest::MessageAnswer(&message));
    return message;
}

// SetSelection sends no event in wxWidgets, so the event that a user's choice would cause is made
// and processed here, before the function returns.
void Choose(wxChoice* choice, int index) {
    choice->SetSelection(index);
    wxCommandEvent event(wxEVT_CHOICE, choice->GetId());
    event.SetInt(index);
    event.SetEventObject(choice);
    choice->GetEventHandler()->ProcessEvent(event);
}

// The text controls of a panel in creation order.
std::vector<wxTextCtrl*> Texts(wxWindow* panel) {
    // Looks at direct children only, so a text control inside a file picker is not listed. The
    // tests address fields by index, which makes the creation order of a panel's controls matter
    // to them.
    std::vector<wxTextCtrl*> texts;
    for (wxWindow* child : panel->GetChildren()) {
        if (auto* text = dynamic_cast<wxTextCtrl*>(child)) {
            texts.push_back(text);
        }
    }
    return texts;
}

wxChoice* TypeChoice(ActionDialog& dialog) {
    return dynamic_cast<wxChoice*>(dialog.FindWindow(ActionDialog::ID_TYPE_CHOICE));
}

// The caller owns the result. The password has a letter outside ASCII, so a wrong conversion on
// its way through the dialog shows up in the comparison.
ActionEmail* Mail(const wchar_t* receiver) {
    auto* mail = new ActionEmail();
    mail->SetParameters(L"smtp.example.org", L"probe", L"sëcret", receiver, L"probe@example.org", L"Alarm: %d");
    return mail;
}

// Asks the manager on every call rather than keeping a reference, so a use after the configuration
// was reopened gets the settings of that moment.
IEventSetting& Settings() {
    return *GetConfigManager()->GetEventSetting();
}

// Four global sound actions, /a.wav to /d.wav, in the event settings.
void SetFourSoundActions() {
    // The originals are deleted after SetActions, so this relies on the settings holding copies of
    // their own, as do the other tests that delete what they passed.
    std::vector<ActionBase*> four;
    for (const wchar_t* file : {L"/a.wav", L"/b.wav", L"/c.wav", L"/d.wav"}) {
        four.push_back(new ActionSound(file));
    }
    Settings().SetActions(four);
    for (ActionBase* action : four) {
        delete action;
    }
}

// The configuration is declared before the frame, so it is there when the frame is made and goes
// away after it.
class ActionEditors : public ::testing::Test {
protected:
    guitest::TestConfig m_config;
    guitest::TestFrame m_frame{wxSize(700, 500)};
};

// "&Play" plays through the sound action's own path, heard on a real sound server; a
// file that does not play plays nothing and shows nothing; the button's focus loss
// ends the sound.
TEST_F(ActionEditors, PlayIsHeardThroughTheSoundServer) {
    soundtest::SoundServer server;
    // Missing programs skip the test, but a server that does not come up although both are
    // installed fails it.
    if (!soundtest::OnPath("pulseaudio") || !soundtest::OnPath("parec")) {
        GTEST_SKIP() << server.Why();
    }
    ASSERT_TRUE(server.Ok()) << server.Why();
    const std::string folder = server.Folder() + "/";
    soundtest::WriteToneWav(folder + "tone.wav", 0.6);
    soundtest::WriteToneWav(folder + "long.wav", 20.0);
    // The two limits lie far apart on purpose: a peak of 1000, say, passes neither as a tone heard
    // nor as silence.
    constexpr int kLoud = 4000;
    constexpr int kQuiet = 100;
    auto* panel = new SoundActionPnl(m_frame.get(), nullptr);
    // Chooses the file, presses "&Play", which has the id wxID_RETRY, while the server listens,
    // and returns the loudest level heard.
    const auto play = [&](const std::string& file, std::chrono::milliseconds listen, int threshold) {
        panel->GetFilePicker()->SetPath(wxString::FromUTF8(file));
        return server.LoudestWhile([&] { EXPECT_TRUE(guitest::PressButton(panel, wxID_RETRY)); }, listen, threshold);
    };
    EXPECT_GE(play(folder + "tone.wav", std::chrono::seconds(10), kLoud), kLoud) << server.Log();
    EXPECT_LT(play(folder + "missing.wav", std::chrono::seconds(2), kLoud), kQuiet);

    EXPECT_GE(play(folder + "long.wav", std::chrono::seconds(10), kLoud), kLoud);
    // The handler gets a made-up event directly, so the result does not depend on where the real
    // focus is. Listening took at most 10 of the file's 20 seconds, so silence within 5 more comes
    // from the stop and not from the end of the file.
    wxFocusEvent lost(wxEVT_KILL_FOCUS);
    StopSoundOnKillFocus(lost);
    EXPECT_TRUE(server.WaitQuiet(std::chrono::seconds(5)));  // else 20 s of tone
}

TEST(ActionDialogMask, AssignToBoxesAreTheMaskBits) {
    // Box n stands for bit n, so boxes 1 and 3 give 2 + 8 = 0xA.
    const struct {
        bool boxes[4];
        uint32_t mask;
    } kCases[] = {
        {{false, false, false, false}, 0x0},
        {{true, false, false, false}, 0x1},
        {{false, true, false, true}, 0xA},
        {{true, true, true, true}, 0xF},
    };
    for (const auto& c : kCases) {
        EXPECT_EQ(ActionDialog::MaskFromAssignTo(c.boxes), c.mask);
    }
}

TEST_F(ActionEditors, AssignToSetsTheMaskAndHiddenBoxesGiveNone) {
    // With true as the last argument the dialog has its "Assign To" boxes; with false, as below,
    // GetAssignBox returns null.
    ActionDialog shown(m_frame.get(), "Save Action", nullptr, true);
    std::unique_ptr<ActionBase> made;
    EXPECT_EQ(RunModal(shown,
                       [&] {
                           const guitest::DialogLook look = guitest::LookAtDialog(shown, "action_dialog_assign_to");
                           guitest::ExpectDialogWhole(look);
                           shown.GetAssignBox(1)->SetValue(true);
                           shown.GetAssignBox(3)->SetValue(true);
                           Choose(TypeChoice(shown), ACTION_EXECUTE);
                           auto* execute = dynamic_cast<ExecuteActionPnl*>(shown.GetCurrentPanel());
                           ASSERT_NE(execute, nullptr);
                           execute->GetFilePicker()->SetPath("/bin/true");
                           guitest::PressButton(&shown, wxID_OK);
                       }),
              wxID_OK);
    // CreateAction hands over a new action, which the caller owns. It is read here after the modal
    // loop has ended, from what the controls still hold.
    made.reset(shown.CreateAction());
    EXPECT_EQ(made->GetSeverity(), 0xAu);

    // Without the boxes, an edited action's mask is not carried over.
    ActionSound initial(L"/tmp/bell.wav");
    // A mask other than 0, so that one carried over into the new action would be noticed below.
    initial.SetSeverity(0x6);
    ActionDialog hidden(m_frame.get(), "Create Action", &initial, false);
    EXPECT_EQ(hidden.GetAssignBox(0), nullptr);
    EXPECT_EQ(RunModal(hidden, [&] { guitest::PressButton(&hidden, wxID_OK); }), wxID_OK);
    made.reset(hidden.CreateAction());
    EXPECT_EQ(made->GetSeverity(), 0u);
    ASSERT_EQ(made->GetType(), ACTION_SOUND);
    EXPECT_EQ(static_cast<ActionSound*>(made.get())->GetSoundFile(), L"/tmp/bell.wav");
}

// Under a window manager the dialog is handed sizes from before its last growth
// for a moment; laid out over them it used to squeeze the "Assign To" boxes to
// nothing (the toolkit's criticals, now and then), whichever panel was shown.
TEST_F(ActionEditors, UnderAWindowManagerTheAssignToBoxesKeepTheirHeight) {
    if (!guitest::WindowManagerRuns()) {
        GTEST_SKIP() << "no window manager (openbox) runs";
    }
    // The early sizes last only a moment and do not come every time, so one opening could pass by
    // luck.
    for (int open = 0; open < 3; ++open) {
        SCOPED_TRACE(open);
        ActionDialog dialog(m_frame.get(), "Create Action", nullptr, true);
        EXPECT_EQ(RunModal(dialog,
                           [&] {
                               guitest::WaitUntilPlaced(&dialog);
                               // E-mail is chosen first and last, so it is laid out both after the
                               // panel shown at opening and after the sound panel.
                               for (const int kind : {ACTION_EMAIL, ACTION_EXECUTE, ACTION_SOUND, ACTION_EMAIL}) {
                                   Choose(TypeChoice(dialog), kind);
                                   guitest::Settle();
                                   for (int bit = 0; bit < 4; ++bit) {
                                       wxCheckBox* box = dialog.GetAssignBox(bit);
                                       // A box squeezed by the layout is lower than its best
                                       // height, so this catches a partly cut box as well as one
                                       // with no height.
                                       EXPECT_GE(box->GetSize().y, box->GetBestSize().y) << kind << " " << bit;
                                   }
                               }
                               guitest::PressButton(&dialog, wxID_CANCEL);
                           }),
                  wxID_CANCEL);
    }
}

// Each panel keeps what was typed while another is shown; OK validates the shown one only.
TEST_F(ActionEditors, PanelsKeepTheirInputAndOnlyTheShownOneIsChecked) {
    ActionDialog dialog(m_frame.get(), "Create Action", nullptr, false);
    std::vector<wxString> refusals;
    wxSize sizeBefore;
    EXPECT_EQ(RunModal(dialog,
                       [&] {
                           // Without an initial action the dialog opens on the sound panel.
                           EXPECT_EQ(dialog.GetCurrentPanel(), dialog.GetPanel(ACTION_SOUND));
                           guitest::SaveScreenshot(&dialog, "action_dialog_sound");
                           // Compared when the sound panel is back, after two other panels were
                           // shown: switching must not leave the dialog with another size.
                           sizeBefore = dialog.GetSize();
                           Choose(TypeChoice(dialog), ACTION_EXECUTE);
                           auto* execute = static_cast<ExecuteActionPnl*>(dialog.GetCurrentPanel());
                           execute->GetFilePicker()->SetPath("/usr/bin/logger");
                           // The arguments are the last text control the panel creates.
                           Texts(execute).back()->SetValue("-t tarvine %d");
                           guitest::SaveScreenshot(&dialog, "action_dialog_execute");
                           Choose(TypeChoice(dialog), ACTION_EMAIL);
                           guitest::SaveScreenshot(&dialog, "action_dialog_email");
                           Choose(TypeChoice(dialog), ACTION_SOUND);
                           EXPECT_EQ(dialog.GetSize(), sizeBefore);
                           // The sound panel has no file yet, so OK is refused although the hidden
                           // execute panel is filled in. The dialog stays open, and the same press
                           // succeeds once the execute panel shows.
                           refusals.push_back(PressOkRefused(dialog));
                           Choose(TypeChoice(dialog), ACTION_EXECUTE);
                           EXPECT_EQ(execute->GetFilePicker()->GetPath(), "/usr/bin/logger");
                           guitest::PressButton(&dialog, wxID_OK);
                       }),
              wxID_OK);
    EXPECT_EQ(refusals, (std::vector<wxString>{"Please select a wav file!"}));
    std::unique_ptr<ActionBase> made(dialog.CreateAction());
    auto* execute = dynamic_cast<ActionExecute*>(made.get());
    ASSERT_NE(execute, nullptr);
    EXPECT_EQ(execute->GetCommand(), L"/usr/bin/logger");
    EXPECT_EQ(execute->GetArgument(), L"-t tarvine %d");
}

TEST_F(ActionEditors, MailPanelChecksItsFieldsAndKeepsTheHiddenSubject) {
    // Declared before the dialog that is given its pointer, so it outlives it.
    std::unique_ptr<ActionEmail> initial(Mail(L"noc@example.org"));
    ActionDialog edit(m_frame.get(), "Edit Action", initial.get(), true);
    EXPECT_EQ(RunModal(edit,
                       [&] {
                           EXPECT_EQ(TypeChoice(edit)->GetSelection(), ACTION_EMAIL);
                           // The five fields are, in order, server, account, password, receiver
                           // and sender. The subject has none.
                           const std::vector<wxTextCtrl*> texts = Texts(edit.GetCurrentPanel());
                           ASSERT_EQ(texts.size(), 5u);
                           EXPECT_EQ(texts[2]->GetValue(), wxString::FromUTF8("sëcret"));
                           // The control holds the real password, and the style only hides it on
                           // screen, so pressing OK unchanged can give it back.
                           EXPECT_TRUE(texts[2]->HasFlag(wxTE_PASSWORD));
                           guitest::PressButton(&edit, wxID_OK);
                       }),
              wxID_OK);
    std::unique_ptr<ActionBase> same(edit.CreateAction());
    auto* mail = dynamic_cast<ActionEmail*>(same.get());
    ASSERT_NE(mail, nullptr);
    EXPECT_EQ(mail->GetServer(), L"smtp.example.org");
    EXPECT_EQ(mail->GetAccount(), L"probe");
    EXPECT_EQ(mail->GetPassward(), L"sëcret");
    EXPECT_EQ(mail->GetReceiver(), L"noc@example.org");
    EXPECT_EQ(mail->GetSender(), L"probe@example.org");
    // With no field for it, the subject can only have come from the initial action; an edit must
    // not lose it.
    EXPECT_EQ(mail->GetSubject(), L"Alarm: %d");

    ActionDialog create(m_frame.get(), "Create Action", nullptr, false);
    // The checks stop at the first bad field, so each press gives one message. Fixing a field and
    // pressing again walks from the server to the receiver and then to the sender.
    std::vector<wxString> refusals;
    EXPECT_EQ(RunModal(create,
                       [&] {
                           Choose(TypeChoice(create), ACTION_EMAIL);
                           const std::vector<wxTextCtrl*> texts = Texts(create.GetCurrentPanel());
                           refusals.push_back(PressOkRefused(create));  // empty server
                           texts[0]->SetValue("127.0.0.1");
                           texts[3]->SetValue("no-at-sign");
                           refusals.push_back(PressOkRefused(create));
                           // A refusal also puts the focus on the field it is about.
                           EXPECT_EQ(wxWindow::FindFocus(), texts[3]);
                           texts[3]->SetValue("noc@example.org");
                           refusals.push_back(PressOkRefused(create));  // empty sender
                           texts[4]->SetValue("probe@example.org");
                           guitest::PressButton(&create, wxID_OK);
                       }),
              wxID_OK);
    EXPECT_EQ(refusals, (std::vector<wxString>{"The length of SMTP Server should be 1 - 100.",
                                               "The E-mail address is invalid!", "The E-mail address is invalid!"}));
    std::unique_ptr<ActionBase> made(create.CreateAction());
    // An action made from scratch has no subject to keep and gets the default one.
    EXPECT_EQ(static_cast<ActionEmail*>(made.get())->GetSubject(), L"Tarvine event: %d");
}

// Takes over the constructors and makes GetCheckState callable from the tests, without changing
// ActionListCtrl for them.
class CheckProbe : public ActionListCtrl {
public:
    using ActionListCtrl::ActionListCtrl;
    using ActionListCtrl::GetCheckState;
};

// Sends the event that a click on a check cell would, and handles it before returning. Row and
// column are not checked here, so a test can also name a row that does not exist.
void SendCheck(ActionListCtrl* list, long row, int column, bool check) {
    wxListEvent event(check ? wxEVT_LISTEX_ITEM_CHECK : wxEVT_LISTEX_ITEM_UNCHECK, list->GetId());
    event.SetEventObject(list);
    event.m_itemIndex = row;
    event.m_col = column;
    list->GetEventHandler()->ProcessEvent(event);
}

TEST_F(ActionEditors, ActionListTogglesSeverityBitsOnCopies) {
    auto* sound = new ActionSound(L"/tmp/a.wav");
    sound->SetSeverity(0x1);
    Settings().SetActions({sound});
    delete sound;
    int seenByParent = 0;
    // Counts the checks that travel on from the list to its parent; a handler in the list that did
    // not skip the event would stop them there.
    m_frame->Bind(wxEVT_LISTEX_ITEM_CHECK, [&](wxListEvent&) { ++seenByParent; });
    auto* list = new CheckProbe(m_frame.get(), 6001, false);
    auto* readOnly = new CheckProbe(m_frame.get(), 6000, true);
    ASSERT_EQ(list->GetItemCount(), 1);
    EXPECT_EQ(list->GetItemText(0, 1), "Play sound: /tmp/a.wav");

    // Column 2 to 5 stand for bits 0x1 to 0x8: enabled (2), ticked (+1) by the mask.
    const int kEditable[] = {3, 2, 2, 2};
    // The mask is 0x1, so only column 2 is ticked: 2 + 1 = 3 in the editable list, and 1 in the
    // read-only one, where the enabled part is absent.
    const int kReadOnly[] = {1, 0, 0, 0};
    for (int column = 2; column <= 5; ++column) {
        EXPECT_EQ(list->GetCheckState(0, column), kEditable[column - 2]) << column;
        EXPECT_EQ(readOnly->GetCheckState(0, column), kReadOnly[column - 2]) << column;
    }
    EXPECT_EQ(list->GetCheckState(5, 2), 2);  // a row that does not exist: the base state

    // Column 4 is bit 0x4, so ticking it turns 0x1 into 0x5, and clearing it leaves the other bit
    // alone.
    SendCheck(list, 0, 4, true);
    EXPECT_EQ(list->GetActions()[0]->GetSeverity(), 0x5u);
    EXPECT_EQ(seenByParent, 1);
    SendCheck(list, 0, 4, false);
    EXPECT_EQ(list->GetActions()[0]->GetSeverity(), 0x1u);
    SendCheck(list, 3, 4, true);  // outside the rows: ignored
    // The configuration keeps its own copy untouched.
    EXPECT_EQ(Settings().GetActions()[0]->GetSeverity(), 0x1u);

    // The list has one row, so 1 is just past its end and -1 is the index wxWidgets uses for no
    // row. Both must be refused before an action is touched.
    EXPECT_FALSE(list->EditAction(1));
    EXPECT_FALSE(list->DeleteAction(-1));
    EXPECT_FALSE(list->TestAction(1));
    EXPECT_TRUE(list->DeleteAction(0));
    EXPECT_EQ(list->GetItemCount(), 0);
    list->Destroy();
    readOnly->Destroy();
}

TEST_F(ActionEditors, ActionListAddsAndEditsInPlace) {
    SetFourSoundActions();
    auto* list = new ActionListCtrl(m_frame.get(), 6001, false);
    // Answers both dialogs below, the edit and the add, with the same box and file.
    guitest::ModalAnswer answer([](wxDialog& dialog) {
        auto* editor = dynamic_cast<ActionDialog*>(&dialog);
        ASSERT_NE(editor, nullptr);
        editor->GetAssignBox(2)->SetValue(true);
        static_cast<SoundActionPnl*>(editor->GetCurrentPanel())->GetFilePicker()->SetPath("/new.wav");
        guitest::PressButton(editor, wxID_OK);
    });
    EXPECT_TRUE(list->EditAction(2));
    EXPECT_TRUE(list->AddAction());
    ASSERT_EQ(list->GetItemCount(), 5);
    // The edited action keeps row 2 and /d.wav stays behind it at row 3, while the added one goes
    // to the end. Box 2 gives the mask 1 << 2 = 0x4.
    EXPECT_EQ(list->GetItemText(2, 1), "Play sound: /new.wav");
    EXPECT_EQ(list->GetActions()[2]->GetSeverity(), 0x4u);
    EXPECT_EQ(list->GetItemText(3, 1), "Play sound: /d.wav");
    EXPECT_EQ(list->GetItemText(4, 1), "Play sound: /new.wav");
    list->Destroy();
}

// A failed test says so without logging the password; the sample event keeps its
// first time.
TEST_F(ActionEditors, ActionListTestReportsAFailure) {
    // In place before the action is tested, so that it catches what the test logs.
    configtest::LogCapture log;
    auto* closedPort = Mail(L"noc@example.org");
    closedPort->SetParameters(L"127.0.0.1", nullptr, nullptr, nullptr, nullptr, nullptr);
    Settings().SetActions({closedPort});
    delete closedPort;
    auto* list = new ActionListCtrl(m_frame.get(), 6001, false);
    wxString message;
    wxTEST_DIALOG(
        {
            EXPECT_TRUE(list->TestAction(0));
            guitest::WaitUntil([&] { return !message.empty(); }, "the test's result box");
        },
        guitest::MessageAnswer(&message));
    EXPECT_EQ(message, "Test failed, please check the configuration!");
    // The server's address must be in the log, which proves that the failure was logged; without
    // this the check for the password would also pass on an empty log.
    EXPECT_NE(log.Text().find("127.0.0.1"), std::string::npos) << log.Text();
    EXPECT_EQ(log.Text().find(wxString::FromUTF8("sëcret").utf8_string()), std::string::npos) << log.Text();
    const uint64_t first = ActionListCtrl::SampleEvent().timestamp;
    EXPECT_EQ(ActionListCtrl::SampleEvent().timestamp, first);
    EXPECT_EQ(ActionListCtrl::SampleEvent().severity, 8u);
    EXPECT_EQ(ActionListCtrl::SampleEvent().dstAddress.ToString(), "2.2.2.2");
    list->Destroy();
}

// An action that runs hook in its place, as a person waits for it, and fails.
class HookAction : public ActionBase {
public:
    // The hook usually captures local variables of a test by reference, so those have to live
    // until DoAction has run.
    explicit HookAction(std::function<void()> hook) : m_hook(std::move(hook)) {}
    ActionType GetType() const override { return ACTION_EXECUTE; }
    wxString GetDescription() const override { return "hook"; }
    // Copies the hook too, so a clone acts on the same captured variables.
    ActionBase* Clone() const override { return new HookAction(*this); }
    // Runs the hook before it returns, so whatever the hook sends arrives while the caller is
    // still waiting. The result is a failure whatever the hook did, which leads to the failure
    // box.
    bool DoAction(const EventLog*) const override {
        m_hook();
        return false;
    }

private:
    std::function<void()> m_hook;
};

// The failure box after a test's "Please wait, testing..." went up over keys given
// during the wait and would have taken them. The keys reach the list first, in their
// order; the box shows after them.
TEST_F(ActionEditors, KeysGivenDuringAnActionTestReachTheListBeforeItsFailureShows) {
    SetFourSoundActions();
    auto* list = new ActionListCtrl(m_frame.get(), 6001, false);
    wxWindow* rows = nullptr;
    // The keyboard focus belongs to a child window of the list, not to the list itself, so the
    // shown child that accepts focus is looked up.
    for (wxWindow* child : list->GetChildren()) {
        if (child->IsShown() && child->AcceptsFocus()) {
            rows = child;
        }
    }
    ASSERT_NE(rows, nullptr);
    // Starts from row 0, so that the two Down keys have a known end: 0, 1, 2.
    list->SetItemState(0, wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED,
                       wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED);
    rows->SetFocus();
    // The keys go in as real input and reach the window that has the keyboard, so sending waits
    // until that is the list's rows.
    ASSERT_TRUE(guitest::WaitUntilKeyboardOn(rows));
    kittest::GivenInput given(rows, m_frame.get());
    bool gaveInput = false;
    // Added straight to the list's own actions, behind the four sounds, so its index is 4.
    list->GetActions().push_back(new HookAction([&] {
        // Waits until both keys are queued before the action ends. Otherwise they could arrive
        // after the wait, and the test would not cover the case it is for.
        gaveInput = guitest::SendKey(XK_Down) && guitest::SendKey(XK_Down) &&
                    guitest::WaitUntilQueued(2, 0, "the two keys");
    }));
    wxString message;
    std::vector<std::string> seenAtResult;
    wxTEST_DIALOG(
        {
            EXPECT_TRUE(list->TestAction(4));
            EXPECT_EQ(given.Seen(), std::vector<std::string>()) << "keys were handled inside the wait";
            guitest::WaitUntil([&] { return !message.empty(); }, "the test's result box");
        },
        kittest::ResultAnswer(&message, given, &seenAtResult));
    // Without this a failure to send the keys would look like a fault in their order.
    EXPECT_TRUE(gaveInput);
    EXPECT_EQ(message, "Test failed, please check the configuration!");
    // Holds the keys that had been handled when the box appeared, not those handled by now.
    EXPECT_EQ(seenAtResult, (std::vector<std::string>{"Down", "Down"})) << "the box showed before the keys";
    // Shows that the list acted on the keys and did not merely receive them.
    EXPECT_EQ(list->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED), 2);
    list->Destroy();
}

TEST_F(ActionEditors, PickerMenuFollowsTheOwnActionAndHandsOutClones) {
    auto* picker = new ActionPickerCtrl(m_frame.get(), wxID_ANY, ACTION_KIND_OWN, nullptr);
    using Ids = std::vector<int>;
    // Without an own action there is nothing to edit, remove, test or save, so the menu offers
    // only the two ways to get one.
    EXPECT_EQ(picker->MenuEntries(), (Ids{ActionPickerCtrl::ID_CREATE, 0, ActionPickerCtrl::ID_COPY_FROM_GLOBAL}));
    EXPECT_EQ(picker->GetActionText()->GetValue(), "[Please set action!]");
    EXPECT_EQ(picker->GetActionText()->GetFont().GetStyle(), wxFONTSTYLE_ITALIC);
    EXPECT_EQ(picker->GetAction(), nullptr);
    wxString message;
    // The kind is the own action and none is set, the one combination in this test that Validate
    // refuses.
    wxTEST_DIALOG(EXPECT_FALSE(picker->Validate()), guitest::MessageAnswer(&message));
    EXPECT_EQ(message, "Please set action!");

    {
        // The block ends the answer's life before the next step, so it serves only the dialog
        // opened by this command.
        guitest::ModalAnswer answer([](wxDialog& dialog) {
            auto* editor = static_cast<ActionDialog*>(&dialog);
            EXPECT_EQ(editor->GetTitle(), "Create Action");
            // The picker's own action is created without severity boxes; they appear only when it
            // is saved to the global actions.
            EXPECT_EQ(editor->GetAssignBox(0), nullptr);
            static_cast<SoundActionPnl*>(editor->GetCurrentPanel())->GetFilePicker()->SetPath("/bell.wav");
            guitest::PressButton(editor, wxID_OK);
        });
        picker->RunMenuCommand(ActionPickerCtrl::ID_CREATE);
    }
    EXPECT_EQ(picker->MenuEntries(),
              (Ids{ActionPickerCtrl::ID_EDIT, ActionPickerCtrl::ID_REMOVE, ActionPickerCtrl::ID_TEST, 0,
                   ActionPickerCtrl::ID_COPY_FROM_GLOBAL, ActionPickerCtrl::ID_SAVE_TO_GLOBAL}));
    EXPECT_EQ(picker->GetActionText()->GetValue(), "Play sound: /bell.wav");
    EXPECT_TRUE(picker->Validate());
    // Each call makes a new clone that the caller owns, hence the two pointers that differ while
    // the descriptions match.
    std::unique_ptr<ActionBase> first(picker->GetAction());
    std::unique_ptr<ActionBase> second(picker->GetAction());
    ASSERT_NE(first, nullptr);
    EXPECT_NE(first.get(), second.get());
    EXPECT_EQ(first->GetDescription(), second->GetDescription());

    // Kind 0 without an action keeps the own action; Global and No Action always pass.
    picker->SetAction(ACTION_KIND_GLOBAL, nullptr);
    // Changing the kind does not drop the own action, so its text is still shown.
    EXPECT_EQ(picker->GetActionKind(), ACTION_KIND_GLOBAL);
    EXPECT_EQ(picker->GetActionText()->GetValue(), "Play sound: /bell.wav");
    picker->RunMenuCommand(ActionPickerCtrl::ID_REMOVE);
    EXPECT_EQ(picker->GetOwnAction(), nullptr);
    // No own action is left, yet this passes, unlike the first Validate, because the kind is now
    // Global.
    EXPECT_TRUE(picker->Validate());
    // The button's state follows only as events are handled, so the loop has to run before it is
    // checked. The check stays separate, so that it reports if the state never changes.
    guitest::PumpUntil([&] { return !picker->GetMenuButton()->IsEnabled(); });
    EXPECT_FALSE(picker->GetMenuButton()->IsEnabled());
    picker->Destroy();
}

TEST_F(ActionEditors, PickerCopiesAndSavesGlobalActions) {
    std::unique_ptr<ActionEmail> global(Mail(L"noc@example.org"));
    Settings().SetActions({global.get()});
    // Cleared after the setup, so that the flag found set further down comes from the picker's
    // save and not from SetActions.
    Settings().SetNeedSave(false);
    auto* picker = new ActionPickerCtrl(m_frame.get(), wxID_ANY, ACTION_KIND_OWN, nullptr);

    // OK without a selected row is a Cancel.
    {
        guitest::ModalAnswer answer([](wxDialog& dialog) {
            auto* select = dynamic_cast<ActionPickerDlg*>(&dialog);
            ASSERT_NE(select, nullptr);
            EXPECT_EQ(select->GetSelectedAction(), nullptr);
            // Ends the dialog with OK directly, without the button, to reach the case where OK
            // arrives with no row selected.
            dialog.EndModal(wxID_OK);
        });
        picker->RunMenuCommand(ActionPickerCtrl::ID_COPY_FROM_GLOBAL);
    }
    EXPECT_EQ(picker->GetOwnAction(), nullptr);
    {
        guitest::ModalAnswer answer([](wxDialog& dialog) {
            auto* select = static_cast<ActionPickerDlg*>(&dialog);
            select->GetList()->SelectOnly(0);
            // OK becomes enabled some time after the selection, once events have been handled;
            // pressing it at once could find it still disabled.
            guitest::PumpUntil([&] { return dialog.FindWindow(wxID_OK)->IsEnabled(); });
            guitest::ExpectDialogWhole(guitest::LookAtDialog(dialog, "action_picker_select"));
            guitest::PressButton(&dialog, wxID_OK);
        });
        picker->RunMenuCommand(ActionPickerCtrl::ID_COPY_FROM_GLOBAL);
    }
    ASSERT_NE(picker->GetOwnAction(), nullptr);
    EXPECT_EQ(picker->GetOwnAction()->GetDescription(), "Mail to: noc@example.org");
    // Copying from the global actions leaves them as they were.
    EXPECT_EQ(Settings().GetActions().size(), 1u);

    // Saved to the global actions, marked changed, so that it is written at exit.
    {
        guitest::ModalAnswer answer([](wxDialog& dialog) {
            auto* editor = static_cast<ActionDialog*>(&dialog);
            EXPECT_EQ(editor->GetTitle(), "Save Action");
            // Box 0 is bit 0x1, which the saved action must still have after the reload below.
            editor->GetAssignBox(0)->SetValue(true);
            guitest::PressButton(editor, wxID_OK);
        });
        picker->RunMenuCommand(ActionPickerCtrl::ID_SAVE_TO_GLOBAL);
    }
    EXPECT_TRUE(Settings().IsNeedSave());
    picker->Destroy();
    // Loads the configuration again, so the checks below judge what reached the file and not what
    // was in memory.
    m_config.Reopen();
    // The file holding the mail password is readable by its owner only.
    struct stat info {};
    ASSERT_EQ(stat((GetConfigManager()->GetConfigDir() + "eventsetting.xml").c_str(), &info), 0)
        << GetConfigManager()->GetConfigDir();
    // The mask 0777 leaves only the permission bits; 0600 lets the owner read and write and gives
    // group and others nothing.
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    ASSERT_EQ(Settings().GetActions().size(), 2u);
    // The saved action was added behind the existing one, which makes it number 1.
    EXPECT_EQ(Settings().GetActions()[1]->GetSeverity(), 0x1u);
    EXPECT_EQ(Settings().GetActions()[1]->GetDescription(), "Mail to: noc@example.org");
}

TEST_F(ActionEditors, SelectStaysDisabledWithoutGlobalActions) {
    Settings().SetActions({});
    ActionPickerDlg dialog(m_frame.get(), wxID_ANY);
    EXPECT_EQ(RunModal(dialog,
                       [&] {
                           // Lets pending updates run first, so the button is judged in its
                           // settled state and not in the one it had at opening.
                           guitest::Settle();
                           EXPECT_FALSE(dialog.FindWindow(wxID_OK)->IsEnabled());
                           dialog.EndModal(wxID_CANCEL);
                       }),
              wxID_CANCEL);
}

}  // namespace
