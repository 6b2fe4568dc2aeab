#include <gtest/gtest.h>
#include <wx/image.h>
#include <wx/stattext.h>
#include <wx/treectrl.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "basekit/text/CharacterRules.h"
#include "gui/base/RootAccess.h"
#include "gui/base/SharedHelpers.h"
#include "gui/base/TracePageContext.h"
#include "gui/base/UpdateEvent.h"
#include "gui/hosts/AddressListCtrl.h"
#include "gui/hosts/AppFlowPanel.h"
#include "gui/hosts/ApplicationPanel.h"
#include "gui/hosts/HttpPageGrid.h"
#include "gui/hosts/LayeredPanel.h"
#include "gui/kit/GroupTable.h"
#include "gui/kit/Notebook.h"
#include "gui/packet/DetailTreeCtrl.h"
#include "gui/packet/PacketListCtrl.h"
#include "gui/packet/PacketPanel.h"
#include "gui/shell/TraceFilePanel.h"
#include "probecore/include/AppFlow.h"
#include "probecore/include/AppObject.h"
#include "probecore/include/IConfigManager.h"
#include "probecore/include/IModuleRoot.h"
#include "probecore/include/INameTable.h"
#include "probecore/include/IVaEngine.h"
#include "tests/gui/support/GuiTestKit.h"
#include "tests/gui/support/TracePageFixture.h"

// A capture made here whose HTTP requests, DNS names, SMTP and POP3 lines and SSDP
// notice hold invalid UTF-8, C0 controls, CR LF, escape sequences, direction
// overrides, format strings and markup, opened in the real views: every text keeps
// its readable characters, shows its controls, and holds no character that could
// split a row or reorder the program's words after it.
namespace wiretext {

using Bytes = std::vector<uint8_t>;

// The texts the traffic carries (raw bytes) and how they must show.
const std::string kRlo = "\xE2\x80\xAE";  // U+202E right-to-left override
const std::string kLro = "\xE2\x80\xAD";  // U+202D left-to-right override (as sent: unbalanced)
const std::string kRlm = "\xE2\x80\x8F";  // U+200F right-to-left mark
const std::string kSpoofHost = kRlo + "evil" + kLro + "txt.exe" + kRlm;
const wxString kSpoofHostShown = "\\u202eevil\\u202dtxt.exe\\u200f";
// An ill-formed byte is written out: as U+FFFD it read like a real one.
const wxString kCafeShown = "caf\\xe9.html";

class WireCapture {
public:
    void Tcp(uint8_t server, uint16_t clientPort, uint16_t serverPort, const std::vector<std::string>& toServer,
             const std::vector<std::string>& toClient) {
        uint32_t clientSeq = 1000;
        uint32_t serverSeq = 5000;
        Add(Ip(kClient, server, 6, TcpSegment(kClient, server, clientPort, serverPort, clientSeq++, 0, 0x02, "")));
        Add(Ip(server, kClient, 6, TcpSegment(server, kClient, serverPort, clientPort, serverSeq++, clientSeq, 0x12, "")));
        Add(Ip(kClient, server, 6, TcpSegment(kClient, server, clientPort, serverPort, clientSeq, serverSeq, 0x10, "")));
        for (size_t i = 0; i < std::max(toServer.size(), toClient.size()); ++i) {
            if (i < toClient.size()) {
                Add(Ip(server, kClient, 6,
                       TcpSegment(server, kClient, serverPort, clientPort, serverSeq, clientSeq, 0x18, toClient[i])));
                serverSeq += uint32_t(toClient[i].size());
            }
            if (i < toServer.size()) {
                Add(Ip(kClient, server, 6,
                       TcpSegment(kClient, server, clientPort, serverPort, clientSeq, serverSeq, 0x18, toServer[i])));
                clientSeq += uint32_t(toServer[i].size());
            }
        }
    }

    void Udp(uint8_t src, uint8_t dst, uint16_t srcPort, uint16_t dstPort, const std::string& payload,
             const uint8_t* dstIp = nullptr) {
        Add(Ip(src, dst, 17, UdpDatagram(Addr(src), dstIp != nullptr ? Ipv4(dstIp) : Addr(dst), srcPort, dstPort, payload),
               dstIp));
    }

    // A DNS query from the client to 10.9.0.3 and its answer: name (its labels as
    // raw bytes) has the IPv4 address 10.9.0.<host>.
    void Dns(uint16_t id, const std::vector<std::string>& labels, uint8_t host) {
        std::string name;
        for (const std::string& label : labels) {
            name += char(label.size());
            name += label;
        }
        name += '\0';
        const std::string question = name + std::string("\x00\x01\x00\x01", 4);
        const std::string header = Be16(id) + std::string("\x01\x00\x00\x01\x00\x00\x00\x00\x00\x00", 10);
        Udp(kClient, 3, 40000 + id, 53, header + question);
        const std::string answerHeader = Be16(id) + std::string("\x81\x80\x00\x01\x00\x01\x00\x00\x00\x00", 10);
        const std::string answer = std::string("\xC0\x0C\x00\x01\x00\x01\x00\x00\x0E\x10\x00\x04\x0A\x09\x00", 15) +
                                   char(host);
        Udp(3, kClient, 53, 40000 + id, answerHeader + question + answer);
    }

    void Write(const std::string& path) const {
        FILE* out = fopen(path.c_str(), "wb");
        ASSERT_NE(out, nullptr) << path;
        const uint8_t header[24] = {0xd4, 0xc3, 0xb2, 0xa1, 2, 0, 4, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 4, 0, 1, 0, 0, 0};
        fwrite(header, 1, sizeof header, out);
        uint32_t seconds = 1700000000;
        for (const Bytes& frame : m_frames) {
            const uint32_t length = uint32_t(frame.size());
            const uint32_t record[4] = {seconds++, 0, length, length};
            fwrite(record, 1, sizeof record, out);
            fwrite(frame.data(), 1, frame.size(), out);
        }
        fclose(out);
    }

    static constexpr uint8_t kClient = 1;

private:
    static std::string Be16(uint16_t v) { return {char(v >> 8), char(v & 0xFF)}; }
    static std::string Be32(uint32_t v) { return Be16(uint16_t(v >> 16)) + Be16(uint16_t(v)); }
    static std::string Addr(uint8_t host) { return std::string("\x0A\x09\x00", 3) + char(host); }
    static std::string Ipv4(const uint8_t* ip) { return std::string(reinterpret_cast<const char*>(ip), 4); }

    static uint16_t Checksum(const std::string& bytes) {
        uint32_t sum = 0;
        for (size_t i = 0; i < bytes.size(); i += 2) {
            sum += uint32_t(uint8_t(bytes[i])) << 8 | (i + 1 < bytes.size() ? uint8_t(bytes[i + 1]) : 0);
        }
        while (sum >> 16) {
            sum = (sum & 0xFFFF) + (sum >> 16);
        }
        return uint16_t(~sum);
    }

    static std::string Pseudo(const std::string& src, const std::string& dst, uint8_t protocol, size_t length) {
        return src + dst + std::string(1, '\0') + char(protocol) + Be16(uint16_t(length));
    }

    static std::string TcpSegment(uint8_t src, uint8_t dst, uint16_t srcPort, uint16_t dstPort, uint32_t seq,
                                  uint32_t ack, uint8_t flags, const std::string& payload) {
        std::string segment = Be16(srcPort) + Be16(dstPort) + Be32(seq) + Be32(ack) + std::string(1, char(0x50)) +
                              char(flags) + Be16(0xFFFF) + Be16(0) + Be16(0) + payload;
        const uint16_t sum = Checksum(Pseudo(Addr(src), Addr(dst), 6, segment.size()) + segment);
        segment[16] = char(sum >> 8);
        segment[17] = char(sum & 0xFF);
        return segment;
    }

    static std::string UdpDatagram(const std::string& src, const std::string& dst, uint16_t srcPort,
                                   uint16_t dstPort, const std::string& payload) {
        std::string datagram = Be16(srcPort) + Be16(dstPort) + Be16(uint16_t(8 + payload.size())) + Be16(0) + payload;
        const uint16_t sum = Checksum(Pseudo(src, dst, 17, datagram.size()) + datagram);
        datagram[6] = char(sum >> 8);
        datagram[7] = char(sum & 0xFF);
        return datagram;
    }

    Bytes Ip(uint8_t src, uint8_t dst, uint8_t protocol, const std::string& payload,
             const uint8_t* dstIp = nullptr) {
        std::string header = std::string("\x45\x00", 2) + Be16(uint16_t(20 + payload.size())) + Be16(m_ipId++) +
                             Be16(0x4000) + char(64) + char(protocol) + Be16(0) + Addr(src) +
                             (dstIp != nullptr ? Ipv4(dstIp) : Addr(dst));
        const uint16_t sum = Checksum(header);
        header[10] = char(sum >> 8);
        header[11] = char(sum & 0xFF);
        const std::string ethernet = std::string("\x02\x00\x00\x00\x00", 5) + char(dst) +
                                     std::string("\x02\x00\x00\x00\x00", 5) + char(src) + Be16(0x0800);
        const std::string frame = ethernet + header + payload;
        return Bytes(frame.begin(), frame.end());
    }

    void Add(Bytes frame) { m_frames.push_back(std::move(frame)); }

    std::vector<Bytes> m_frames;
    uint16_t m_ipId = 1;
};

// Empty when text holds nothing that could split or reorder what is shown, else
// the code points that could.
std::string HiddenIn(const wxString& text) {
    std::string found;
    for (const wxUniChar c : text) {
        if (IsHiddenControl(char32_t(c.GetValue()))) {
            char cell[12];
            snprintf(cell, sizeof cell, "U+%04X ", unsigned(c.GetValue()));
            found += cell;
        }
    }
    return found;
}

// The program's root as far as the views ask it: jumps go to the test's page.
class WireTextRoot : public RootAccess {
public:
    explicit WireTextRoot(PageContext* page) : m_page(page) { Install(this); }
    ~WireTextRoot() override { Install(nullptr); }
    void AddTimerListener(wxWindow*) override {}
    PageContext* FindPage(const wxString&) const override { return m_page; }
    PageContext* GetMonitorPage() const override { return nullptr; }
    PageContext* GetCurrentPage() const override { return m_page; }
    Navigatable* GetCurrentNavigatable() const override { return m_page->GetNavigatable(); }
    void SelectPage(const wxString&) override {}
    void NavigateCurrentPage(const std::vector<wxString>& path, UpdateEvent& event) override {
        m_page->NavigateAndUpdate(path, event);
    }
    void JumpToHost(const Address& address) override { m_page->JumpToHost(address); }

private:
    PageContext* m_page;
};

bool AnyContains(const std::vector<wxString>& texts, const wxString& part) {
    for (const wxString& text : texts) {
        if (text.Contains(part)) {
            return true;
        }
    }
    return false;
}

class WireTextViews : public guitest::TracePageFixture {
protected:
    void TearDown() override {
        root.reset();
        TracePageFixture::TearDown();
    }

    void OpenHostileCapture() {
        WireCapture capture;
        // HTTP: a Latin-1 byte in one path; direction controls in a host, with an
        // escape sequence, format directives and markup in its path.
        capture.Tcp(2, 41000, 80, {"GET /caf\xE9.html HTTP/1.1\r\nHost: www.example.test\r\n\r\n"}, {});
        capture.Tcp(2, 41001, 80,
                    {"GET /%s%n%x<b>bold</b>\x1b[2J HTTP/1.1\r\nHost: " + kSpoofHost + "\r\n\r\n"}, {});
        // DNS: an override that is never closed, controls and a bad byte, and a name of
        // controls only.
        capture.Dns(1, {kRlo + "evil" + kLro + "txt_exe", "test"}, 20);
        capture.Dns(2, {"caf\xE9\r\n\x1b[31mred", "test"}, 21);
        capture.Dns(3, {"\r\n\x01"}, 22);
        // SMTP and POP3 lines with an escape sequence, an override and a Latin-1 byte.
        capture.Tcp(4, 41002, 25, {"MAIL FROM:<" + kRlo + "moc.evil@x>\r\n"}, {"220 mail\x1b[31m ready\r\n"});
        capture.Tcp(5, 41003, 110, {"USER adm\xE9n\r\n"}, {"+OK pop\r\x1b[2K ready\r\n"});
        // SSDP: a notice whose location hides an override.
        static const uint8_t kSsdp[4] = {239, 255, 255, 250};
        capture.Udp(6, 0, 1900, 1900,
                    "NOTIFY * HTTP/1.1\r\nHOST: 239.255.255.250:1900\r\nLOCATION: http://" + kRlo +
                        "lmx.evil/\r\nNT: upnp:rootdevice\r\n\r\n",
                    kSsdp);
        ASSERT_NO_FATAL_FAILURE(OpenCapture(capture, "hostile texts"));
    }

    // The capture written and opened in a trace page of its own.
    void OpenCapture(const WireCapture& capture, const std::string& name) {
        std::string file = name;
        std::replace(file.begin(), file.end(), ' ', '-');
        const std::string path = guitest::TestHome() + file + ".pcap";
        ASSERT_NO_FATAL_FAILURE(capture.Write(path));
        ASSERT_NO_FATAL_FAILURE(LoadPage(path));
        root = std::make_unique<WireTextRoot>(page.get());
        panel = OpenPagePanel(wxSize(1200, 760), name);
        layered = dynamic_cast<LayeredPanel*>(panel->GetNotebook()->GetPage(panel->FindIndex("Layered View")));
        ASSERT_NE(layered, nullptr);
        guitest::Settle();
    }

    // The page's packet list and decode tree, shown.
    PacketPanel* ShowPackets() {
        panel->GetNotebook()->SetSelection(panel->FindIndex("Packets"));
        guitest::Settle();
        return dynamic_cast<PacketPanel*>(panel->GetNotebook()->GetPage(panel->FindIndex("Packets")));
    }

    ApplicationPanel* ShowApplication(const wxString& label) {
        UpdateEvent refresh(0);
        page->NavigateAndUpdate({label, "Application", "Layered View"}, refresh);
        guitest::Settle();
        return dynamic_cast<ApplicationPanel*>(layered->GetShownPage());
    }

    AppObject* App(const std::wstring& name) const {
        std::vector<ApplicationItem> items;
        engine->GetApplicationList(items);
        for (const ApplicationItem& item : items) {
            if (item.name == name) {
                return engine->GetAppObj(item.id);
            }
        }
        return nullptr;
    }

    // The DNS application's "Resolved Addresses" page, shown.
    AddressListCtrl* ShowResolvedAddresses() {
        ApplicationPanel* app = ShowApplication("DNS - Name Resolution");
        if (app == nullptr) {
            return nullptr;
        }
        app->GetNotebook()->SetSelection(2);
        return dynamic_cast<AddressListCtrl*>(app->GetNotebook()->GetPage(2));
    }

    // Every flow description of an application as its flow list shows it.
    std::vector<wxString> FlowTexts(const wxString& label) {
        std::vector<wxString> texts;
        ApplicationPanel* app = ShowApplication(label);
        EXPECT_NE(app, nullptr) << label;
        if (app == nullptr) {
            return texts;
        }
        app->GetNotebook()->SetSelection(1);
        AppFlowModel* model = app->GetFlowPanel()->GetModel();
        for (unsigned row = 0; row < model->FlowCount(); ++row) {
            wxVariant value;
            model->GetValueByRow(value, row, 0);
            texts.push_back(value.GetString());
        }
        return texts;
    }

    // The cells of every packet-list row and the decode tree of each, each row
    // selected in turn (the list decodes the rows it shows, and this one is then shown).
    // Opens capture in the packet view and reads the cells and decode tree of every row
    // (ReadEveryRow); the pane, null (after a failure) when it did not open.
    PacketPanel* ReadEveryPacket(const WireCapture& capture, const std::string& name, std::vector<wxString>& cells,
                                 std::vector<wxString>& tree) {
        OpenCapture(capture, name);
        PacketPanel* pane = ::testing::Test::HasFatalFailure() ? nullptr : ShowPackets();
        EXPECT_NE(pane, nullptr);
        if (pane != nullptr) {
            ReadEveryRow(pane, cells, tree);
        }
        return pane;
    }

    static void ReadEveryRow(PacketPanel* pane, std::vector<wxString>& cells, std::vector<wxString>& tree) {
        PacketListCtrl* list = pane->GetList();
        for (long row = 0; row < list->GetItemCount(); ++row) {
            list->SelectOnly(row);
            list->EnsureVisible(row);
            guitest::PumpUntil([&] { return pane->GetCurrentRow() == row; });
            guitest::PumpUntil([&] { return !list->GetItemText(row, 1).empty(); });
            for (int column = 1; column < list->GetColumnCount(); ++column) {
                cells.push_back(list->GetItemText(row, column));
            }
            CollectTree(pane->GetTree(), pane->GetTree()->GetRootItem(), tree);
        }
    }

    static void CollectTree(wxTreeCtrl* tree, const wxTreeItemId& item, std::vector<wxString>& texts) {
        wxTreeItemIdValue cookie;
        for (wxTreeItemId child = tree->GetFirstChild(item, cookie); child.IsOk();
             child = tree->GetNextChild(item, cookie)) {
            texts.push_back(tree->GetItemText(child));
            CollectTree(tree, child, texts);
        }
    }

    // The first item below parent, at any depth, whose text holds part.
    static wxTreeItemId FindItem(wxTreeCtrl* tree, const wxTreeItemId& parent, const wxString& part) {
        wxTreeItemIdValue cookie;
        for (wxTreeItemId child = tree->GetFirstChild(parent, cookie); child.IsOk();
             child = tree->GetNextChild(parent, cookie)) {
            if (tree->GetItemText(child).Contains(part)) {
                return child;
            }
            if (const wxTreeItemId found = FindItem(tree, child, part); found.IsOk()) {
                return found;
            }
        }
        return wxTreeItemId();
    }

    std::unique_ptr<WireTextRoot> root;
    TraceFilePanel* panel = nullptr;
    LayeredPanel* layered = nullptr;
};

// The packet list and the decode tree of every packet: used to show raw controls
// (two-line cells, reordered columns) and blank whole texts at one bad byte.
TEST_F(WireTextViews, PacketListAndDecodeTreeShowControlsVisibly) {
    ASSERT_NO_FATAL_FAILURE(OpenHostileCapture());
    PacketPanel* pane = ShowPackets();
    ASSERT_NE(pane, nullptr);
    PacketListCtrl* list = pane->GetList();
    ASSERT_GT(list->GetItemCount(), 20);

    std::vector<wxString> cells;
    std::vector<wxString> tree;
    for (long row = 0; row < list->GetItemCount(); ++row) {
        for (int column = 1; column < list->GetColumnCount(); ++column) {
            const wxString cell = list->GetItemText(row, column);
            EXPECT_EQ(HiddenIn(cell), "") << "row " << row << " column " << column << ": " << cell;
            cells.push_back(cell);
        }
        list->SelectOnly(row);
        guitest::PumpUntil([&] { return pane->GetCurrentRow() == row; });
        std::vector<wxString> texts;
        CollectTree(pane->GetTree(), pane->GetTree()->GetRootItem(), texts);
        EXPECT_FALSE(texts.empty()) << "row " << row;
        for (const wxString& text : texts) {
            EXPECT_EQ(HiddenIn(text), "") << "row " << row << ": " << text;
        }
        tree.insert(tree.end(), texts.begin(), texts.end());
    }
    for (const wxString& part : {kCafeShown, wxString("\\x1b[2J"), wxString("%s%n%x<b>bold</b>"), kSpoofHostShown,
                                 wxString("\\u202emoc.evil@x"), wxString("mail\\x1b[31m ready"), wxString("adm\\xe9n"),
                                 wxString("pop\\r\\x1b[2K ready"), wxString("\\u202elmx.evil")}) {
        EXPECT_TRUE(AnyContains(tree, part)) << "decode tree lacks " << part;
    }
    EXPECT_TRUE(AnyContains(cells, "GET /caf")) << "the summary keeps the request around the bad byte";
    guitest::SaveScreenshot(frame->get(), "wire_text_packets");
}

// Visited pages, the HTTP and DNS flow lists and the flow filter's caption.
TEST_F(WireTextViews, FlowsAndVisitedPagesKeepEveryReadableCharacter) {
    ASSERT_NO_FATAL_FAILURE(OpenHostileCapture());
    ApplicationPanel* app = ShowApplication("HTTP - World Wide Web");
    ASSERT_NE(app, nullptr);
    app->GetNotebook()->SetSelection(2);
    auto* pages = dynamic_cast<HttpPageGrid*>(app->GetNotebook()->GetPage(2));
    ASSERT_NE(pages, nullptr);
    ASSERT_EQ(pages->GetItemCount(), 2);
    std::vector<wxString> urls;
    for (long row = 0; row < pages->GetItemCount(); ++row) {
        for (int column = 0; column < pages->GetColumnCount(); ++column) {
            EXPECT_EQ(HiddenIn(pages->OnGetItemText(row, column)), "") << row << "/" << column;
        }
        urls.push_back(pages->OnGetItemText(row, 0));
    }
    EXPECT_TRUE(AnyContains(urls, "www.example.test/" + kCafeShown)) << "used to be an empty cell";
    EXPECT_TRUE(AnyContains(urls, kSpoofHostShown + "/%s%n%x<b>bold</b>\\x1b[2J"));
    guitest::Settle();
    guitest::SaveScreenshot(frame->get(), "wire_text_visited_pages");

    // The browser gets the page's own bytes, never a direction control.
    std::vector<wxString> opened;
    pages->SetLauncher([&](const wxString& url) { return opened.push_back(url), true; });
    for (long row = 0; row < pages->GetItemCount(); ++row) {
        wxString message;
        if (pages->OnGetItemText(row, 0).Contains(kCafeShown)) {
            pages->OpenUrl(row);
            ASSERT_EQ(opened.size(), 1u);
            EXPECT_EQ(opened[0], "http://www.example.test/caf%E9.html");
        } else {
            wxTEST_DIALOG(pages->OpenUrl(row), guitest::MessageAnswer(&message));
            EXPECT_TRUE(message.Contains("control characters")) << message;
        }
    }
    EXPECT_EQ(opened.size(), 1u);

    const std::vector<wxString> http = FlowTexts("HTTP - World Wide Web");
    ASSERT_EQ(http.size(), 2u);
    for (const wxString& text : http) {
        EXPECT_EQ(HiddenIn(text), "") << text;
    }
    EXPECT_TRUE(AnyContains(http, "GET http://www.example.test/" + kCafeShown));

    const std::vector<wxString> dns = FlowTexts("DNS - Name Resolution");
    ASSERT_FALSE(dns.empty());
    for (const wxString& text : dns) {
        EXPECT_EQ(HiddenIn(text), "") << text;
    }
    EXPECT_TRUE(AnyContains(dns, "\\u202eevil\\u202dtxt_exe.test")) << "the override stays visible and closed";
    EXPECT_TRUE(AnyContains(dns, wxString("caf\\xe9\\r\\n\\x1b[31mred.test")));
    for (const wxString label : {"SMTP - Outgoing Mail", "POP3 - Incoming Mail"}) {
        const std::vector<wxString> mail = FlowTexts(label);
        EXPECT_FALSE(mail.empty()) << label;
        for (const wxString& text : mail) {
            EXPECT_EQ(HiddenIn(text), "") << label << ": " << text;
        }
    }
    guitest::Settle();
    guitest::SaveScreenshot(frame->get(), "wire_text_dns_flows");
}

// Names learnt from DNS: shown visibly. Copying them into the name table used to drop
// their controls, so "\u202eevil\u202dtxt_exe.test" was stored as the plain
// "eviltxt_exe.test": a name the name item editor would refuse is refused, counted in
// the closing box, and never replaces the name the user gave.
TEST_F(WireTextViews, LearntNamesAreShownSafelyAndNeverStoredEmpty) {
    ASSERT_NO_FATAL_FAILURE(OpenHostileCapture());
    INameTable* names = IModuleRoot::GetConfigManager()->GetNameTable();
    ASSERT_EQ(names->AddEntry(ENTRY_NAME_IP, EntryName{L"10.9.0.22", L"printer", 0}, false), RESULT_OK);

    AddressListCtrl* addresses = ShowResolvedAddresses();
    ASSERT_NE(addresses, nullptr);
    ASSERT_EQ(addresses->GetItemCount(), 3);
    std::vector<wxString> shown;
    for (long row = 0; row < addresses->GetItemCount(); ++row) {
        EXPECT_EQ(HiddenIn(addresses->OnGetItemText(row, 1)), "") << row;
        shown.push_back(addresses->OnGetItemText(row, 1));
    }
    EXPECT_EQ(shown, (std::vector<wxString>{"\\u202eevil\\u202dtxt_exe.test",
                                            wxString("caf\\xe9\\r\\n\\x1b[31mred.test"), "\\r\\n\\x01"}));
    guitest::Settle();
    guitest::SaveScreenshot(frame->get(), "wire_text_resolved_addresses");

    wxString message;
    wxTEST_DIALOG(addresses->AddRowsToNameTable(addresses->GetRows()), guitest::MessageAnswer(&message));
    EXPECT_TRUE(message.StartsWith("0 addresses have been added to the name table.")) << message;
    EXPECT_TRUE(message.Contains("3 learnt names were not added")) << message;
    EXPECT_EQ(names->GetName(ENTRY_NAME_IP, L"10.9.0.20"), L"");
    EXPECT_EQ(names->GetName(ENTRY_NAME_IP, L"10.9.0.21"), L"");
    EXPECT_EQ(names->GetName(ENTRY_NAME_IP, L"10.9.0.22"), L"printer") << "the user's name stays";
}

// Two label sequences and two byte sequences that used to read alike: the labels
// "www.bank" + "com" and "www" + "bank" + "com" both as "www.bank.com", an ill-formed
// byte and a real U+FFFD both as U+FFFD, a label of Cyrillic letters that draw as
// Latin ones and the Latin label, a no-break space and a space, in Resolved
// Addresses and the DNS flows. Emoji flags, a text presentation selector and an
// ideographic variation sequence, which used to show escaped, show as they are.
TEST_F(WireTextViews, LookAlikeNamesShowApart) {
    WireCapture capture;
    capture.Dns(1, {"www.bank", "com"}, 8);
    capture.Dns(2, {"www", "bank", "com"}, 9);
    capture.Dns(3, {"bad\xFF" "byte", "test"}, 10);
    capture.Dns(4, {"bad\xEF\xBF\xBD" "byte", "test"}, 11);
    capture.Dns(5, {"\xD1\x95\xD1\x81\xD0\xBE\xD1\x80\xD0\xB5", "com"}, 12);
    capture.Dns(6, {"scope", "com"}, 13);
    capture.Dns(7, {"my\xC2\xA0pc", "test"}, 14);
    capture.Dns(8, {"my pc", "test"}, 15);
    capture.Dns(9,
                {"fans\xF0\x9F\x8F\xB4\xF3\xA0\x81\xA7\xF3\xA0\x81\xA2\xF3\xA0\x81\xA5\xF3\xA0\x81\xAE"
                 "\xF3\xA0\x81\xA7\xF3\xA0\x81\xBF",
                 "test"},
                16);
    capture.Dns(10, {"\xE8\x91\x9B\xF3\xA0\x84\x80\xE9\xA3\xBE", "jp"}, 17);
    capture.Dns(11, {"\xE2\x98\x95\xEF\xB8\x8E", "test"}, 18);
    ASSERT_NO_FATAL_FAILURE(OpenCapture(capture, "look-alike names"));
    AddressListCtrl* addresses = ShowResolvedAddresses();
    ASSERT_NE(addresses, nullptr);
    std::set<wxString> names;
    for (long row = 0; row < addresses->GetItemCount(); ++row) {
        names.insert(addresses->OnGetItemText(row, 1));
    }
    EXPECT_EQ(names, (std::set<wxString>{"www\\.bank.com", "www.bank.com", "bad\\xffbyte.test",
                                         "bad\\ufffdbyte.test", "\\u0455\\u0441\\u043e\\u0440\\u0435.com",
                                         "scope.com", "my\\u00a0pc.test", "my pc.test",
                                         wxString(L"fans\U0001F3F4\U000E0067\U000E0062\U000E0065\U000E006E\U000E0067"
                                                  L"\U000E007F.test"),
                                         wxString(L"\u845B\U000E0100\u98FE.jp"), wxString(L"\u2615\uFE0E.test")}));
    guitest::Settle();
    guitest::SaveScreenshot(frame->get(), "wire_text_look_alike_resolved_addresses");
    const std::vector<wxString> dns = FlowTexts("DNS - Name Resolution");
    for (const char* part : {"www\\.bank.com", "bad\\xffbyte.test", "\\u0455\\u0441\\u043e\\u0440\\u0435.com",
                             "my\\u00a0pc.test"}) {
        EXPECT_TRUE(AnyContains(dns, part)) << "the DNS flows lack " << part;
    }
}

// Characters that show as nothing, and NUL bytes, in the middle of each text. The
// decode tree used to end a text at its NUL ("Injected: header"), and every view
// showed "exa<U+200B>mple.test" exactly as "example.test".
// A space other than U+0020 is written out in a name only: prose (a summary, a
// header value, a mail line) shows it as written.
struct InvisiblePiece {
    std::string bytes;
    wxString shown;
    bool space = false;

    wxString Prose() const { return space ? wxString::FromUTF8(bytes) : shown; }
};
const std::vector<InvisiblePiece>& InvisiblePieces() {
    static const std::vector<InvisiblePiece> pieces = {
        {std::string(1, '\0'), "\\x00"},
        {"\xE2\x80\x8B", "\\u200b"},
        {"\xE2\x81\xA0", "\\u2060"},
        {"\xEF\xBB\xBF", "\\ufeff"},
        {"\xC2\xAD", "\\u00ad"},
        {"\xE1\xA0\x8E", "\\u180e"},
        {"\xF3\xA0\x81\x81", "\\U000e0041"},
        // Spaces other than U+0020 draw as one, and a noncharacter as a box or nothing.
        {"\xC2\xA0", "\\u00a0", true},
        {"\xE2\x80\xAF", "\\u202f", true},
        {"\xEF\xBF\xBF", "\\uffff"},
        // The texts of two of those escapes: their backslash is written twice.
        {"\\u200b", "\\\\u200b"},
        {"\\x00", "\\\\x00"},
    };
    return pieces;
}

TEST_F(WireTextViews, NulBytesAndInvisibleCharactersAreShownAndTheRestKept) {
    WireCapture capture;
    static const uint8_t kSsdp[4] = {239, 255, 255, 250};
    for (size_t i = 0; i < InvisiblePieces().size(); ++i) {
        const std::string& p = InvisiblePieces()[i].bytes;
        capture.Tcp(2, uint16_t(42000 + i), 80,
                    {"GET /a" + p + "b HTTP/1.1\r\nInjected: header" + p + "nul HTTP/1.1\r\nHost: exa" + p +
                     "mple.test\r\n\r\n"},
                    {});
        capture.Dns(uint16_t(10 + i), {"www" + p + "nul", "test"}, uint8_t(30 + i));
        capture.Tcp(4, uint16_t(43000 + i), 25, {"MAIL FROM:<a" + p + "b@x.test>\r\n"}, {});
        capture.Udp(6, 0, 1900, 1900,
                    "NOTIFY *" + p + "x HTTP/1.1\r\nLOCATION: http://exa" + p + "mple.test/\r\n\r\n", kSsdp);
    }
    ASSERT_NO_FATAL_FAILURE(OpenCapture(capture, "invisible texts"));

    PacketPanel* pane = ShowPackets();
    ASSERT_NE(pane, nullptr);
    PacketListCtrl* list = pane->GetList();
    std::vector<wxString> cells;
    std::vector<wxString> tree;
    ASSERT_EQ(list->GetItemCount(), long(11 * InvisiblePieces().size()));
    ReadEveryRow(pane, cells, tree);
    for (const wxString& text : cells) {
        EXPECT_EQ(HiddenIn(text), "") << "packet list: " << text;
    }
    for (const wxString& text : tree) {
        EXPECT_EQ(HiddenIn(text), "") << "decode tree: " << text;
    }
    const std::vector<wxString> http = FlowTexts("HTTP - World Wide Web");
    const std::vector<wxString> dns = FlowTexts("DNS - Name Resolution");
    // Each name shows as itself: the name holding a zero-width space and the name
    // spelling "\u200b" used to read alike in Resolved Addresses.
    AddressListCtrl* addresses = ShowResolvedAddresses();
    ASSERT_NE(addresses, nullptr);
    std::set<wxString> names;
    for (long row = 0; row < addresses->GetItemCount(); ++row) {
        names.insert(addresses->OnGetItemText(row, 1));
    }
    EXPECT_EQ(names.size(), InvisiblePieces().size()) << "two different names show alike";
    guitest::Settle();
    guitest::SaveScreenshot(frame->get(), "wire_text_invisible_resolved_addresses");
    for (const InvisiblePiece& piece : InvisiblePieces()) {
        const wxString& e = piece.shown;  // in a name
        const wxString p = piece.Prose();  // in prose
        SCOPED_TRACE(e.ToStdString());
        // A summary's names (the DNS name, a mail command's domain) by the name rule,
        // the rest (an address's local part) as prose; the decode tree shows a mail
        // command naming a domain whole by the name rule, a URL's host by it.
        for (const wxString& line : {"GET /a" + p + "b HTTP/1.1", "Query, Name=www" + e + "nul.test",
                                     "C: MAIL FROM:<a" + p + "b@x.test>", "NOTIFY *" + p + "x HTTP/1.1"}) {
            EXPECT_TRUE(AnyContains(cells, line)) << "the packet list lacks " << line;
        }
        for (const wxString& part : {"GET /a" + p + "b HTTP/1.1", "header" + p + "nul HTTP/1.1", "exa" + e + "mple.test",
                                     "www" + e + "nul.test", "MAIL FROM:<a" + e + "b@x.test>",
                                     "http://exa" + e + "mple.test/"}) {
            EXPECT_TRUE(AnyContains(tree, part)) << "the decode tree lacks " << part;
        }
        EXPECT_TRUE(AnyContains(http, "exa" + e + "mple.test/a" + e + "b")) << "the HTTP flows lack the request";
        EXPECT_TRUE(AnyContains(dns, "www" + e + "nul.test")) << "the DNS flows lack the name";
    }
    for (const wxString& text : http) {
        EXPECT_EQ(HiddenIn(text), "") << text;
    }
    for (const wxString& text : dns) {
        EXPECT_EQ(HiddenIn(text), "") << text;
    }
    // The decode of the first request, its header line shown whole.
    panel->GetNotebook()->SetSelection(panel->FindIndex("Packets"));
    list->SelectOnly(3);
    guitest::PumpUntil([&] { return pane->GetCurrentRow() == 3; });
    wxTreeCtrl* decode = pane->GetTree();
    decode->ExpandAll();
    const wxTreeItemId injected = FindItem(decode, decode->GetRootItem(), "Injected");
    ASSERT_TRUE(injected.IsOk());
    EXPECT_TRUE(decode->GetItemText(injected).EndsWith("header\\x00nul HTTP/1.1")) << decode->GetItemText(injected);
    decode->SelectItem(injected);
    decode->EnsureVisible(injected);
    guitest::Settle();
    guitest::SaveScreenshot(frame->get(), "wire_text_invisible_packets");
}

// The ink of a text as a view draws it: the pixels of rect (the view's client
// coordinates) that differ from the rect's corner, cut to their bounding box, as
// rows of '#' and '.'. Two texts laid out alike give the same ink.
std::vector<std::string> InkOf(wxWindow* view, wxRect rect, const wxString& shot) {
    const wxString path = guitest::SaveScreenshot(view, shot);
    EXPECT_FALSE(path.empty()) << shot;
    const wxImage image(path, wxBITMAP_TYPE_PNG);
    if (!image.IsOk()) {
        return {};
    }
    // Inside the cell's rules, in the picture's coordinates.
    rect.Deflate(2);
    rect.Offset(view->ClientToScreen(wxPoint(0, 0)) - view->GetScreenPosition());
    rect.Intersect(wxRect(image.GetSize()));
    const wxImage cell = image.GetSubImage(rect);
    const auto differs = [&](int x, int y) {
        return std::abs(cell.GetRed(x, y) - cell.GetRed(0, 0)) +
                   std::abs(cell.GetGreen(x, y) - cell.GetGreen(0, 0)) +
                   std::abs(cell.GetBlue(x, y) - cell.GetBlue(0, 0)) >
               96;
    };
    int left = cell.GetWidth();
    int right = -1;
    int top = cell.GetHeight();
    int bottom = -1;
    for (int y = 0; y < cell.GetHeight(); ++y) {
        for (int x = 0; x < cell.GetWidth(); ++x) {
            if (differs(x, y)) {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
        }
    }
    std::vector<std::string> ink;
    for (int y = top; y <= bottom; ++y) {
        std::string line;
        for (int x = left; x <= right; ++x) {
            line += differs(x, y) ? '#' : '.';
        }
        ink.push_back(line);
    }
    return ink;
}

// Right-to-left letters pulled the digit label beside them across: the names
// "pay.<shin>.1.test" and "pay.1.<shin>.test" were drawn pixel for pixel alike in
// the packet list, the decode tree and Resolved Addresses.
TEST_F(WireTextViews, NamesWithRightToLeftLabelsKeepTheirOrderOnScreen) {
    const std::string shin = "\xD7\xA9";  // U+05E9
    const std::vector<std::string> names[2] = {{"pay", shin, "1", "test"}, {"pay", "1", shin, "test"}};
    WireCapture capture;
    // A first name, so that the list's current (focused) row is none of the two.
    capture.Dns(1, {"first", "test"}, 39);
    capture.Dns(2, names[0], 40);
    capture.Dns(3, names[1], 41);
    ASSERT_NO_FATAL_FAILURE(OpenCapture(capture, "right to left names"));
    const wxString shown[2] = {wxString::FromUTF8("pay." + shin), wxString::FromUTF8("pay.1." + shin)};
    // Which of the two names a shown text holds; -1 for neither.
    const auto nameIn = [&](const wxString& text) {
        return text.Contains(shown[1]) ? 1 : text.Contains(shown[0]) ? 0 : -1;
    };
    const auto expectApart = [](const std::vector<std::string>(&ink)[2], const char* view) {
        EXPECT_FALSE(ink[0].empty()) << view << ": nothing drawn";
        EXPECT_NE(ink[0], ink[1]) << view << ": the two names are drawn alike";
    };

    // The packet list (the queries' summaries) and each query's decode tree.
    PacketPanel* pane = ShowPackets();
    ASSERT_NE(pane, nullptr);
    PacketListCtrl* list = pane->GetList();
    ASSERT_EQ(list->GetItemCount(), 6);
    // A window as wide as a 1600 screen's: the summary takes what the other
    // columns leave, the names' whole texts.
    frame->get()->SetSize(wxSize(1600, 760));
    guitest::PumpUntil([&] { return list->GetClientSize().x > 1500; });
    guitest::Settle();
    // The list decodes the rows it shows.
    int info = -1;
    guitest::PumpUntil(
        [&] {
            for (int column = 1; column < list->GetColumnCount(); ++column) {
                if (list->GetItemText(0, column).Contains("Query, Name=")) {
                    info = column;
                }
            }
            return info >= 1;
        });
    ASSERT_GE(info, 1) << "no summary column";
    std::vector<std::string> listInk[2];
    std::vector<std::string> treeInk[2];
    // Queries in rows 2 and 4, each shown while the other is selected.
    for (long row : {2L, 4L}) {
        const int which = nameIn(list->GetItemText(row, info));
        ASSERT_GE(which, 0) << list->GetItemText(row, info);
        list->SelectOnly(row);
        guitest::PumpUntil([&] { return pane->GetCurrentRow() == row; });
        // The other query is the one measured, drawn neither selected nor focused.
        wxRect cell;
        ASSERT_TRUE(list->GetSubItemRect(6 - row, info, cell, wxLIST_RECT_BOUNDS));
        listInk[1 - which] = InkOf(list, cell, wxString::Format("wire_text_rtl_list_%d", 1 - which));

        wxTreeCtrl* tree = pane->GetTree();
        tree->ExpandAll();
        tree->UnselectAll();
        const wxTreeItemId item = FindItem(tree, tree->GetRootItem(), "pay.");
        ASSERT_TRUE(item.IsOk());
        EXPECT_EQ(nameIn(tree->GetItemText(item)), which) << tree->GetItemText(item);
        tree->EnsureVisible(item);
        guitest::Settle();
        wxRect label;
        ASSERT_TRUE(tree->GetBoundingRect(item, label, true));
        treeInk[which] = InkOf(tree, label, wxString::Format("wire_text_rtl_tree_%d", which));
    }
    expectApart(listInk, "packet list");
    expectApart(treeInk, "decode tree");

    // Resolved Addresses.
    AddressListCtrl* addresses = ShowResolvedAddresses();
    ASSERT_NE(addresses, nullptr);
    ASSERT_EQ(addresses->GetItemCount(), 3);
    guitest::Settle();
    std::vector<std::string> addressInk[2];
    for (long row = 1; row < 3; ++row) {
        const int which = nameIn(addresses->OnGetItemText(row, 1));
        ASSERT_GE(which, 0) << addresses->OnGetItemText(row, 1);
        wxRect cell;
        ASSERT_TRUE(addresses->GetSubItemRect(row, 1, cell, wxLIST_RECT_BOUNDS));
        addressInk[which] = InkOf(addresses, cell, wxString::Format("wire_text_rtl_addresses_%d", which));
    }
    expectApart(addressInk, "Resolved Addresses");
    guitest::SaveScreenshot(frame->get(), "wire_text_rtl_resolved_addresses");
}


// One capture holding a mail subject, a user agent and host names, each with
// characters a name never holds and prose does: the packet list, the decode tree
// and the application views show the subject and the agent as written (the prose
// display) and each host name with what poses in it written out (the name display).
TEST_F(WireTextViews, ProseShowsAsWrittenAndNamesByTheNameRule) {
    // UTF-8 of "Windows\u2122 11 \u00bd \u2116 5 \u6ce8\u610f\uff1a\u8bf7\u52ff\u5438\u70df \u5317\u4eac\uff0f\u4e0a\u6d77".
    const std::string prose =
        "Windows\xE2\x84\xA2 11 \xC2\xBD \xE2\x84\x96 5 \xE6\xB3\xA8\xE6\x84\x8F\xEF\xBC\x9A\xE8\xAF\xB7\xE5\x8B\xBF"
        "\xE5\x90\xB8\xE7\x83\x9F \xE5\x8C\x97\xE4\xBA\xAC\xEF\xBC\x8F\xE4\xB8\x8A\xE6\xB5\xB7";
    const wxString proseShown = wxString::FromUTF8(prose);
    // "z\u00fcr\u2170ch.ch": a small Roman numeral that draws as "i".
    const std::string host = "z\xC3\xBCr\xE2\x85\xB0" "ch.ch";
    const wxString hostShown = wxString::FromUTF8("z\xC3\xBCr") + "\\u2170ch.ch";
    // "com\u30ceevil": a katakana letter that draws as "/" beside Latin.
    const std::string slash = "com\xE3\x83\x8E" "evil";
    const wxString slashShown = "com\\u30ceevil";

    WireCapture capture;
    capture.Tcp(4, 44000, 25, {"Subject: " + prose + "\r\n"}, {});
    capture.Tcp(2, 44001, 80, {"GET / HTTP/1.1\r\nHost: " + host + "\r\nUser-Agent: " + prose + "\r\n\r\n"}, {});
    capture.Dns(60, {"google", slash, "com"}, 60);
    // The packet list and the decode tree of every packet.
    std::vector<wxString> cells;
    std::vector<wxString> tree;
    PacketPanel* pane = ReadEveryPacket(capture, "prose and names", cells, tree);
    ASSERT_NE(pane, nullptr);
    EXPECT_TRUE(AnyContains(cells, "Subject: " + proseShown)) << "the packet list writes the subject out";
    EXPECT_TRUE(AnyContains(tree, "Subject: " + proseShown)) << "the decode tree writes the subject out";
    const auto treeLine = [&](const wxString& name) {
        const auto found = std::find_if(tree.begin(), tree.end(), [&](const wxString& t) { return t.StartsWith(name); });
        return found == tree.end() ? wxString() : *found;
    };
    EXPECT_TRUE(treeLine("User-Agent:").EndsWith(proseShown)) << treeLine("User-Agent:");
    EXPECT_TRUE(treeLine("Host:").EndsWith(hostShown)) << "the Host header: " << treeLine("Host:");
    EXPECT_TRUE(AnyContains(tree, "google." + slashShown + ".com")) << "the DNS name shows its look-alike raw";
    EXPECT_FALSE(AnyContains(tree, wxString::FromUTF8(host))) << "a Host header shown as prose";
    pane->GetTree()->ExpandAll();
    guitest::Settle();
    guitest::SaveScreenshot(frame->get(), "wire_text_prose_and_names_packets");

    // The HTTP flow's counters: the user agent as written, the first URL's host by the name rule.
    ApplicationPanel* app = ShowApplication("HTTP - World Wide Web");
    ASSERT_NE(app, nullptr);
    app->GetNotebook()->SetSelection(1);
    AppFlowPanel* flows = app->GetFlowPanel();
    ASSERT_GT(flows->GetModel()->FlowCount(), 0u);
    guitest::Settle();
    GroupTable* counters = flows->GetStatistics();
    std::vector<wxString> values;
    for (int row = 0; row < counters->GetNumberRows(); ++row) {
        for (int column = 0; column < counters->GetNumberCols(); ++column) {
            values.push_back(counters->GetCellValue(row, column));
        }
    }
    EXPECT_TRUE(AnyContains(values, proseShown)) << "the agent type writes the user agent out";
    EXPECT_TRUE(AnyContains(values, "http://" + hostShown + "/")) << "the first URL shows its host's look-alike raw";
    guitest::SaveScreenshot(frame->get(), "wire_text_prose_and_names_http_flow");
    // Visited pages: the URL's host by the name rule.
    app->GetNotebook()->SetSelection(2);
    auto* pages = dynamic_cast<HttpPageGrid*>(app->GetNotebook()->GetPage(2));
    ASSERT_NE(pages, nullptr);
    ASSERT_EQ(pages->GetItemCount(), 1);
    EXPECT_EQ(pages->OnGetItemText(0, 0), "http://" + hostShown + "/");
    // Resolved addresses: the learnt name by the name rule.
    AddressListCtrl* addresses = ShowResolvedAddresses();
    ASSERT_NE(addresses, nullptr);
    std::vector<wxString> names;
    for (long row = 0; row < addresses->GetItemCount(); ++row) {
        names.push_back(addresses->OnGetItemText(row, 1));
    }
    EXPECT_TRUE(AnyContains(names, "google." + slashShown + ".com")) << "a learnt name shows its look-alike raw";
}

// Names inside texts that mix them with prose: a DNS query's summary, a mail
// command's domain and a Location URL's host are shown by the name display, the
// rest of each line and a subject beside them as written (the prose display).
TEST_F(WireTextViews, NamesInsideSummariesShowByTheNameRule) {
    // "p\u0430ypal.com": a Cyrillic letter among Latin ones.
    const std::string lookAlike = "p\xD0\xB0ypal";
    const wxString lookAlikeShown = "p\\u0430ypal.com";
    // UTF-8 of "Windows\u2122 11 \u6ce8\u610f\uff1a\u8bf7\u52ff\u5438\u70df".
    const std::string prose = "Windows\xE2\x84\xA2 11 \xE6\xB3\xA8\xE6\x84\x8F\xEF\xBC\x9A\xE8\xAF\xB7\xE5\x8B\xBF"
                              "\xE5\x90\xB8\xE7\x83\x9F";
    const wxString proseShown = wxString::FromUTF8(prose);

    WireCapture capture;
    capture.Dns(70, {lookAlike, "com"}, 70);
    capture.Tcp(5, 44010, 25,
                {"EHLO " + lookAlike + ".com\r\n", "MAIL FROM:<bob@" + lookAlike + ".com>\r\n",
                 "RCPT TO:<" + lookAlike + "@" + lookAlike + ".com> NOTIFY=NEVER\r\n", "Subject: " + prose + "\r\n"},
                {});
    capture.Tcp(6, 44011, 110, {"USER bob@" + lookAlike + ".com\r\n"}, {});
    capture.Udp(WireCapture::kClient, 7, 40100, 1900,
                "NOTIFY * HTTP/1.1\r\nLOCATION: http://z\xC3\xBCr\xE2\x85\xB0" "ch.ch/" + prose + "\r\n\r\n");
    std::vector<wxString> cells;
    std::vector<wxString> tree;
    PacketPanel* pane = ReadEveryPacket(capture, "names inside summaries", cells, tree);
    ASSERT_NE(pane, nullptr);
    pane->GetTree()->ExpandAll();
    guitest::Settle();
    guitest::SaveScreenshot(frame->get(), "wire_text_names_inside_summaries");

    struct Shown {
        const std::vector<wxString>& texts;
        const char* where;
        wxString text;
    };
    const std::vector<Shown> shown = {
        {cells, "the DNS query's summary", "Query, Name=" + lookAlikeShown},
        {cells, "the DNS answer's summary", ", Name=" + lookAlikeShown},
        {tree, "the DNS question", "name=" + lookAlikeShown + ", type=1, class=1"},
        {cells, "the EHLO line", "C: EHLO " + lookAlikeShown},
        {tree, "the EHLO line", "EHLO " + lookAlikeShown},
        {cells, "the MAIL FROM line", "C: MAIL FROM:<bob@" + lookAlikeShown + ">"},
        {tree, "the MAIL FROM line", "MAIL FROM:<bob@" + lookAlikeShown + ">"},
        // The local part of an address is no name: it shows as written in the list.
        {cells, "the RCPT TO line", wxString::FromUTF8("C: RCPT TO:<" + lookAlike + "@") + lookAlikeShown + "> NOTIFY=NEVER"},
        {cells, "the POP3 USER line", "C: USER bob@" + lookAlikeShown},
        {cells, "the subject", "C: Subject: " + proseShown},
        {tree, "the subject", "Subject: " + proseShown},
        {tree, "the SSDP location", wxString::FromUTF8("http://z\xC3\xBCr") + "\\u2170ch.ch/" + proseShown},
    };
    for (const Shown& s : shown) {
        EXPECT_TRUE(AnyContains(s.texts, s.text)) << s.where << " lacks " << s.text;
    }
    for (const wxString& cell : cells) {
        EXPECT_FALSE(cell.Contains(wxString::FromUTF8(lookAlike + ".com"))) << "a look-alike host shown raw: " << cell;
    }
    for (const wxString& line : tree) {
        EXPECT_FALSE(line.Contains(wxString::FromUTF8(lookAlike + ".com"))) << "a look-alike host shown raw: " << line;
    }
}

}  // namespace wiretext
