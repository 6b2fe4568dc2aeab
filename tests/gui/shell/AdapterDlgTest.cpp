/*
 * Drives the adapter dialog through its tree, property list, check box and buttons, and checks
 * what it hands back. Tests that only look at the dialog open it modeless through the fixture,
 * which also finds its controls. Tests about how it ends run ShowModal with an answer handler made
 * beforehand, and read the dialog's public members afterwards. One more test stands outside the
 * fixture, because it needs the dialog without a parent window, and sends real keys to the help
 * viewer. The last one checks the link speed text alone.
 */
#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/html/helpctrl.h>
#include <wx/html/helpfrm.h>
#include <wx/html/helpwnd.h>
#include <wx/listctrl.h>
#include <wx/notebook.h>
#include <wx/splitter.h>
#include <wx/textctrl.h>
#include <wx/uiaction.h>

#include <string>
#include <vector>

#include "gui/kit/HelpAccess.h"
#include "gui/kit/TreeCtrlEx.h"
#include "gui/shell/AdapterDlg.h"
#include "gui/shell/ShellCommandIds.h"
#include "tests/gui/support/GuiTestKit.h"

namespace {

Address Ipv4(uint8_t a, uint8_t b, uint8_t c, uint8_t d) {
    const uint8_t bytes[] = {a, b, c, d};
    return Address(Address::IPV4, bytes);
}

// Fills in each property the dialog lists, so it yields all five rows, and a test can change one
// field and see just that effect. The speed counts units of 100 bit/s: 100000 * 100 = 10,000,000
// bit/s, shown as 10.0 Mbps.
AdapterInfo Ethernet() {
    AdapterInfo adapter;
    adapter.name = "veth-tv0";
    adapter.description = "veth-tv0 (test pair)";
    adapter.ipAddress = Ipv4(10, 77, 0, 1);
    adapter.netmask = Ipv4(255, 255, 255, 0);
    const uint8_t mac[] = {0x02, 0x00, 0x5e, 0x10, 0x00, 0x01};
    adapter.macAddress = Address(Address::MAC, mac);
    adapter.linkSpeed = 100000;  // 10 Mbit/s
    adapter.linkUp = 1;
    adapter.maxFrameSize = 1514;
    return adapter;
}

// The dialog on a test frame with two enumerated adapters.
class AdapterDlgTest : public testing::Test {
protected:
    // The second adapter has only a name and a description. Tests may change m_adapters, but must
    // do so before the dialog is made from it.
    AdapterDlgTest() : m_frame(wxSize(300, 200), "Tarvine") {
        AdapterInfo wifi;
        wifi.name = "wlan0";
        wifi.description = "Wireless adapter";
        m_adapters = {Ethernet(), wifi};
    }

    // Shows the dialog modeless, so the test body keeps running beside it. The argument selected
    // is an adapter's name, not the description shown in the tree, and an empty one preselects
    // nothing. The caller must keep the returned pointer, because the control pointers stored here
    // belong to that dialog and dangle once it is destroyed.
    std::unique_ptr<AdapterDlg> Open(const std::string& selected, bool promiscuous = true) {
        auto dialog = std::make_unique<AdapterDlg>(m_frame.get(), m_adapters, "Switch Adapter", selected, promiscuous);
        dialog->Show();
        guitest::PumpUntil([&] { return dialog->IsShownOnScreen(); });
        guitest::Settle();
        m_tree = guitest::FindChild<TreeCtrlEx>(dialog.get());
        m_list = guitest::FindChild<wxListCtrl>(dialog.get());
        m_ok = dialog->FindWindow(wxID_OK);
        m_check = dynamic_cast<wxCheckBox*>(dialog->FindWindow(ID_ADAPTER_PROMISCUOUS));
        return dialog;
    }

    // The property list as "label=value" lines.
    std::vector<std::string> Rows() const {
        std::vector<std::string> rows;
        for (int i = 0; i < m_list->GetItemCount(); ++i) {
            rows.push_back(std::string((m_list->GetItemText(i, 0) + "=" + m_list->GetItemText(i, 1)).utf8_str()));
        }
        return rows;
    }

    // The item of the tree whose text is label (at any depth), or an invalid id.
    wxTreeItemId Item(const wxString& label) const {
        // Walks the tree with a stack of its own instead of recursion. The last child pushed is
        // looked at first, so of two siblings with the same text the later one is found. m_tree
        // must be set before the call.
        std::vector<wxTreeItemId> pending{m_tree->GetRootItem()};
        while (!pending.empty()) {
            const wxTreeItemId item = pending.back();
            pending.pop_back();
            // The root is only walked through, and its text is never compared.
            if (item != m_tree->GetRootItem() && m_tree->GetItemText(item) == label) {
                return item;
            }
            wxTreeItemIdValue cookie;
            for (wxTreeItemId c = m_tree->GetFirstChild(item, cookie); c.IsOk(); c = m_tree->GetNextChild(item, cookie)) {
                pending.push_back(c);
            }
        }
        return wxTreeItemId();
    }

    // Uses the real pointer, so the item must be in view: GetBoundingRect fails for one inside a
    // collapsed group. That assertion ends only this helper, and the calling test goes on.
    void DoubleClick(const wxTreeItemId& item) {
        wxRect label;
        // The last argument asks for the label's rectangle alone, so the middle of it lies on the
        // text and not on the expander. A label of 80 by 16 is hit at an offset of (40, 8).
        ASSERT_TRUE(m_tree->GetBoundingRect(item, label, true));
        wxUIActionSimulator simulator;
        guitest::MovePointer(simulator, m_tree->ClientToScreen(label.GetPosition() + wxPoint(label.width / 2, label.height / 2)));
        guitest::MouseDoubleClick();
        guitest::Settle();
    }

    guitest::TestFrame m_frame;
    std::vector<AdapterInfo> m_adapters;
    // These four are not owned. They point into the dialog opened last, and tests that run
    // ShowModal set m_tree themselves in the handler.
    TreeCtrlEx* m_tree = nullptr;
    wxListCtrl* m_list = nullptr;
    wxWindow* m_ok = nullptr;
    wxCheckBox* m_check = nullptr;
};

TEST_F(AdapterDlgTest, PreselectedAdapterShowsItsPropertiesAtOnce) {
    auto dialog = Open("veth-tv0");
    ASSERT_NE(m_tree, nullptr);
    EXPECT_EQ(m_tree->GetItemText(m_tree->GetSelection()), "veth-tv0 (test pair)");
    EXPECT_TRUE(m_ok->IsEnabled());
    EXPECT_TRUE(m_check->IsEnabled());
    EXPECT_TRUE(m_check->GetValue());
    const std::vector<std::string> expected = {
        "MAC Address=02:00:5e:10:00:01", "IP Address=10.77.0.1/255.255.255.0", "Link Speed=10.0 Mbps",
        "Link Status=Connected", "Max Frame Size=1514 Bytes"};
    // Compares whole vectors, so a missing, extra or reordered row fails as well as a wrong value.
    EXPECT_EQ(Rows(), expected);
    EXPECT_EQ(dialog->m_adapter.name, "veth-tv0");
    wxRect last;
    // Index 4 is the last of the five rows expected above.
    ASSERT_TRUE(m_list->GetItemRect(4, last));
    EXPECT_LE(last.GetBottom(), m_list->GetClientSize().y) << "the last property row is cut off";
    // Group item, two adapters, loopback: everything in view, nothing cut off.
    EXPECT_TRUE(Item("Local connection adapters").IsOk());
    EXPECT_TRUE(m_tree->IsExpanded(Item("Local connection adapters")));
    EXPECT_TRUE(Item("Wireless adapter").IsOk());
    EXPECT_TRUE(m_tree->IsVisible(Item("Tarvine loopback adapter")));
    guitest::SaveScreenshot(dialog.get(), "adapter-dialog");
}

TEST_F(AdapterDlgTest, PropertyRowsFollowWhatTheAdapterReports) {
    struct Case {
        const char* what;
        // A plain function pointer is enough because the lambdas in the table capture nothing.
        void (*change)(AdapterInfo&);
        std::vector<std::string> rows;
    };
    const Case cases[] = {
        {"address without netmask", [](AdapterInfo& a) { a.netmask.Clear(); },
         {"MAC Address=02:00:5e:10:00:01", "IP Address=10.77.0.1", "Link Speed=10.0 Mbps", "Link Status=Connected",
          "Max Frame Size=1514 Bytes"}},
        {"IPv6 address in RFC 5952 form",
         [](AdapterInfo& a) {
             // The bytes read 2001:0db8, five groups of zeros, then 0001. Leading zeros go and the
             // run of zero groups becomes "::", giving 2001:db8::1. With the MAC address and
             // netmask cleared as well, the MAC row disappears and the address stands without a
             // slash.
             const uint8_t v6[16] = {0x20, 0x01, 0x0d, 0xb8, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1};
             a.ipAddress = Address(Address::IPV6, v6);
             a.netmask.Clear();
             a.macAddress.Clear();
         },
         {"IP Address=2001:db8::1", "Link Speed=10.0 Mbps", "Link Status=Connected", "Max Frame Size=1514 Bytes"}},
        {"no carrier", [](AdapterInfo& a) { a.linkUp = 0; },
         {"MAC Address=02:00:5e:10:00:01", "IP Address=10.77.0.1/255.255.255.0", "Link Speed=10.0 Mbps",
          "Link Status=Disconnected", "Max Frame Size=1514 Bytes"}},
        {"unknown speed hides the link rows", [](AdapterInfo& a) { a.linkSpeed = 0; },
         {"MAC Address=02:00:5e:10:00:01", "IP Address=10.77.0.1/255.255.255.0"}},
        {"10 GbE", [](AdapterInfo& a) { a.linkSpeed = 100000000; },
         {"MAC Address=02:00:5e:10:00:01", "IP Address=10.77.0.1/255.255.255.0", "Link Speed=10.0 Gbps",
          "Link Status=Connected", "Max Frame Size=1514 Bytes"}},
    };
    for (const Case& c : cases) {
        // Each case starts again from one fresh adapter, so a change made for one case cannot leak
        // into the next.
        m_adapters.resize(1);
        m_adapters[0] = Ethernet();
        c.change(m_adapters[0]);
        // Lives for one round of the loop. Rows() has to run before the dialog goes, since it
        // reads through m_list.
        auto dialog = Open("veth-tv0");
        EXPECT_EQ(Rows(), c.rows) << c.what;
    }
}

TEST_F(AdapterDlgTest, OkOnlyWithAnAdapterSelected) {
    auto dialog = Open("");
    // No selection at all and a selected item without data both count as no adapter chosen.
    EXPECT_FALSE(m_tree->GetSelection().IsOk() && m_tree->GetItemData(m_tree->GetSelection()) != nullptr);
    EXPECT_FALSE(m_ok->IsEnabled());
    EXPECT_EQ(m_list->GetItemCount(), 0);

    m_tree->SelectItem(Item("veth-tv0 (test pair)"));
    guitest::Settle();
    EXPECT_TRUE(m_ok->IsEnabled());
    EXPECT_EQ(m_list->GetItemCount(), 5);

    // The group item carries no adapter: OK and the check box go off, the rows stay.
    m_tree->SelectItem(Item("Local connection adapters"));
    guitest::Settle();
    EXPECT_FALSE(m_ok->IsEnabled());
    EXPECT_FALSE(m_check->IsEnabled());
    EXPECT_EQ(m_list->GetItemCount(), 5);
}

// With an empty adapter list the group item is still there, without children, and the loopback
// adapter stands outside it. It is asked for by its name, "Loopback adapter", while the tree shows
// its description.
TEST_F(AdapterDlgTest, LoopbackIsAlwaysOfferedAndHasNoProperties) {
    m_adapters.clear();  // the capture library gave no list
    auto dialog = Open("Loopback adapter");
    EXPECT_EQ(m_tree->GetItemText(m_tree->GetSelection()), "Tarvine loopback adapter");
    EXPECT_TRUE(m_ok->IsEnabled());
    EXPECT_EQ(m_list->GetItemCount(), 0);
    EXPECT_EQ(dialog->m_adapter.name, "Loopback adapter");
    EXPECT_EQ(dialog->m_adapter.description, "Tarvine loopback adapter");
    EXPECT_EQ(dialog->m_adapter.type, AdapterInfo::LOOPBACK);
    EXPECT_EQ(m_tree->GetChildrenCount(Item("Local connection adapters")), 0u);
}

TEST_F(AdapterDlgTest, OkEndsWithTheChosenAdapterAndTheFlag) {
    // Nothing preselected: the user picks the wireless adapter and clears the box.
    AdapterDlg ok(m_frame.get(), m_adapters, "Open Adapter", "", true);
    // Runs inside ShowModal, so it may use the fixture's helpers, but it must first point m_tree
    // at this dialog because Open was not called.
    guitest::ModalAnswer chooseAndOk([&](wxDialog& shown) {
        m_tree = guitest::FindChild<TreeCtrlEx>(&shown);
        m_tree->SelectItem(Item("Wireless adapter"));
        // SetValue sends no check box event, so the cleared flag can reach m_promiscuous only if
        // the dialog reads the box itself when it ends.
        dynamic_cast<wxCheckBox*>(shown.FindWindow(ID_ADAPTER_PROMISCUOUS))->SetValue(false);
        guitest::PressButton(&shown, wxID_OK);
    });
    EXPECT_EQ(ok.ShowModal(), wxID_OK);
    EXPECT_EQ(ok.m_adapter.name, "wlan0");
    EXPECT_FALSE(ok.m_promiscuous);
}

// The box is cleared before Cancel, yet m_promiscuous must keep the true given to the constructor.
TEST_F(AdapterDlgTest, CancelTransfersNothing) {
    AdapterDlg dialog(m_frame.get(), m_adapters, "Open Adapter", "veth-tv0", true);
    guitest::ModalAnswer cancel([](wxDialog& shown) {
        dynamic_cast<wxCheckBox*>(shown.FindWindow(ID_ADAPTER_PROMISCUOUS))->SetValue(false);
        guitest::PressButton(&shown, wxID_CANCEL);
    });
    EXPECT_EQ(dialog.ShowModal(), wxID_CANCEL);
    EXPECT_TRUE(dialog.m_promiscuous);
}

TEST_F(AdapterDlgTest, DoubleClickOnAnAdapterIsOkWithTheBoxAsSet) {
    AdapterDlg dialog(m_frame.get(), m_adapters, "Open Adapter", "", true);
    // Becomes true only if the handler finds the dialog still modal after the group was
    // double-clicked, so a handler that never ran fails too.
    bool groupLeftOpen = false;
    guitest::ModalAnswer answer([&](wxDialog& shown) {
        guitest::Settle();
        m_tree = guitest::FindChild<TreeCtrlEx>(&shown);
        DoubleClick(Item("Local connection adapters"));
        groupLeftOpen = shown.IsModal();
        // A double-click on the group toggled it; make the adapter visible again.
        m_tree->Expand(Item("Local connection adapters"));
        guitest::Settle();
        // Must come before the double-click on the adapter, which ends the dialog with the box as
        // it stands.
        dynamic_cast<wxCheckBox*>(shown.FindWindow(ID_ADAPTER_PROMISCUOUS))->SetValue(false);
        DoubleClick(Item("veth-tv0 (test pair)"));
    });
    EXPECT_EQ(dialog.ShowModal(), wxID_OK);
    EXPECT_TRUE(groupLeftOpen);
    EXPECT_EQ(dialog.m_adapter.name, "veth-tv0");
    EXPECT_FALSE(dialog.m_promiscuous);
}

// The help viewer's Search box: the text field beside the "Search" button, its
// notebook page selected as a click on the tab would. Null when there is none.
wxTextCtrl* ShowHelpSearchBox(wxWindow* viewer) {
    // A narrow help shows its page alone: its toolbar's panel button brings the
    // contents, index and search pane back, as a person would press it.
    auto* help = guitest::FindChild<wxHtmlHelpWindow>(viewer);
    // The panel button toggles, so it is pressed only while the splitter is not split. Pressing it
    // with the pane already open would hide the search page.
    if (help != nullptr && help->GetSplitterWindow() != nullptr && !help->GetSplitterWindow()->IsSplit()) {
        wxCommandEvent panel(wxEVT_TOOL, wxID_HTML_PANEL);
        panel.SetEventObject(help);
        help->GetEventHandler()->ProcessEvent(panel);
    }
    auto* tabs = guitest::FindChild<wxNotebook>(viewer);
    if (tabs == nullptr) {
        return nullptr;
    }
    for (size_t page = 0; page < tabs->GetPageCount(); ++page) {
        wxWindow* panel = tabs->GetPage(page);
        wxButton* search = nullptr;
        for (wxWindow* child : panel->GetChildren()) {
            // The page is recognised by a button labelled "Search" directly on it, not by its
            // position or its tab's text.
            if (auto* button = dynamic_cast<wxButton*>(child); button != nullptr && button->GetLabel() == "Search") {
                search = button;
            }
        }
        if (search != nullptr) {
            // Brings the page to the front first, since the caller clicks the box with the real
            // pointer.
            tabs->SetSelection(page);
            return guitest::FindChild<wxTextCtrl>(panel);
        }
    }
    return nullptr;
}

// At first start the adapter dialog runs before the main window exists: it is the
// program's only window. Help opened from it used to take no keys: typed into its
// Search box they went to the dialog, whose tree jumped by type-ahead to another
// adapter and whose OK took Return, opening an adapter the user did not choose.
TEST(AdapterDlgFirstStart, HelpOpenedFromTheDialogTakesItsOwnKeys) {
    AdapterInfo wifi;
    wifi.name = "wlan0";
    wifi.description = "Wireless adapter";
    // The null parent stands for a first start, when no main window exists yet.
    AdapterDlg dialog(nullptr, {Ethernet(), wifi}, "Open Adapter", "veth-tv0", true);
    wxString selectedAtEnd;
    wxString searched;
    // Starts as a failure, so the check at the end passes only if the positions were really
    // compared.
    bool helpCoversDialog = true;
    guitest::ModalAnswer answer([&](wxDialog& shown) {
        // Ends any other modal window at once, since nothing else here would close it. It still
        // adds to the count, which must be 1.
        if (&shown != &dialog) {
            shown.EndModal(wxID_CANCEL);  // a modal help window: fails below
            return;
        }
        auto* tree = guitest::FindChild<TreeCtrlEx>(&shown);
        guitest::PumpUntil([&] { return shown.IsShownOnScreen(); });
        guitest::Settle();
        guitest::Click(shown.FindWindow(wxID_HELP));
        wxHtmlHelpFrame* viewer = nullptr;
        // The viewer is looked up again on each pass, because the frame may not exist right after
        // the click on Help.
        ASSERT_TRUE(guitest::PumpUntil([&] {
            viewer = GetHelpController()->GetFrame();
            return viewer != nullptr && viewer->IsShownOnScreen();
        }));
        guitest::Settle();
        guitest::SaveScreen(wxString::Format("help_beside_first_start_adapters_%dx%d", wxGetDisplaySize().x,
                                             wxGetDisplaySize().y));
        // Beside the dialog where the screen has room for a readable help, else
        // over the least of it, never over its buttons.
        const wxRect screen = wxGetClientDisplayRect();
        const wxRect around = shown.GetScreenRect();
        // Takes the wider of the free strips left and right of the dialog. On a screen from 0 to
        // 1919 with a dialog from 700 to 1219 both are 700 pixels wide, and if that reaches the
        // readable width plus 8, any overlap is a failure.
        if (std::max(around.x - screen.x, screen.GetRight() - around.GetRight()) >= kHelpReadableSize.x + 8) {
            helpCoversDialog = viewer->GetScreenRect().Intersects(around);
        } else {
            // With too little room, overlapping the dialog is accepted, but touching just one of
            // its buttons is enough to fail.
            helpCoversDialog = false;
            for (const int id : {wxID_OK, wxID_CANCEL, wxID_HELP}) {
                if (wxWindow* button = shown.FindWindow(id)) {
                    helpCoversDialog = helpCoversDialog || viewer->GetScreenRect().Intersects(button->GetScreenRect());
                }
            }
        }
        wxTextCtrl* box = ShowHelpSearchBox(viewer);
        ASSERT_NE(box, nullptr);
        guitest::Settle();
        // A real click gives the box the keyboard focus as a user would, so the keys that follow
        // test where they truly go.
        guitest::Click(box);
        guitest::Settle();
        wxUIActionSimulator keys;
        // The word is the start of the other adapter's label, so keys leaking into the tree would
        // move the selection from veth-tv0 to it.
        keys.Text("wireless");
        keys.Char(WXK_RETURN);
        // Also stops waiting when the dialog has ended, so a Return that reached OK shows up at
        // once instead of after the full wait.
        guitest::PumpUntil([&] { return box->GetValue() == "wireless" || !shown.IsModal(); });
        guitest::Settle();
        searched = box->GetValue();
        selectedAtEnd = tree->GetItemText(tree->GetSelection());
        // The dialog is no longer modal if Return pressed its OK, and EndModal may be called only
        // on a modal one. Ending with Cancel here lets the result tell the two apart.
        if (shown.IsModal()) {
            shown.EndModal(wxID_CANCEL);
        }
    });
    EXPECT_EQ(dialog.ShowModal(), wxID_CANCEL) << "Return typed into help pressed the dialog's OK";
    EXPECT_EQ(searched, "wireless") << "the help's Search box did not take the keys";
    EXPECT_EQ(selectedAtEnd, "veth-tv0 (test pair)") << "keys typed into help moved the dialog's selection";
    EXPECT_EQ(answer.Count(), 1) << "the help opened as a modal window";
    EXPECT_FALSE(helpCoversDialog) << "the help opened over the dialog it explains (or its buttons)";
    // The viewer is reached through the help controller and not through the dialog, so it is
    // closed here to keep it from staying open for later tests.
    CloseHelpController();
    guitest::Settle();
}

// The unit steps up only when the value is above 1000: 10 units are 1000 bit/s and stay "1000
// bps", while 11 are 1100 and become "1.1 Kbps". The largest input, 4294967295 units, is
// 429,496,729,500 bit/s and rounds to 429.5 Gbps.
TEST(AdapterDlgFormat, LinkSpeedTexts) {
    struct Case {
        uint32_t speed;  // 100 bit/s units
        const char* text;
    };
    const Case cases[] = {
        {0, "0 bps"},
        {10, "1000 bps"},
        {11, "1.1 Kbps"},
        {100000, "10.0 Mbps"},
        {540000, "54.0 Mbps"},
        {10000000, "1000.0 Mbps"},  // exactly 1 Gbit/s is not above 1000 Mbit/s
        {10000001, "1.0 Gbps"},
        {100000000, "10.0 Gbps"},    // 10 GbE: 10^10 bit/s does not fit 32 bits
        {1000000000, "100.0 Gbps"},
        {0xFFFFFFFFu, "429.5 Gbps"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FormatLinkSpeed(c.speed), c.text) << "speed " << c.speed;
    }
}

}  // namespace
