// The seven rule dialogs on screen: built, filled through their controls,
// confirmed, and the rule they hand back checked field by field; refusals keep
// the dialog open; editing returns the very rule given and Cancel leaves it alone.
#include <gtest/gtest.h>
#include <wx/listctrl.h>
#include <wx/spinctrl.h>
#include <wx/textctrl.h>
#include <wx/uiaction.h>

#include <algorithm>
#include <memory>
#include <string>

#include <X11/keysym.h>

#include "basekit/ProtoTypeResolver.h"
#include "gui/base/SharedHelpers.h"
#include "gui/contributes/custombtn.h"
#include "gui/filters/FilterRuleAddressDlg.h"
#include "gui/filters/FilterRuleErrorDlg.h"
#include "gui/filters/FilterRuleLengthDlg.h"
#include "gui/filters/FilterRulePatternDlg.h"
#include "gui/filters/FilterRulePortDlg.h"
#include "gui/filters/FilterRuleProtoDlg.h"
#include "gui/filters/FilterRuleValueDlg.h"
#include "gui/filters/ProtoReferenceDlg.h"
#include "tests/gui/filters/FilterTestSupport.h"
#include "tests/gui/support/SentInput.h"

namespace {

using filtertest::Check;
using filtertest::Choose;
using filtertest::MenuPick;
using filtertest::Pick;
using filtertest::PressOkRefused;
using filtertest::RunModal;

// A dialog made with new, destroyed as the rule editor destroys it.
template <class D>
struct Dialog {
    // With a null rule the dialog makes a new one, which the test takes over from MakeRuleData in
    // a unique_ptr. With a given rule MakeRuleData returns that same pointer, so the test must not
    // wrap the result in a second owner. Tests declare the stored rule before the dialog, which
    // makes it outlive the dialog.
    Dialog(wxWindow* parent, RuleData* rule) : dialog(new D(parent, rule)) {}
    ~Dialog() {
        // wxWidgets puts off deleting a top-level window until its event loop is idle, hence the
        // Settle that follows.
        dialog->Destroy();
        guitest::Settle();
    }
    D* operator->() const { return dialog; }
    D& operator*() const { return *dialog; }
    // A plain pointer, because the window is freed through Destroy and must not be deleted by a
    // smart pointer as well.
    D* dialog;
};

class RuleDialogs : public testing::Test {
protected:
    RuleDialogs() : m_frame(wxSize(400, 300)) {}
    // A rule with a not flag and a child, as the editor holds them.
    template <class R>
    std::unique_ptr<R> Stored() {
        // Both marks are set before the dialog sees the rule; ExpectNotAndChildKept looks for them
        // afterwards, which catches a dialog that rebuilds the rule instead of changing it in
        // place.
        auto rule = std::make_unique<R>();
        rule->SetNot(true);
        rule->AddChildRule(new RuleDataError());
        return rule;
    }
    // ASSERT_EQ needs a void function and leaves only this one: with a wrong count the child at
    // index 0 is not read, while the calling test goes on.
    static void ExpectNotAndChildKept(const RuleData& rule) {
        EXPECT_TRUE(rule.IsNot());
        ASSERT_EQ(rule.GetChildRules().size(), 1u);
        EXPECT_EQ(rule.GetChildRules()[0]->GetType(), RULE_ERROR);
    }
    guitest::TestFrame m_frame;
};

TEST_F(RuleDialogs, AddressRuleFilledAndConfirmed) {
    Dialog<FilterRuleAddressDlg> dlg(m_frame.get(), nullptr);
    EXPECT_EQ(dlg->GetTitle(), "Address Rule");
    // A new rule is offered two types. A third entry appears for a rule holding another type, as
    // the IPv6 test below shows.
    ASSERT_EQ(dlg->GetTypeChoice()->GetCount(), 2u);
    const int result = RunModal(*dlg, [&] {
        guitest::SaveScreenshot(dlg.dialog, "filters_address_rule");
        // Typed before the type changes, so that the default seen next has replaced a text and not
        // just filled an empty field.
        dlg->GetAddress1()->SetValue("00:11:22:33:44:55");
        Choose(dlg->GetTypeChoice(), 1);
        EXPECT_EQ(dlg->GetAddress1()->GetValue(), "0.0.0.0") << "the type's default replaces a typed address";
        EXPECT_EQ(dlg->GetAddress2()->GetValue(), "0.0.0.0");
        dlg->GetAddress1()->SetValue("192.168.1.300");
        // Picking this radio button makes the second address count: the finished rule then holds
        // ADDRESS_IPV4 for it, where "any address" would leave ADDRESS_NONE.
        Pick(static_cast<wxRadioButton*>(dlg->FindWindow(FilterRuleAddressDlg::ID_SECOND)));
        dlg->GetAddress2()->SetValue("10.0.0.1");
        // The last part, 300, is above 255. Address 2 is valid here, so the focus has to land on
        // Address 1, the field at fault.
        EXPECT_EQ(PressOkRefused(*dlg), "Address format invalid!");
        EXPECT_TRUE(dlg->IsModal());
        EXPECT_EQ(wxWindow::FindFocus(), dlg->GetAddress1());
        dlg->GetAddress1()->SetValue("192.168.1.30");
        MenuPick(dlg.dialog, FilterRuleAddressDlg::ID_2_TO_1);
        EXPECT_EQ(dlg->GetDirectionButton()->GetLabel(), "Address 2 to 1");
        guitest::SaveScreenshot(dlg.dialog, "filters_address_rule_filled");
        guitest::PressButton(dlg.dialog, wxID_OK);
    });
    ASSERT_EQ(result, wxID_OK);
    std::unique_ptr<RuleData> made(dlg->MakeRuleData());
    // The type is checked by the cast before any field is read, since MakeRuleData returns the
    // base class.
    auto* rule = dynamic_cast<RuleDataAddress*>(made.get());
    ASSERT_NE(rule, nullptr);
    EXPECT_EQ(rule->GetDirection(), PAIR_SECOND_TO_FIRST);
    EXPECT_EQ(rule->GetAddressType1(), ADDRESS_IPV4);
    EXPECT_EQ(rule->GetAddress1(), "192.168.1.30");
    EXPECT_EQ(rule->GetAddressType2(), ADDRESS_IPV4);
    EXPECT_EQ(rule->GetAddress2(), "10.0.0.1");
}

TEST_F(RuleDialogs, AddressRuleAnyAddressIsNotChecked) {
    auto stored = Stored<RuleDataAddress>();
    stored->SetAddress1(ADDRESS_MAC, "00:11:22:33:44:55");
    // The text is no address at all, so OK could not succeed if the second field were checked.
    stored->SetAddress2(ADDRESS_NONE, "kept text");
    Dialog<FilterRuleAddressDlg> dlg(m_frame.get(), stored.get());
    const int result = RunModal(*dlg, [&] {
        guitest::Settle();
        // Enabled states are set by update-UI handlers, which otherwise run when the loop is idle;
        // forcing them makes the state current before it is read.
        dlg->UpdateWindowUI(wxUPDATE_UI_RECURSE);
        EXPECT_FALSE(dlg->GetAddress2()->IsEnabled()) << "disabled while any address is chosen";
        EXPECT_EQ(dlg->GetAddress2()->GetValue(), "kept text");
        guitest::PressButton(dlg.dialog, wxID_OK);
    });
    ASSERT_EQ(result, wxID_OK);
    EXPECT_EQ(dlg->MakeRuleData(), stored.get()) << "the very rule given";
    EXPECT_EQ(stored->GetAddressType2(), ADDRESS_NONE);
    EXPECT_EQ(stored->GetAddress2(), "kept text");
    ExpectNotAndChildKept(*stored);
}

TEST_F(RuleDialogs, AddressRuleOfIpv6IsShownReadOnlyAndKept) {
    auto stored = Stored<RuleDataAddress>();
    // The value 3 lies outside the two types offered for a new rule. The dialog adds an entry for
    // it at index 2, so the choice index and the type value differ here.
    stored->SetAddress1(static_cast<AddressType>(3), "fe80::1");
    stored->SetAddress2(static_cast<AddressType>(3), "fe80::2");
    Dialog<FilterRuleAddressDlg> dlg(m_frame.get(), stored.get());
    ASSERT_EQ(dlg->GetTypeChoice()->GetCount(), 3u);
    EXPECT_EQ(dlg->GetTypeChoice()->GetSelection(), 2);
    EXPECT_EQ(dlg->GetTypeChoice()->GetString(2), "IPv6 Address");
    const int result = RunModal(*dlg, [&] {
        dlg->UpdateWindowUI(wxUPDATE_UI_RECURSE);
        EXPECT_FALSE(dlg->GetAddress1()->IsEnabled());
        EXPECT_FALSE(dlg->GetAddress2()->IsEnabled());
        guitest::SaveScreenshot(dlg.dialog, "filters_address_rule_ipv6");
        guitest::PressButton(dlg.dialog, wxID_OK);
    });
    ASSERT_EQ(result, wxID_OK);
    // The result can be dropped: the dialog was given a rule and writes into that one, which
    // stored still owns.
    dlg->MakeRuleData();
    EXPECT_EQ(stored->GetAddressType1(), 3);
    EXPECT_EQ(stored->GetAddress1(), "fe80::1");
    EXPECT_EQ(stored->GetAddressType2(), 3);
    EXPECT_EQ(stored->GetAddress2(), "fe80::2");
}

TEST_F(RuleDialogs, CancelLeavesTheGivenRuleUntouched) {
    auto stored = Stored<RuleDataPort>();
    stored->SetPorts1(PORT_LIST, "80");
    Dialog<FilterRulePortDlg> dlg(m_frame.get(), stored.get());
    const int result = RunModal(*dlg, [&] {
        // A text and the direction are both changed before Cancel, so a dialog writing to the rule
        // as the user edits would be caught by either.
        dlg->GetPorts1()->SetValue("443");
        MenuPick(dlg.dialog, FilterRulePortDlg::ID_1_TO_2);
        guitest::PressButton(dlg.dialog, wxID_CANCEL);
    });
    EXPECT_EQ(result, wxID_CANCEL);
    EXPECT_EQ(stored->GetPorts1(), "80");
    // The test never sets a direction on the rule; PAIR_EITHER is the one it was created with.
    EXPECT_EQ(stored->GetDirection(), PAIR_EITHER);
    ExpectNotAndChildKept(*stored);
}

TEST_F(RuleDialogs, PortRuleFilledAndConfirmed) {
    Dialog<FilterRulePortDlg> dlg(m_frame.get(), nullptr);
    EXPECT_EQ(dlg->GetPorts1()->GetToolTipText(), PortFormatHelpText());
    const int result = RunModal(*dlg, [&] {
        guitest::SaveScreenshot(dlg.dialog, "filters_port_rule");
        // Refused for its leading zero, although 80 itself is a valid port.
        dlg->GetPorts1()->SetValue("080");
        EXPECT_EQ(PressOkRefused(*dlg), "Port format invalid!");
        EXPECT_TRUE(dlg->IsModal());
        dlg->GetPorts1()->SetValue("1024-2048");
        Pick(static_cast<wxRadioButton*>(dlg->FindWindow(FilterRulePortDlg::ID_SECOND)));
        dlg->GetPorts2()->SetValue("80,443");
        MenuPick(dlg.dialog, FilterRulePortDlg::ID_2_TO_1);
        EXPECT_EQ(dlg->GetDirectionButton()->GetLabel(), "Port 2 to 1");
        guitest::PressButton(dlg.dialog, wxID_OK);
    });
    ASSERT_EQ(result, wxID_OK);
    std::unique_ptr<RuleData> made(dlg->MakeRuleData());
    auto* rule = dynamic_cast<RuleDataPort*>(made.get());
    ASSERT_NE(rule, nullptr);
    EXPECT_EQ(rule->GetDirection(), PAIR_SECOND_TO_FIRST);
    // No port type is chosen in this test; it follows from the text. "1024-2048" with its hyphen
    // becomes a range, "80,443" with its comma a list.
    EXPECT_EQ(rule->GetPortType1(), PORT_RANGE);
    EXPECT_EQ(rule->GetPorts1(), "1024-2048");
    EXPECT_EQ(rule->GetPortType2(), PORT_LIST);
    EXPECT_EQ(rule->GetPorts2(), "80,443");
}

// The toolkit's one-line field holds 65,534 bytes of UTF-8.
constexpr size_t kOneLineBytes = 65534;

// A port list of 100,001 characters, 16,667 ports from 10000 on; cut where the
// one-line field cuts it, it still ends in a valid port (",20"), as it does a
// character later (",209").
std::string LongPortList() {
    // The first port takes 5 characters and each later one 6 with its comma, so n ports take 6n -
    // 1. With n = 16,667 that is 100,001, which ends the loop at port 26666, still within the port
    // range. A cut at 65,534 leaves 10,922 whole ports (65,531 characters) and the first three of
    // ",20922".
    std::string ports;
    for (int port = 10000; ports.size() < 100001; ++port) {
        ports += (ports.empty() ? "" : ",") + std::to_string(port);
    }
    return ports;
}

// A long list in a failure message: its length and its end.
std::string PortListSketch(const std::string& ports) {
    // The inner min keeps the start from going below zero: a list of 5 characters starts at 5 - 5
    // = 0 and is quoted whole, one of 100,001 starts at 99,989.
    return std::to_string(ports.size()) + " characters ending \"" +
           ports.substr(ports.size() - std::min<size_t>(ports.size(), 12)) + "\"";
}

// Gives field of the shown dialog the keyboard, as a click into it would: the X
// server's, where a key sent goes, and the dialog's own.
void FocusForKeys(wxDialog& dialog, wxTextCtrl* field) {
    // The order matters: a sent key goes to the window that has the X server's keyboard, and the
    // field is focused only once its dialog is active. Each step is polled because the change
    // arrives through later events.
    EXPECT_TRUE(guitest::WaitUntilKeyboardOn(&dialog)) << "no keyboard";
    EXPECT_TRUE(guitest::PumpUntil([&] { return dialog.IsActive(); })) << "not active";
    field->SetFocus();
    EXPECT_TRUE(guitest::PumpUntil([&] { return wxWindow::FindFocus() == field; })) << "no focus";
}

// Presses Enter in the focused field (FocusForKeys) as a person does, and waits
// until the toolkit has the key: the modal loop handles it next.
void PressEnter() {
    // This returns before the dialog has reacted, so it belongs at the end of an act: the modal
    // loop closes the dialog after the act has returned.
    EXPECT_TRUE(guitest::SendKey(XK_Return));
    EXPECT_TRUE(guitest::WaitUntilQueued(1, 0, "Enter"));
}

// Each port list comes back from OK exactly as the rule held it, whatever its
// length, pressed by Enter in its field or by the OK button; an ordinary list keeps
// the one-line field.
TEST_F(RuleDialogs, PortRuleKeepsAListOfAnyLengthWhole) {
    const std::string longList = LongPortList();
    // The cases below cut this list at the one-line limit and one past it, so its length has to be
    // right first.
    ASSERT_EQ(longList.size(), 100001u);
    const struct {
        const char* name;
        std::string ports1;
        std::string ports2;
        int enterIn;  // the field Enter is pressed in (1, 2), 0 for the OK button
    } cases[] = {
        {"ordinary lists, Enter", "80,443", "1024-2048", 1},
        {"ordinary lists, OK", "80,443", "1024-2048", 0},
        {"the longest list one line holds", longList.substr(0, kOneLineBytes), "53", 1},
        {"a character more", longList.substr(0, kOneLineBytes + 1), "53", 1},
        {"long Port 1, Enter in it", longList, "53", 1},
        {"long Port 1, OK", longList, "53", 0},
        {"long Port 2, Enter in it", "53", longList, 2},
        {"long Port 2, Enter in Port 1", "53", longList, 1},
        {"long Port 2, OK", "53", longList, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto stored = Stored<RuleDataPort>();
        stored->SetPorts1(PORT_LIST, c.ports1);
        // Port 2 is a range in the ordinary cases and a list in the others, so its type is taken
        // from the text. Port 1 is a list in every case.
        stored->SetPorts2(PortRuleForm::TypeOf(wxString::FromUTF8(c.ports2)), c.ports2);
        Dialog<FilterRulePortDlg> dlg(m_frame.get(), stored.get());
        const int result = RunModal(*dlg, [&] {
            // Checked before OK, so a text cut while being shown can be told from one cut while
            // being stored.
            EXPECT_EQ(dlg->GetPorts1()->GetValue().length(), c.ports1.size()) << "shown whole";
            EXPECT_EQ(dlg->GetPorts2()->GetValue().length(), c.ports2.size()) << "shown whole";
            for (wxTextCtrl* field : {dlg->GetPorts1(), dlg->GetPorts2()}) {
                // The limit itself still fits: 65,534 characters stay in a one-line field, 65,535
                // need the multi-line one. Characters can stand for bytes because the lists hold
                // only ASCII digits, commas and hyphens.
                EXPECT_EQ(field->IsMultiLine(), field->GetValue().length() > kOneLineBytes)
                    << "one line where it holds";
            }
            if (c.enterIn != 0) {
                FocusForKeys(*dlg, c.enterIn == 1 ? dlg->GetPorts1() : dlg->GetPorts2());
                PressEnter();
            } else {
                guitest::Click(dlg->FindWindow(wxID_OK));
            }
        });
        ASSERT_EQ(result, wxID_OK);
        EXPECT_EQ(dlg->MakeRuleData(), stored.get());
        // Compared inside EXPECT_TRUE, since EXPECT_EQ would print both lists, up to 100,001
        // characters each; the sketch gives length and end instead.
        EXPECT_TRUE(stored->GetPorts1() == c.ports1)
            << "Port 1 stored as " << PortListSketch(stored->GetPorts1());
        EXPECT_TRUE(stored->GetPorts2() == c.ports2)
            << "Port 2 stored as " << PortListSketch(stored->GetPorts2());
        ExpectNotAndChildKept(*stored);
    }
}

// The end of a long list edited with the keys is stored as edited; Tab moves on
// from the field as from a one-line one.
TEST_F(RuleDialogs, PortRuleStoresAnEditAtTheEndOfALongList) {
    const std::string longList = LongPortList();
    auto stored = Stored<RuleDataPort>();
    stored->SetPorts1(PORT_LIST, longList);
    Dialog<FilterRulePortDlg> dlg(m_frame.get(), stored.get());
    const int result = RunModal(*dlg, [&] {
        wxTextCtrl* field = dlg->GetPorts1();
        guitest::SaveScreenshot(dlg.dialog, "filters_port_rule_long");
        FocusForKeys(*dlg, field);
        wxUIActionSimulator keys;
        // Ctrl+End goes to the end of the whole text; End alone would stop at the end of a line in
        // a multi-line field.
        keys.Char(WXK_END, wxMOD_CONTROL);
        // Five Backspaces remove the last port, 26666, and leave the comma before it. That comma
        // is why the text typed next starts without one, yet the field is expected to end in
        // ",443,8080".
        for (int i = 0; i < 5; ++i) {
            keys.Char(WXK_BACK);
        }
        keys.Text("443,8080");
        // Simulated keys reach the field through the event loop, so the text is polled for instead
        // of read at once.
        EXPECT_TRUE(guitest::PumpUntil([&] { return field->GetValue().EndsWith(",443,8080"); }))
            << "typed: ..." << field->GetValue().Right(20);
        guitest::SaveScreenshot(dlg.dialog, "filters_port_rule_long_edited");
        // A multi-line text field would normally take Tab as a character. The checks that follow
        // want the focus gone and the text still ending as typed, with no tab added.
        keys.Char(WXK_TAB);
        EXPECT_TRUE(guitest::PumpUntil([&] { return wxWindow::FindFocus() != field; }))
            << "Tab leaves the field";
        EXPECT_TRUE(field->GetValue().EndsWith(",443,8080"))
            << "as typed: ..." << field->GetValue().Right(20);
        guitest::Click(dlg->FindWindow(wxID_OK));
    });
    ASSERT_EQ(result, wxID_OK);
    dlg->MakeRuleData();
    // The same edit done on the string: 100,001 characters less 5 plus 8 gives 100,004.
    const std::string edited = longList.substr(0, longList.size() - 5) + "443,8080";
    EXPECT_TRUE(stored->GetPorts1() == edited) << "stored as " << PortListSketch(stored->GetPorts1());
}

// The other rule texts a file may hold past the one-line field's bytes come back
// from OK whole: a hexadecimal pattern of 30,000 bytes (89,999 characters) and
// the texts of an address type the dialog keeps as they are.
TEST_F(RuleDialogs, LongPatternAndKeptAddressesComeBackWhole) {
    std::wstring hex;
    for (int i = 0; i < 30000; ++i) {
        // The first byte takes 2 characters and the other 29,999 take 3 with their space, 89,999
        // in all; i % 256 runs through every byte value in turn.
        hex += wxString::Format(i == 0 ? "%02X" : " %02X", i % 256).ToStdWstring();
    }
    // A shorter pattern would fit in the one-line field, and the test would then miss the case it
    // is for.
    ASSERT_GT(hex.size(), kOneLineBytes);
    {
        SCOPED_TRACE("pattern");
        auto stored = Stored<RuleDataPattern>();
        stored->SetPattern(PATTERN_HEX, hex, ENCODE_ASCII, false);
        Dialog<FilterRulePatternDlg> dlg(m_frame.get(), stored.get());
        const int result = RunModal(*dlg, [&] {
            EXPECT_EQ(dlg->GetPatternText()->GetValue().length(), hex.size()) << "shown whole";
            FocusForKeys(*dlg, dlg->GetPatternText());
            // The pattern is too long for one line, so this also shows that Enter confirms the
            // dialog there instead of adding a line break.
            PressEnter();
        });
        ASSERT_EQ(result, wxID_OK);
        dlg->MakeRuleData();
        EXPECT_TRUE(stored->GetPatternString() == hex) << "stored " << stored->GetPatternString().size();
    }
    {
        SCOPED_TRACE("kept addresses");
        // One character over the one-line limit, the shortest text that needs more. Neither text
        // is an address, so OK goes through only because texts of this type are not checked.
        const std::string text1(kOneLineBytes + 1, '1');
        const std::string text2(100000, '2');
        auto stored = Stored<RuleDataAddress>();
        stored->SetAddress1(static_cast<AddressType>(3), text1);
        stored->SetAddress2(static_cast<AddressType>(3), text2);
        Dialog<FilterRuleAddressDlg> dlg(m_frame.get(), stored.get());
        const int result = RunModal(*dlg, [&] { guitest::Click(dlg->FindWindow(wxID_OK)); });
        ASSERT_EQ(result, wxID_OK);
        dlg->MakeRuleData();
        // The size comes first because its failure message is short and tells a cut text from an
        // altered one.
        EXPECT_EQ(stored->GetAddress1().size(), text1.size());
        EXPECT_TRUE(stored->GetAddress1() == text1);
        EXPECT_EQ(stored->GetAddress2().size(), text2.size());
        EXPECT_TRUE(stored->GetAddress2() == text2);
    }
}

TEST_F(RuleDialogs, ProtocolRuleShowsNamesAndTakesTheReferencesPick) {
    auto stored = Stored<RuleDataProto>();
    stored->SetProtoType(PROTOCOL_IPV4);
    stored->SetProtoValue(6);
    Dialog<FilterRuleProtoDlg> dlg(m_frame.get(), stored.get());
    EXPECT_EQ(dlg->GetTypeChoice()->GetSelection(), 1);
    // The value 6 is shown in hexadecimal, padded to four digits.
    EXPECT_EQ(dlg->GetValueText()->GetValue(), "0x0006");
    const ProtoTypeResolver& names = ProtoTypeResolver::Instance();
    EXPECT_EQ(dlg->GetNameText()->GetValue(), wxString::FromUTF8(names.GetIpProtoName(6)));

    int references = 0;
    const int result = RunModal(*dlg, [&] {
        guitest::SaveScreenshot(dlg.dialog, "filters_protocol_rule");
        // A prefix with no digits after it is no number: the name field reports it while typing,
        // and OK refuses it.
        dlg->GetValueText()->SetValue("0x");
        EXPECT_EQ(dlg->GetNameText()->GetValue(), "Error");
        EXPECT_EQ(PressOkRefused(*dlg), "Value format invalid!");
        dlg->GetValueText()->SetValue("0x0800");
        // The value stays when the type changes and is looked up in the other table, so the name
        // now comes from the Ethernet types.
        Choose(dlg->GetTypeChoice(), 0);
        EXPECT_EQ(dlg->GetNameText()->GetValue(), wxString::FromUTF8(names.GetEthTypeName(0x0800)));
        // The reference: the user switches to IPv4 protocols and picks UDP.
        guitest::PressButton(dlg.dialog, FilterRuleProtoDlg::ID_REFERENCE);
        // The button shows the reference modally, so PressButton comes back only after the second
        // lambda has closed it. The count proves that lambda ran; without it the checks below
        // could not tell why a value is missing.
        EXPECT_EQ(references, 1);
        EXPECT_EQ(dlg->GetTypeChoice()->GetSelection(), 1);
        EXPECT_EQ(dlg->GetValueText()->GetValue(), "0x0011");
        EXPECT_EQ(dlg->GetNameText()->GetValue(), wxString::FromUTF8(names.GetIpProtoName(17)));
        guitest::PressButton(dlg.dialog, wxID_OK);
    }, [&](wxDialog& shown) {
        auto* reference = dynamic_cast<ProtoReferenceDlg*>(&shown);
        ASSERT_NE(reference, nullptr);
        ++references;
        EXPECT_EQ(reference->GetTitle(), "Protocol Reference");
        // The reference opens on the type the rule dialog has at that moment, 0 since the switch
        // above, not on the stored rule's IPv4.
        EXPECT_EQ(reference->GetProtocolType(), 0);
        // The type has to change before a row is selected, as the change reloads the list and
        // drops the selection. The rule dialog takes over this type along with the value.
        Choose(reference->GetTypeChoice(), 1);
        const ProtoNameRows& rows = reference->GetList()->GetRows();
        for (size_t i = 0; i < rows.Size(); ++i) {
            // 17 is 0x0011, the text expected in the value field once the reference has closed.
            if (rows.Row(i).value == 17) {
                reference->GetList()->SelectItem(static_cast<long>(i));
            }
        }
        guitest::PressButton(&shown, wxID_OK);
    });
    ASSERT_EQ(result, wxID_OK);
    EXPECT_EQ(dlg->MakeRuleData(), stored.get());
    EXPECT_EQ(stored->GetProtoType(), PROTOCOL_IPV4);
    EXPECT_EQ(stored->GetProtoValue(), 17u);
    ExpectNotAndChildKept(*stored);
}

TEST_F(RuleDialogs, ProtocolReferenceWithoutAPickKeepsTheTypedValue) {
    Dialog<FilterRuleProtoDlg> dlg(m_frame.get(), nullptr);
    EXPECT_EQ(dlg->GetValueText()->GetValue(), "0x0000");
    const int result = RunModal(*dlg, [&] {
        dlg->GetValueText()->SetValue("0x86DD");
        guitest::PressButton(dlg.dialog, FilterRuleProtoDlg::ID_REFERENCE);
        // With no row selected the reference's value reads as 0, so the rule dialog has to ask
        // whether there is a selection; taking the value as it is would turn this field into
        // 0x0000.
        EXPECT_EQ(dlg->GetValueText()->GetValue(), "0x86DD");
        guitest::PressButton(dlg.dialog, wxID_OK);
    }, [&](wxDialog& shown) { guitest::PressButton(&shown, wxID_OK); });
    ASSERT_EQ(result, wxID_OK);
    std::unique_ptr<RuleData> made(dlg->MakeRuleData());
    EXPECT_EQ(static_cast<RuleDataProto*>(made.get())->GetProtoValue(), 0x86DDu);
    // The type was not touched in either dialog, so this is what a new rule starts with.
    EXPECT_EQ(static_cast<RuleDataProto*>(made.get())->GetProtoType(), PROTOCOL_ETHERNET);
}

TEST_F(RuleDialogs, PatternRuleFilledAndConfirmed) {
    Dialog<FilterRulePatternDlg> dlg(m_frame.get(), nullptr);
    EXPECT_FALSE(dlg->GetEndBox()->GetValue());
    const int result = RunModal(*dlg, [&] {
        dlg->UpdateWindowUI(wxUPDATE_UI_RECURSE);
        // The end offset can be edited only while its box is ticked, and the box starts unticked
        // for a new rule.
        EXPECT_FALSE(dlg->GetEnd()->IsEnabled());
        dlg->GetPatternText()->SetValue("a|4|");
        EXPECT_EQ(PressOkRefused(*dlg), "Pattern format invalid!");
        EXPECT_EQ(wxWindow::FindFocus(), dlg->GetPatternText());
        dlg->GetPatternText()->SetValue("GET");
        Check(dlg->GetCaseBox(), false);
        dlg->GetStart()->SetValue(10);
        Check(dlg->GetEndBox(), true);
        // The end has to be strictly above the start: with a start of 10, an end of 10 is refused
        // and 11 is the smallest one accepted.
        dlg->GetEnd()->SetValue(10);
        EXPECT_EQ(PressOkRefused(*dlg), "End offset should bigger than start offset!");
        EXPECT_TRUE(dlg->IsModal());
        dlg->GetEnd()->SetValue(11);
        // The enum value is used as the index in the choice, so the entries have to stand in the
        // order of the enum. The operator and offset choices in the value rule test rely on the
        // same.
        Choose(dlg->GetOffsetBase(), FROM_TRANSPORT);
        guitest::SaveScreenshot(dlg.dialog, "filters_pattern_rule");
        guitest::PressButton(dlg.dialog, wxID_OK);
    });
    ASSERT_EQ(result, wxID_OK);
    std::unique_ptr<RuleData> made(dlg->MakeRuleData());
    auto* rule = dynamic_cast<RuleDataPattern*>(made.get());
    ASSERT_NE(rule, nullptr);
    EXPECT_EQ(rule->GetPatternType(), PATTERN_TEXT);
    EXPECT_EQ(rule->GetPatternString(), L"GET");
    EXPECT_FALSE(rule->IsCaseSensitive());
    EXPECT_EQ(rule->GetTextEncode(), ENCODE_ASCII);
    EXPECT_EQ(rule->GetOffsetFrom(), FROM_TRANSPORT);
    EXPECT_EQ(rule->GetStartOffset(), 10u);
    EXPECT_EQ(rule->GetEndOffset(), 11u);
}

TEST_F(RuleDialogs, PatternRuleSwitchedToHexKeepsTheTextAndIgnoresCase) {
    auto stored = Stored<RuleDataPattern>();
    // This text is valid under both readings: eight plain characters as text, three bytes as
    // hexadecimal. The switch can therefore leave it unchanged and still be confirmed.
    stored->SetPattern(PATTERN_TEXT, L"47 45 54", ENCODE_ASCII, true);
    Dialog<FilterRulePatternDlg> dlg(m_frame.get(), stored.get());
    const int result = RunModal(*dlg, [&] {
        Pick(static_cast<wxRadioButton*>(dlg->FindWindow(FilterRulePatternDlg::ID_HEX)));
        dlg->UpdateWindowUI(wxUPDATE_UI_RECURSE);
        EXPECT_FALSE(dlg->GetCaseBox()->IsEnabled());
        EXPECT_EQ(dlg->GetPatternText()->GetValue(), "47 45 54");
        guitest::PressButton(dlg.dialog, wxID_OK);
    });
    ASSERT_EQ(result, wxID_OK);
    EXPECT_EQ(dlg->MakeRuleData(), stored.get());
    EXPECT_EQ(stored->GetPatternType(), PATTERN_HEX);
    EXPECT_TRUE(stored->IsCaseSensitive()) << "a hex pattern never ignores case";
    // The bytes 47, 45 and 54 are the ASCII codes of G, E and T, which shows the kept text is now
    // read as hexadecimal.
    EXPECT_EQ(stored->PreparePattern(), "GET");
    ExpectNotAndChildKept(*stored);
}

TEST_F(RuleDialogs, LengthRuleBounds) {
    {
        // Its own block, so that this dialog is destroyed before the second one is made.
        Dialog<FilterRuleLengthDlg> dlg(m_frame.get(), nullptr);
        const int result = RunModal(*dlg, [&] {
            guitest::SaveScreenshot(dlg.dialog, "filters_length_rule");
            dlg->GetMin()->SetValue(101);
            // 101 against 100 is refused, but equal bounds are fine: lowering the minimum to 100
            // is enough for OK.
            dlg->GetMax()->SetValue(100);
            EXPECT_EQ(PressOkRefused(*dlg), "Minimum is greater than maximum!");
            dlg->GetMin()->SetValue(100);
            guitest::PressButton(dlg.dialog, wxID_OK);
        });
        ASSERT_EQ(result, wxID_OK);
        std::unique_ptr<RuleData> made(dlg->MakeRuleData());
        EXPECT_EQ(static_cast<RuleDataLength*>(made.get())->GetMinLength(), 100u);
        EXPECT_EQ(static_cast<RuleDataLength*>(made.get())->GetMaxLength(), 100u);
    }
    auto stored = Stored<RuleDataLength>();
    stored->SetMinLength(60);
    Dialog<FilterRuleLengthDlg> dlg(m_frame.get(), stored.get());
    EXPECT_FALSE(dlg->GetMaxBox()->GetValue());
    // A rule without a maximum holds 0: the dialog shows that as an unticked box with 0 beside it,
    // and the same 0 is expected back after OK.
    EXPECT_EQ(dlg->GetMax()->GetValue(), 0);
    const int result = RunModal(*dlg, [&] {
        dlg->UpdateWindowUI(wxUPDATE_UI_RECURSE);
        EXPECT_FALSE(dlg->GetMax()->IsEnabled());
        // The maximum is already off, so this leaves no bound at all, which OK refuses.
        Check(dlg->GetMinBox(), false);
        EXPECT_EQ(PressOkRefused(*dlg), "Neither of the bounds are enabled!");
        // Ticking the box again brings back the 60 it had: unticking disables the bound but does
        // not clear its number.
        Check(dlg->GetMinBox(), true);
        guitest::PressButton(dlg.dialog, wxID_OK);
    });
    ASSERT_EQ(result, wxID_OK);
    EXPECT_EQ(dlg->MakeRuleData(), stored.get());
    EXPECT_EQ(stored->GetMinLength(), 60u);
    EXPECT_EQ(stored->GetMaxLength(), 0u);
    ExpectNotAndChildKept(*stored);
}

TEST_F(RuleDialogs, ErrorRuleChecks) {
    Dialog<FilterRuleErrorDlg> dlg(m_frame.get(), nullptr);
    const int result = RunModal(*dlg, [&] {
        guitest::SaveScreenshot(dlg.dialog, "filters_error_rule");
        EXPECT_EQ(PressOkRefused(*dlg), "Check one error at least!");
        EXPECT_EQ(dlg->GetBox(0)->GetLabel(), "CRC");
        EXPECT_EQ(dlg->GetBox(5)->GetLabel(), "Alignment");
        // Set without sending an event, as the boxes only need to be read when OK is pressed.
        dlg->GetBox(0)->SetValue(true);
        dlg->GetBox(5)->SetValue(true);
        guitest::PressButton(dlg.dialog, wxID_OK);
    });
    ASSERT_EQ(result, wxID_OK);
    std::unique_ptr<RuleData> made(dlg->MakeRuleData());
    // The error bits do not follow the order of the boxes: boxes 0 and 5 together give 0x03, the
    // two lowest bits, where counting by position would give 0x21.
    EXPECT_EQ(static_cast<RuleDataError*>(made.get())->GetErrors(), 0x03u);
}

TEST_F(RuleDialogs, ValueRuleMinusOneAndTheTwentyDigitOverflow) {
    auto stored = Stored<RuleDataValue>();
    stored->SetFormat(2, 0xFF, false, true);
    stored->SetOptorValue(OP_EQUAL, 0x0F, true);
    Dialog<FilterRuleValueDlg> dlg(m_frame.get(), stored.get());
    // The mask is padded to the rule's length, four digits for 2 bytes, while the value beside it
    // shows only two.
    EXPECT_EQ(dlg->GetMask()->GetValue(), "0x00FF");
    EXPECT_EQ(dlg->GetValue()->GetValue(), "0x0F");
    const int result = RunModal(*dlg, [&] {
        guitest::SaveScreenshot(dlg.dialog, "filters_value_rule");
        // Index 3 stands for a length of 8 bytes, as the stored rule shows afterwards. The mask of
        // 16 digits set next needs all of them.
        Choose(dlg->GetLength(), 3);
        dlg->GetMask()->SetValue("0xFFFFFFFFFFFFFFFF");
        // This is 2 to the power 64, one more than 64 bits can hold. Unchecked arithmetic would
        // wrap it to 0, so it has to be refused as a format error.
        dlg->GetValue()->SetValue("18446744073709551616");
        EXPECT_EQ(PressOkRefused(*dlg), "Value format invalid!");
        EXPECT_EQ(wxWindow::FindFocus(), dlg->GetValue());
        dlg->GetValue()->SetValue("-1");
        EXPECT_EQ(PressOkRefused(*dlg), "The value should be between 0 and 18446744073709551615!");
        // The text "-1" stays as it was. It was well formed but out of range for an unsigned
        // value; once signed it is accepted.
        dlg->GetSigned()->SetValue(true);
        Choose(dlg->GetByteOrder(), 1);
        Choose(dlg->GetOperator(), OP_NOT_EQUAL);
        Choose(dlg->GetOffsetBase(), FROM_NETWORK);
        dlg->GetOffset()->SetValue(9);
        guitest::PressButton(dlg.dialog, wxID_OK);
    });
    ASSERT_EQ(result, wxID_OK);
    EXPECT_EQ(dlg->MakeRuleData(), stored.get());
    EXPECT_EQ(stored->GetLength(), 8);
    EXPECT_TRUE(stored->IsSigned());
    EXPECT_EQ(stored->GetMask(), UINT64_MAX);
    // Index 1 of the byte order choice turns big-endian off.
    EXPECT_FALSE(stored->IsBigEndian());
    EXPECT_EQ(stored->GetOperator(), OP_NOT_EQUAL);
    EXPECT_EQ(stored->GetOffsetFrom(), FROM_NETWORK);
    EXPECT_EQ(stored->GetOffset(), 9);
    EXPECT_EQ(stored->GetValue(), UINT64_MAX) << "-1 is stored with all bits set";
    // The rule came in with its value shown as hexadecimal; "-1" is typed in decimal, and the
    // stored flag follows what was typed.
    EXPECT_FALSE(stored->IsValueHex());
    ExpectNotAndChildKept(*stored);
}

}  // namespace
