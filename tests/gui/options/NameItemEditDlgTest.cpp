// The name item editor on screen over the real name table: defaults and the Type
// choice, field refusals and the table's refusals keeping it open, OK writing the
// entry with its colour, Cancel writing nothing.
#include <gtest/gtest.h>
#include <wx/choice.h>
#include <wx/textctrl.h>

#include "gui/kit/ColourPicker.h"
#include "gui/options/NameItemEditDlg.h"
#include "probecore/config/NameTableLocal.h"
#include "tests/gui/support/GuiTestKit.h"

namespace {

// Shows the dialog modally and runs act once it is up, returning what ShowModal gives. The check
// on the shown dialog keeps act from running for any other modal dialog that reaches the hook. act
// has to end the dialog, by OK or Cancel, for ShowModal to return.
int RunModal(wxDialog& dialog, const std::function<void()>& act) {
    guitest::ModalAnswer answer([&](wxDialog& shown) {
        if (&shown == &dialog) {
            act();
        }
    });
    return dialog.ShowModal();
}

// Presses OK where a refusal box is expected and returns its text. wxTEST_DIALOG reports a failure
// if no box appears, so an OK that is wrongly accepted does not pass unnoticed.
wxString PressOkRefused(wxDialog& dialog) {
    wxString message;
    wxTEST_DIALOG(guitest::PressButton(&dialog, wxID_OK), guitest::MessageAnswer(&message));
    return message;
}

// SetSelection sends no event in wxWidgets, so the choice event is built and processed by hand.
// ProcessEvent runs the handlers before it returns, so callers can check the result at once.
void Choose(wxChoice* choice, int index) {
    choice->SetSelection(index);
    wxCommandEvent event(wxEVT_CHOICE, choice->GetId());
    event.SetInt(index);
    event.SetEventObject(choice);
    choice->GetEventHandler()->ProcessEvent(event);
}

class NameItemEditDlgTest : public testing::Test {
protected:
    guitest::TestFrame m_frame;
    // The fixture is built anew for each test, so the table starts empty and holds only what the
    // test adds.
    NameTableLocal m_table;
};

TEST_F(NameItemEditDlgTest, AddFromTheIpPageRefusesBadFieldsThenWritesTheEntry) {
    NameItemEditDlg dlg(m_frame.get(), "Add", nullptr, ENTRY_NAME_IP, false, m_table);
    const int result = RunModal(dlg, [&] {
        guitest::SaveScreenshot(&dlg, "options_name_item_add");
        // Index 1 is the IP kind the dialog was opened with; index 0, chosen below, is the
        // physical kind.
        EXPECT_EQ(dlg.GetTypeChoice()->GetSelection(), 1);
        EXPECT_TRUE(dlg.GetTypeChoice()->IsEnabled());
        EXPECT_EQ(dlg.GetAddressCtrl()->GetValue(), "0.0.0.0");
        EXPECT_EQ(dlg.GetNameCtrl()->GetValue(), "Untitled");
        Choose(dlg.GetTypeChoice(), 0);
        EXPECT_EQ(dlg.GetAddressCtrl()->GetValue(), "00:00:00:00:00:00");
        // Both fields are bad now: the address mixes separators and the name is empty. Only the
        // address is reported.
        dlg.GetAddressCtrl()->SetValue("00:11-22:33:44:55");
        dlg.GetNameCtrl()->SetValue("");
        EXPECT_EQ(PressOkRefused(dlg), "Address format invalid!");
        EXPECT_TRUE(dlg.IsModal());
        dlg.GetAddressCtrl()->SetValue("00-1A-22-33-44-55");
        EXPECT_EQ(PressOkRefused(dlg), "The length of name should be 1 - 200.");
        dlg.GetNameCtrl()->SetValue("switch");
        dlg.GetColourPicker()->SetColour(wxColour(0x12, 0x34, 0x56));
        guitest::SaveScreenshot(&dlg, "options_name_item_add_filled");
        guitest::PressButton(&dlg, wxID_OK);
    });
    ASSERT_EQ(result, wxID_OK);
    EXPECT_EQ(dlg.Kind(), ENTRY_NAME_PHYSICAL);
    ASSERT_EQ(m_table.GetEntries(ENTRY_NAME_PHYSICAL).size(), 1u);
    const EntryName& stored = m_table.GetEntries(ENTRY_NAME_PHYSICAL)[0];
    // The typed dashes and capital A come back as colons and lower case.
    EXPECT_EQ(stored.entry, L"00:1a:22:33:44:55");
    EXPECT_EQ(stored.name, L"switch");
    // Red lands in the high byte and blue in the low one; three different parts would show a
    // swapped order.
    EXPECT_EQ(stored.color, 0x123456u);
    EXPECT_TRUE(m_table.GetEntries(ENTRY_NAME_IP).empty());
}

TEST_F(NameItemEditDlgTest, TableRefusalsKeepTheDialogOpenAndCancelWritesNothing) {
    ASSERT_EQ(m_table.AddEntry(ENTRY_NAME_IP, {L"10.0.0.1", L"gw", 0}, false), RESULT_OK);
    ASSERT_EQ(m_table.AddEntry(ENTRY_NAME_IP, {L"10.0.0.2", L"srv", 0x00ff00}, false), RESULT_OK);
    {
        NameItemEditDlg add(m_frame.get(), "Add", nullptr, ENTRY_NAME_IP, false, m_table);
        const int result = RunModal(add, [&] {
            // This address is well formed, so the refusal comes from the table, which already
            // holds it.
            add.GetAddressCtrl()->SetValue("10.0.0.1");
            wxString message;
            wxTEST_DIALOG(guitest::PressButton(&add, wxID_OK), guitest::MessageAnswer(&message));
            EXPECT_EQ(message, "The item with the same address already exists!");
            EXPECT_TRUE(add.IsModal());
            guitest::PressButton(&add, wxID_CANCEL);
        });
        EXPECT_EQ(result, wxID_CANCEL);
    }
    // A copy, because the dialog is given a pointer to it and its OK changes the table's own
    // entry.
    const EntryName copy = m_table.GetEntries(ENTRY_NAME_IP)[1];
    NameItemEditDlg edit(m_frame.get(), "Edit", &copy, ENTRY_NAME_IP, true, m_table);
    const int result = RunModal(edit, [&] {
        guitest::SaveScreenshot(&edit, "options_name_item_edit");
        EXPECT_FALSE(edit.GetTypeChoice()->IsEnabled());
        EXPECT_EQ(edit.GetAddressCtrl()->GetValue(), "10.0.0.2");
        edit.GetAddressCtrl()->SetValue("10.0.0.1");
        EXPECT_EQ(PressOkRefused(edit), "The item with the same address already exists!");
        EXPECT_TRUE(edit.IsModal());
        edit.GetAddressCtrl()->SetValue("10.0.0.3");
        edit.GetNameCtrl()->SetValue("web");
        guitest::PressButton(&edit, wxID_OK);
    });
    ASSERT_EQ(result, wxID_OK);
    const auto& ip = m_table.GetEntries(ENTRY_NAME_IP);
    // Still two entries: the refused and cancelled add left none, and the edit replaced one
    // instead of adding.
    ASSERT_EQ(ip.size(), 2u);
    EXPECT_EQ(ip[1].entry, L"10.0.0.3");
    EXPECT_EQ(ip[1].name, L"web");
    EXPECT_EQ(ip[1].color, 0x00ff00u) << "the colour shown is written back";
    EXPECT_EQ(ip[0].name, L"gw");
}

}  // namespace
