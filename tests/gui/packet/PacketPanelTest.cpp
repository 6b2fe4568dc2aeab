#include <gtest/gtest.h>
#include <wx/aui/auibar.h>
#include <wx/filefn.h>
#include <wx/filename.h>
#include <wx/image.h>
#include <wx/msgdlg.h>
#include <wx/sizer.h>
#include <wx/spinctrl.h>
#include <wx/splitter.h>
#include <wx/stattext.h>
#include <wx/testing.h>
#include <wx/textctrl.h>
#include <wx/timer.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "basekit/HeaderFieldInfo.h"
#include "basekit/ProtocolTree.h"
#include "gui/base/DialogSeam.h"
#include "gui/base/PacketColumn.h"
#include "gui/base/PageType.h"
#include "gui/base/TracePageContext.h"
#include "gui/base/UpdateEvent.h"
#include "gui/kit/GuiConfig.h"
#include "gui/kit/JobExecutor.h"
#include "gui/kit/ListCtrlEx.h"
#include "gui/kit/MessageDialogEx.h"
#include "gui/kit/NumberQuestion.h"
#include "gui/kit/ProgressPanel.h"
#include "gui/packet/DetailTreeCtrl.h"
#include "gui/packet/PacketCommandIds.h"
#include "gui/packet/PacketFindDlg.h"
#include "gui/packet/PacketHexCtrl.h"
#include "gui/packet/PacketListCtrl.h"
#include "gui/packet/PacketPanel.h"
#include "probecore/include/FilterData.h"
#include "probecore/include/IConfigManager.h"
#include "probecore/include/IDissectConfig.h"
#include "probecore/include/IDissectEngine.h"
#include "probecore/include/IFilterConfig.h"
#include "probecore/include/IModuleRoot.h"
#include "probecore/include/ITraceFileObj.h"
#include "probecore/include/ITraceFileObjManager.h"
#include "probecore/include/RuleData.h"
#include "tests/CaptureReference.h"
#include "tests/gui/support/GuiTestKit.h"

// The packet pane over the real engine: the module root on the test's folder, a
// shared capture loaded through the trace-file manager, the pane on a test frame.
namespace {

// One column of a capture's reference table, by header name, one entry a frame.
std::vector<std::string> ReferenceColumn(const std::string& capture, const std::string& name) {
    std::ifstream in(capturetest::CapturePath(capture + ".fields.tsv"));
    std::string line;
    std::getline(in, line);
    std::vector<std::string> header;
    std::stringstream heads(line);
    for (std::string cell; std::getline(heads, cell, '\t');) {
        header.push_back(cell);
    }
    size_t column = 0;
    while (column < header.size() && header[column] != name) {
        ++column;
    }
    std::vector<std::string> values;
    while (std::getline(in, line)) {
        std::vector<std::string> cells;
        std::stringstream row(line);
        for (std::string cell; std::getline(row, cell, '\t');) {
            cells.push_back(cell);
        }
        values.push_back(column < cells.size() ? cells[column] : std::string());
    }
    return values;
}

// Runs call, answering the message box it shows with OK; returns its text.
wxString AnswerMessageBox(const std::function<void()>& call) {
    wxString message;
    wxTEST_DIALOG(call(), guitest::MessageAnswer(&message));
    return message;
}

// "web": packets to or from port 80, either way.
void MakeWebFilter(FilterData& filter) {
    filter.SetName(L"web");
    auto* ports = new RuleDataPort;
    ports->SetDirection(PAIR_EITHER);
    ports->SetPorts1(PORT_LIST, "80");
    ports->SetPorts2(PORT_ANY, "");
    filter.AddRuleData(ports);
}

class PacketPane : public ::testing::Test {
protected:
    void SetUp() override {
        IModuleRoot::Initialize(guitest::TestHome() + "program");
        SetConfigManager(IModuleRoot::GetConfigManager());
    }
    void TearDown() override {
        if (frame.get() != nullptr) {
            frame->DestroyChildren();
        }
        guitest::Settle();
        page.reset();
        SetConfigManager(nullptr);
        IModuleRoot::RealseInstance();
    }

    // Loads a copy of a shared capture and builds the pane over it.
    // live: the pane as the capture page builds it (refresh timer, auto scroll).
    PacketPanel* Open(const std::string& capture, bool live = false) {
        const std::string path = guitest::TestHome() + capture;
        EXPECT_TRUE(wxCopyFile(capturetest::CapturePath(capture), path));
        return OpenPath(path, live);
    }
    // Loads the capture at path and builds the pane over it.
    PacketPanel* OpenPath(const std::string& path, bool live = false) {
        file = IModuleRoot::GetTraceFileObjManager()->GetTraceFileObj(path);
        EXPECT_EQ(file->Load(path, nullptr, nullptr), 1u) << path;
        page = std::make_unique<TracePageContext>(path, PAGE_TRACE_FILE, file->GetVaEngine(),
                                                  file->GetDissectEngine());
        page->SetTraceFileObj(file);
        pane = new PacketPanel(frame.get(), page.get(), live);
        frame.Fill(pane);
        guitest::Settle();
        return pane;
    }
    IDissectEngine* Engine() const { return file->GetDissectEngine(); }
    PacketListCtrl* List() const { return pane->GetList(); }
    wxString Cell(long row, int code) const {
        const std::vector<int>& codes = List()->GetColumnCodes();
        for (size_t i = 0; i + 1 < codes.size(); ++i) {
            if (codes[i] == code) {
                return List()->GetItemText(row, int(i + 1));
            }
        }
        return "<column not shown>";
    }
    void Command(wxWindow* target, int id) {
        wxCommandEvent event(wxEVT_MENU, id);
        event.SetEventObject(target);
        target->GetEventHandler()->ProcessEvent(event);
        guitest::Settle();
    }
    // Selects row r as a click would (the list's focused-row event decodes it).
    void Focus(long row) {
        List()->SelectOnly(row);
        guitest::PumpUntil([&] { return pane->GetCurrentRow() == row; });
    }
    // The top-level decode items: their nodes in order.
    std::vector<ProtocolTree*> Layers() const {
        std::vector<ProtocolTree*> layers;
        DetailTreeCtrl* tree = pane->GetTree();
        if (tree->GetCount() == 0) {
            return layers;
        }
        wxTreeItemIdValue cookie;
        for (wxTreeItemId item = tree->GetFirstChild(tree->GetRootItem(), cookie); item.IsOk();
             item = tree->GetNextChild(tree->GetRootItem(), cookie)) {
            layers.push_back(tree->GetNode(item));
        }
        return layers;
    }
    // The top-level item of the layer with that abbreviation ("IP", "TCP").
    wxTreeItemId Layer(const char* abbrev) const {
        DetailTreeCtrl* tree = pane->GetTree();
        wxTreeItemIdValue cookie;
        for (wxTreeItemId item = tree->GetFirstChild(tree->GetRootItem(), cookie); item.IsOk();
             item = tree->GetNextChild(tree->GetRootItem(), cookie)) {
            if (tree->GetNode(item)->GetAbbrev() == abbrev) {
                return item;
            }
        }
        return wxTreeItemId();
    }
    // The first item below item (depth first) whose node covers exactly these bytes.
    wxTreeItemId FindItem(const wxTreeItemId& item, uint32_t offset, uint32_t length) const {
        DetailTreeCtrl* tree = pane->GetTree();
        wxTreeItemIdValue cookie;
        for (wxTreeItemId child = tree->GetFirstChild(item, cookie); child.IsOk();
             child = tree->GetNextChild(item, cookie)) {
            ProtocolTree* node = tree->GetNode(child);
            if (node != nullptr && node->offset == offset && node->length == length) {
                return child;
            }
            const wxTreeItemId found = FindItem(child, offset, length);
            if (found.IsOk()) {
                return found;
            }
        }
        return wxTreeItemId();
    }

    guitest::TestFrame frame{wxSize(1100, 760), "packets"};
    ITraceFileObj* file = nullptr;
    std::unique_ptr<TracePageContext> page;
    PacketPanel* pane = nullptr;
};

TEST_F(PacketPane, OpensWithEveryPacketRowZeroDecodedAndProtocolColours) {
    Open("http.pcap");
    const std::vector<std::string> protocols = ReferenceColumn("http.pcap", "_ws.col.Protocol");
    ASSERT_EQ(List()->GetItemCount(), long(protocols.size()));
    EXPECT_EQ(pane->GetCountText()->GetValue(), "100");
    EXPECT_EQ(pane->GetFilterLabel()->GetLabel(), "Off");
    // Row 0 is selected, focused and decoded when the pane opens.
    EXPECT_EQ(pane->GetCurrentRow(), 0);
    EXPECT_EQ(List()->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED), 0);
    ASSERT_GE(Layers().size(), 2u);
    EXPECT_EQ(pane->GetHex()->GetBytesPerLine(), 16);

    // The painted rows came through the cache: the first rows read their texts.
    ASSERT_TRUE(guitest::PumpUntil([&] { return List()->GetCache().Contains(0); }));
    EXPECT_EQ(Cell(0, 0), "1");
    EXPECT_EQ(Cell(0, 10), "ARP");
    EXPECT_TRUE(Cell(0, 12).Contains("Who has 10.99.1.20")) << Cell(0, 12);
    EXPECT_EQ(Cell(2, 10), "TCP");
    EXPECT_EQ(Cell(5, 10), "HTTP");

    // Colours: the decode settings' colours by protocol while colouring is on.
    IDissectConfig* config = IModuleRoot::GetConfigManager()->GetDissectConfig();
    std::vector<ProtocolColor> colours;
    config->GetProtocolColors(colours);
    auto colourOf = [&](const std::string& protocol) {
        for (const ProtocolColor& c : colours) {
            if (c.protocol == protocol) {
                return c;
            }
        }
        return ProtocolColor();
    };
    ASSERT_TRUE(config->IsColorize());
    for (long row : {0L, 2L, 5L}) {
        const ProtocolColor expected = colourOf(Cell(row, 10).ToStdString());
        wxItemAttr* attr = List()->OnGetItemAttr(row);
        ASSERT_NE(attr, nullptr) << row;
        const uint32_t back = expected.backColor;
        EXPECT_EQ(attr->GetBackgroundColour(), wxColour((back >> 16) & 0xFF, (back >> 8) & 0xFF, back & 0xFF))
            << row;
    }
    guitest::SaveScreenshot(frame.get(), "packet_page_http");
    // The colour tool switches colouring off for every row at the next paint.
    Command(pane, ID_PKT_COLORIZE);
    EXPECT_FALSE(config->IsColorize());
    EXPECT_EQ(List()->OnGetItemAttr(0), nullptr);
    Command(pane, ID_PKT_COLORIZE);
    EXPECT_TRUE(config->IsColorize());
}

TEST_F(PacketPane, DecodeTreeKeepsExpansionFromPacketToPacket) {
    Open("http.pcap");
    Focus(5);  // GET /
    std::vector<ProtocolTree*> layers = Layers();
    ASSERT_GE(layers.size(), 5u);  // Frame, Ethernet, IP, TCP, HTTP
    DetailTreeCtrl* tree = pane->GetTree();
    const wxTreeItemId ipItem = Layer("IP");
    ASSERT_TRUE(ipItem.IsOk());
    ProtocolTree* ip = tree->GetNode(ipItem);
    ASSERT_EQ(ip->GetType(), FT_PROTOCOL);
    const int ipId = ip->id;
    const wxString name = wxString::FromUTF8(std::string(ip->GetName()));
    // A layer never expanded shows "abbrev:" padded to 23 and its summary.
    EXPECT_FALSE(tree->IsExpanded(ipItem));
    EXPECT_EQ(tree->GetItemText(ipItem), DetailTreeCtrl::ItemText(*ip, true));
    EXPECT_EQ(tree->GetItemText(ipItem).Find(':'), long(std::string(ip->GetAbbrev()).size()));
    tree->Expand(ipItem);
    guitest::Settle();
    EXPECT_EQ(tree->GetItemText(ipItem), name);
    EXPECT_TRUE(tree->IsRemembered(ipId));

    Focus(9);  // GET /style.css: its IP layer opens expanded and shows its name
    const wxTreeItemId nextIp = Layer("IP");
    EXPECT_TRUE(tree->IsExpanded(nextIp));
    EXPECT_EQ(tree->GetItemText(nextIp), name);
    // The TCP layer was never expanded: it shows its one-line summary.
    EXPECT_FALSE(tree->IsExpanded(Layer("TCP")));
    EXPECT_NE(tree->GetItemText(Layer("TCP")).Find(':'), wxNOT_FOUND);
    guitest::SaveScreenshot(frame.get(), "packet_page_tree_expanded");

    // Collapsing is remembered the same way.
    tree->Collapse(nextIp);
    EXPECT_FALSE(tree->IsRemembered(ipId));
    Focus(5);
    EXPECT_FALSE(tree->IsExpanded(Layer("IP")));
}

TEST_F(PacketPane, BytesAndTreeNodesSelectEachOther) {
    Open("http.pcap");
    Focus(5);
    DetailTreeCtrl* tree = pane->GetTree();
    PacketHexCtrl* hex = pane->GetHex();
    // The IPv4 source address field: 4 bytes at 26 of an Ethernet frame.
    const wxTreeItemId source = FindItem(Layer("IP"), 26, 4);
    ASSERT_TRUE(source.IsOk());
    tree->SelectItem(source);
    guitest::Settle();
    EXPECT_EQ(hex->GetSelectionText(), "0A 63 01 0A");

    // A click on a byte of the destination address selects its field.
    wxCommandEvent click(wxEVT_HEX_EDITOR_CLICKED, ID_PACKET_HEX);
    click.SetInt(31);
    click.SetEventObject(hex);
    hex->GetEventHandler()->ProcessEvent(click);
    guitest::Settle();
    ProtocolTree* selected = tree->GetNode(tree->GetSelection());
    ASSERT_NE(selected, nullptr);
    EXPECT_EQ(selected->offset, 30u);
    EXPECT_EQ(selected->length, 4u);
    EXPECT_EQ(hex->GetSelectionText(), "0A 63 01 14");

    // A byte beyond every node (past the frame) selects nothing.
    EXPECT_EQ(tree->SelectByOffset(100000), nullptr);
    // Copy Tree of the IP layer: its line, then each field one tab deeper.
    tree->SelectItem(Layer("IP"));
    const wxString branch = tree->GetCopyTreeText();
    EXPECT_TRUE(branch.StartsWith(tree->GetItemText(Layer("IP")) + "\r\n\t")) << branch;
    EXPECT_FALSE(branch.EndsWith("\r\n"));
    EXPECT_EQ(tree->GetCopyText(), tree->GetItemText(Layer("IP")));
}

TEST_F(PacketPane, HexRowsAndEncodingFromTheMenu) {
    Open("http.pcap");
    Focus(5);
    PacketHexCtrl* hex = pane->GetHex();
    wxMenu* menu = hex->GetContextMenu();
    for (int count : {32, 8, 10, 16}) {
        Command(hex, PacketHexCtrl::kBytesPerRowBase + count);
        EXPECT_EQ(hex->GetBytesPerLine(), count);
        for (int other : {0, 8, 10, 16, 32}) {
            EXPECT_EQ(menu->IsChecked(PacketHexCtrl::kBytesPerRowBase + other), other == count) << count;
        }
    }
    Command(hex, PacketHexCtrl::kBytesPerRowBase);  // Auto: as many as the width holds
    EXPECT_EQ(hex->GetBytesPerLineSetting() <= 0, true);
    EXPECT_TRUE(menu->IsChecked(PacketHexCtrl::kBytesPerRowBase));
    EXPECT_GE(hex->GetBytesPerLine(), 4);
    Command(hex, ID_HEX_EBCDIC);
    EXPECT_TRUE(hex->IsEbcdic());
    EXPECT_TRUE(menu->IsChecked(ID_HEX_EBCDIC));
    EXPECT_FALSE(menu->IsChecked(ID_HEX_ASCII));
    guitest::SaveScreenshot(frame.get(), "packet_page_hex_ebcdic_auto");
    Command(hex, ID_HEX_ASCII);
    EXPECT_FALSE(hex->IsEbcdic());
    EXPECT_FALSE(menu->IsChecked(ID_HEX_EBCDIC));
    Command(hex, ID_HEX_HEADER);  // header off
    EXPECT_FALSE(hex->IsHeaderShown());
    EXPECT_FALSE(menu->IsChecked(ID_HEX_HEADER));
}

TEST_F(PacketPane, FilterShowsItsPacketsAndRemovingShowsAll) {
    Open("http.pcap");
    const std::vector<std::string> src = ReferenceColumn("http.pcap", "tcp.srcport");
    const std::vector<std::string> dst = ReferenceColumn("http.pcap", "tcp.dstport");
    std::vector<long> expected;
    for (size_t i = 0; i < src.size(); ++i) {
        if (src[i] == "80" || dst[i] == "80") {
            expected.push_back(long(i));
        }
    }
    ASSERT_FALSE(expected.empty());
    FilterData filter;
    MakeWebFilter(filter);
    Focus(3);
    pane->ApplyFilter(&filter);
    guitest::Settle();
    EXPECT_EQ(pane->GetFilterLabel()->GetLabel(), "web");
    EXPECT_EQ(pane->GetCountText()->GetValue(), wxString::Format("%zu/100", expected.size()));
    EXPECT_EQ(List()->GetItemCount(), long(expected.size()));
    // The history of the old set is gone; row 0 of the new set is shown.
    EXPECT_TRUE(pane->GetBackHistory().empty());
    EXPECT_EQ(pane->GetCurrentRow(), 0);
    ASSERT_TRUE(guitest::PumpUntil([&] { return List()->GetCache().Contains(0); }));
    EXPECT_EQ(Cell(0, 0), wxString::Format("%ld", expected[0] + 1));
    guitest::SaveScreenshot(frame.get(), "packet_page_filtered");
    // The caption is laid out again for a longer text: it used to keep the width
    // of "Off" and show "Flo" of a jump's caption.
    pane->SetFilterLabel("Flow - 8 GET Requests; 192.168.1.30:1069 - 10.0.0.1:80");
    guitest::Settle();
    const wxSize caption = pane->GetFilterLabel()->GetSize();
    EXPECT_GE(caption.x, pane->GetFilterLabel()->GetBestSize().x);
    EXPECT_TRUE(guitest::LayoutFaults(pane->GetFilterLabel()->GetParent()).empty());

    // Go to a hidden packet: the box names it; a shown one is selected.
    const wxString box = AnswerMessageBox([&] { pane->GoToPacket(0); });  // ARP: hidden
    EXPECT_EQ(box, "The Packet number is out range or the packet is currently hidden.");
    pane->GoToPacket(int32_t(expected[3]));
    guitest::Settle();
    EXPECT_EQ(pane->GetCurrentRow(), 3);

    Command(pane, ID_PKT_REMOVE_FILTER);
    EXPECT_EQ(pane->GetFilterLabel()->GetLabel(), "Off");
    EXPECT_EQ(pane->GetCountText()->GetValue(), "100");
    EXPECT_EQ(List()->GetItemCount(), 100);
    EXPECT_FALSE(Engine()->IsFiltered());
}

// Where the list draws its rows (list client coordinates): below its header.
wxRect RowsArea(PacketListCtrl* list) {
    wxRect area(list->GetClientSize());
    for (wxWindow* child : list->GetChildren()) {
        if (child->GetPosition().y > 0) {
            area = child->GetRect();
        }
    }
    return area;
}

// Pixels of the list as drawn on screen, within rect (list client coordinates),
// darker than the rows' background: text or rules, none where nothing is drawn.
long InkIn(PacketListCtrl* list, const wxRect& rect, const wxString& shot) {
    wxImage image(guitest::SaveScreenshot(list, shot), wxBITMAP_TYPE_PNG);
    const wxRect box = rect.Intersect(wxRect(image.GetSize()));
    long ink = 0;
    for (int y = box.y; y < box.GetBottom(); ++y) {
        for (int x = box.x; x < box.GetRight(); ++x) {
            ink += image.GetRed(x, y) + image.GetGreen(x, y) + image.GetBlue(x, y) < 3 * 128 ? 1 : 0;
        }
    }
    return ink;
}

TEST_F(PacketPane, AFilterAppliedScrolledDownShowsItsRows) {
    // A list scrolled far down, then filtered to fewer rows than it was scrolled
    // past, used to stay at the old position: no row drawn, clicks selecting none.
    struct Case {
        const char* capture;
        const char* port;
    };
    const Case cases[] = {{"mixed.pcap", "80"}, {"http.enc", "53472"}, {"mixed.pcap", "53"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.capture) + " port " + c.port);
        Open(c.capture);
        const std::vector<std::string> columns[] = {
            ReferenceColumn(c.capture, "tcp.srcport"), ReferenceColumn(c.capture, "tcp.dstport"),
            ReferenceColumn(c.capture, "udp.srcport"), ReferenceColumn(c.capture, "udp.dstport")};
        std::vector<long> kept;
        for (size_t i = 0; i < columns[0].size(); ++i) {
            if (std::any_of(std::begin(columns), std::end(columns), [&](auto& column) { return column[i] == c.port; })) {
                kept.push_back(long(i));
            }
        }
        const long total = List()->GetItemCount();
        pane->GoToPacket(int32_t(total - 1));
        ASSERT_TRUE(guitest::PumpUntil([&] { return pane->GetCurrentRow() == total - 1; }));
        guitest::Settle();
        ASSERT_GT(List()->GetTopItem(), long(kept.size()) - 1) << "the list must be scrolled past the rows kept";

        FilterData filter;
        filter.SetName(L"mine");
        auto* ports = new RuleDataPort;
        ports->SetDirection(PAIR_EITHER);
        ports->SetPorts1(PORT_LIST, c.port);
        ports->SetPorts2(PORT_ANY, "");
        filter.AddRuleData(ports);
        pane->ApplyFilter(&filter);
        guitest::Settle();
        ASSERT_EQ(List()->GetItemCount(), long(kept.size()));
        EXPECT_EQ(List()->GetTopItem(), 0);
        // Rows 0 and 1 are drawn at the top of the rows window, with their texts.
        wxRect first;
        ASSERT_TRUE(List()->GetItemRect(0, first));
        const wxRect rows = RowsArea(List());
        EXPECT_NEAR(first.y, rows.y, 2);
        // The rows' texts come with the list's next paint: slow under valgrind.
        const wxString firstNumber = wxString::Format("%ld", kept[0] + 1);
        guitest::PumpUntil([&] { return Cell(0, 0) == firstNumber; });
        EXPECT_EQ(Cell(0, 0), firstNumber);
        const wxRect topTwo(rows.x, rows.y, rows.width, 2 * first.height);
        EXPECT_GT(InkIn(List(), topTwo, wxString("packet_list_filtered_after_goto_") + c.capture + "_" + c.port), 20);
        // A click on the second row from the top selects row 1.
        guitest::Click(List(), wxPoint(rows.x + rows.width / 4, rows.y + first.height * 3 / 2));
        EXPECT_TRUE(guitest::PumpUntil([&] { return pane->GetCurrentRow() == 1; }));

        frame->DestroyChildren();
        guitest::Settle();
        page.reset();
        IModuleRoot::GetTraceFileObjManager()->CloseTraceFileObj(guitest::TestHome() + c.capture);
    }
}

TEST_F(PacketPane, AFilterMadeInTheEditorIsPickedAndApplied) {
    Open("http.pcap");
    const std::vector<std::string> src = ReferenceColumn("http.pcap", "tcp.srcport");
    const std::vector<std::string> dst = ReferenceColumn("http.pcap", "tcp.dstport");
    size_t expected = 0;
    for (size_t i = 0; i < src.size(); ++i) {
        expected += src[i] == "80" || dst[i] == "80" ? 1 : 0;
    }
    ASSERT_GT(expected, 0u);
    ASSERT_LT(expected, src.size());
    FilterData made;
    made.SetName(L"web");
    auto* ports = new RuleDataPort;
    ports->SetDirection(PAIR_EITHER);
    ports->SetPorts1(PORT_LIST, "80");
    ports->SetPorts2(PORT_ANY, "");
    made.AddRuleData(ports);
    // The editor stores the filter; the picker then offers it as its only row.
    guitest::ModalAnswer answer([&](wxDialog& shown) {
        if (shown.GetTitle() == "Add Filter") {
            guitest::PressButton(&shown, wxID_OK);
        } else if (shown.GetTitle() == "Select Filter") {
            auto* rows = guitest::FindChild<ListCtrlEx>(&shown);
            ASSERT_NE(rows, nullptr);
            ASSERT_EQ(rows->GetItemCount(), 1);
            rows->SelectOnly(0);
            guitest::PressButton(&shown, wxID_OK);
        }
    });
    DialogSeam::AddFilter(pane, &made, "Add Filter");
    ASSERT_NE(IModuleRoot::GetConfigManager()->GetFilterConfig()->GetFilter(L"web"), nullptr);
    Command(pane, ID_PKT_APPLY_FILTER);
    guitest::Settle();
    EXPECT_EQ(pane->GetFilterLabel()->GetLabel(), "web");
    EXPECT_EQ(List()->GetItemCount(), long(expected));
}

TEST_F(PacketPane, FilterWithoutAThreadChangesNothing) {
    Open("http.pcap");
    FilterData filter;
    filter.SetName(L"never");
    wxString told;
    {
        guitest::NoNewThreads failing;
        ASSERT_TRUE(failing.InForce());
        told = AnswerMessageBox([&] { pane->ApplyFilter(&filter); });
    }
    EXPECT_TRUE(told.StartsWith("The filter cannot be applied.")) << told;
    EXPECT_TRUE(told.Contains("No thread could be started")) << told;
    EXPECT_EQ(pane->GetFilterLabel()->GetLabel(), "Off");
    EXPECT_EQ(List()->GetItemCount(), 100);
    EXPECT_FALSE(Engine()->IsFiltered());
    EXPECT_FALSE(List()->IsFetchingHeld());
}

TEST_F(PacketPane, JobsWithoutAThreadAndUnreadablePacketsAreTold) {
    Open("http.pcap");
    frame->CreateStatusBar();
    // Find without a thread: told, the selection stays.
    Focus(4);
    pane->GetFindOptions().pattern = "GET";
    wxString told;
    {
        guitest::NoNewThreads failing;
        ASSERT_TRUE(failing.InForce());
        told = AnswerMessageBox([&] { pane->DoFind(); });
    }
    EXPECT_TRUE(told.StartsWith("The packet cannot be searched for.")) << told;
    EXPECT_EQ(pane->GetCurrentRow(), 4);
    EXPECT_FALSE(List()->IsFetchingHeld());

    // A packet whose bytes cannot be read (the file cut after loading): its tree
    // shows, the hex view holds nothing of the packet before, the status bar says why.
    EXPECT_GT(pane->GetHex()->GetDataSize(), 0);
    std::filesystem::resize_file(guitest::TestHome() + "http.pcap", 100);
    Focus(90);
    EXPECT_EQ(pane->GetHex()->GetDataSize(), 0);
    EXPECT_EQ(frame->GetStatusBar()->GetStatusText(0), "The bytes of packet 91 cannot be read.");
    // Make filter on a packet whose information cannot be read: told.
    told = AnswerMessageBox([&] { Command(pane, ID_PKT_MAKE_FILTER); });
    EXPECT_TRUE(told.StartsWith("No filter can be made from packet 91")) << told;
}

TEST_F(PacketPane, CopyOfRowsOutsideTheCacheFetchesThem) {
    Open("http.pcap");
    ASSERT_EQ(List()->GetColumnCodes().front(), 0) << "the first column is \"No.\"";
    std::vector<long> all(100);
    for (long row = 0; row < 100; ++row) {
        all[size_t(row)] = row;
        List()->SetItemState(row, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
    }
    ASSERT_LT(List()->GetCache().GetRowCount(), 100) << "the cache holds every row: nothing to fetch";
    // On the GUI thread and on a worker alike: one full line per row.
    for (size_t workerFrom : {PacketListCtrl::kCopyOnWorkerFrom, size_t(1)}) {
        SCOPED_TRACE(workerFrom);
        const wxString text = List()->FetchCopyText(all, workerFrom);
        const wxArrayString lines = wxSplit(text, '\n', 0);
        ASSERT_EQ(lines.size(), 100u);
        for (long row = 0; row < 100; ++row) {
            EXPECT_TRUE(lines[size_t(row)].StartsWith(wxString::Format("%ld\t", row + 1))) << lines[size_t(row)];
            EXPECT_EQ(lines[size_t(row)].Freq('\t'), int(List()->GetColumnCodes().size()) - 2);
            EXPECT_FALSE(lines[size_t(row)].EndsWith("\t"));
        }
        // A cached row reads as the list shows it.
        const long shown = List()->GetCache().GetFirstRow();
        EXPECT_EQ(lines[size_t(shown)], List()->GetRowCopyText(shown));
        EXPECT_FALSE(List()->IsFetchingHeld());
    }
    // Without a thread for the worker: told, nothing copied.
    wxString text = "not asked";
    wxString told;
    {
        guitest::NoNewThreads failing;
        ASSERT_TRUE(failing.InForce());
        told = AnswerMessageBox([&] { text = List()->FetchCopyText(all, 1); });
    }
    EXPECT_TRUE(told.StartsWith("The rows cannot be copied.")) << told;
    EXPECT_TRUE(text.empty());
}

// A capture of count UDP datagrams between two documentation addresses, 1 ms apart.
void WriteUdpCapture(const std::string& path, uint32_t count) {
    std::ofstream out(path, std::ios::binary);
    const uint32_t header[6] = {0xa1b2c3d4, 0x00040002, 0, 0, 65535, 1};
    out.write(reinterpret_cast<const char*>(header), sizeof header);
    unsigned char frame[60] = {0x02, 0, 0, 0, 0, 1, 0x02, 0, 0, 0, 0, 2, 0x08, 0x00,
                               // IPv4, 46 bytes, UDP, 192.0.2.1 -> 192.0.2.2 (no checksum)
                               0x45, 0, 0, 46, 0, 0, 0, 0, 64, 17, 0, 0, 192, 0, 2, 1, 192, 0, 2, 2,
                               // UDP 40000 -> 9, 26 bytes
                               0x9c, 0x40, 0, 9, 0, 26, 0, 0};
    std::vector<char> records;
    for (uint32_t i = 0; i < count; ++i) {
        const uint32_t record[4] = {1700000000 + i / 1000, (i % 1000) * 1000, sizeof frame, sizeof frame};
        records.insert(records.end(), reinterpret_cast<const char*>(record),
                       reinterpret_cast<const char*>(record) + sizeof record);
        records.insert(records.end(), frame, frame + sizeof frame);
    }
    out.write(records.data(), std::streamsize(records.size()));
}

// Ctrl+C on 400,001 selected rows left the window deaf for seconds: the rows were
// fetched on a worker, but their text was built on the window's thread, under a box
// without Cancel. The text is built on the worker now: the window's thread handles
// its events while the copy's dialog is up (a timer of that thread ticks then, which
// it cannot while it builds the text itself), and Cancel leaves the clipboard as it
// was.
TEST_F(PacketPane, LargeCopyKeepsTheWindowAnsweringAndCancels) {
    constexpr uint32_t kRows = 300000;
    WriteUdpCapture(guitest::TestHome() + "many.pcap", kRows);
    OpenPath(guitest::TestHome() + "many.pcap");
    ASSERT_EQ(List()->GetItemCount(), long(kRows));
    List()->SetItemState(-1, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
    ASSERT_EQ(List()->GetSelectedItemCount(), int(kRows));

    // A timer of the window's thread, as short as the toolkit's: a tick while the
    // copy's dialog shows is the window answering while the copy runs. How many come
    // depends on the machine's speed only.
    int ticksWhileBuilt = 0;
    bool cancel = false;
    bool cancelled = false;
    wxTimer timer;
    timer.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
        wxWindow* button = nullptr;
        for (wxWindow* top : wxTopLevelWindows) {
            if (dynamic_cast<ProgressPanel*>(top) != nullptr && !top->IsBeingDeleted()) {
                button = top->FindWindow(wxID_CANCEL);
            }
        }
        ticksWhileBuilt += button != nullptr;
        if (cancel && !cancelled && button != nullptr) {
            cancelled = true;
            wxCommandEvent click(wxEVT_BUTTON, wxID_CANCEL);
            click.SetEventObject(button);
            button->GetEventHandler()->ProcessEvent(click);
        }
    });
    const auto listHasFocus = [&] {
        wxWindow* focus = wxWindow::FindFocus();
        return focus != nullptr && (focus == List() || focus->GetParent() == List());
    };
    for (const bool pressCancel : {false, true}) {
        SCOPED_TRACE(pressCancel ? "Cancel pressed" : "copied whole");
        cancel = pressCancel;
        ticksWhileBuilt = 0;
        guitest::SetClipboardText("unchanged");
        List()->SetFocus();
        ASSERT_TRUE(guitest::PumpUntil(listHasFocus)) << "the list cannot take the focus";
        timer.Start(1);
        Command(List(), ID_LIST_COPY);
        timer.Stop();
        // The focus used to stay with the closed progress box: Ctrl+C and the arrow
        // keys did nothing until the list was clicked.
        EXPECT_TRUE(guitest::PumpUntil(listHasFocus)) << "the list lost the keyboard focus";
        const wxString text = guitest::ClipboardText();
        if (pressCancel) {
            EXPECT_TRUE(cancelled) << "no dialog with Cancel";
            EXPECT_EQ(text, "unchanged");
        } else {
            EXPECT_GE(ticksWhileBuilt, 1) << "the window did not answer while the copy ran";
            EXPECT_EQ(size_t(text.Freq('\n')) + 1, size_t(kRows));
            EXPECT_TRUE(text.StartsWith("1\t")) << text.Left(80);
        }
    }
}

TEST_F(PacketPane, EveryDialogOfThePaneShowsItsControlsWholeAtEveryOpen) {
    Open("http.pcap");
    for (int open = 1; open <= 2; ++open) {
        const std::string suffix = "_open" + std::to_string(open);
        // The modeless find dialog: Find Next is the default button, so Enter in
        // the text field finds.
        pane->ShowFindDialog();
        PacketFindDlg* find = pane->GetFindDialog();
        ASSERT_NE(find, nullptr);
        guitest::ExpectDialogWhole(guitest::LookAtDialog(*find, "packet_find" + suffix));
        EXPECT_EQ(find->GetDefaultItem(), find->FindWindow(wxID_OK));
        guitest::PressButton(find, wxID_CANCEL);
        guitest::PumpUntil([&] { return pane->GetFindDialog() == nullptr; });
        // Go To's number dialog.
        guitest::ModalAnswer answer([&](wxDialog& dialog) {
            guitest::ExpectDialogWhole(guitest::LookAtDialog(dialog, "packet_goto" + suffix));
            dialog.EndModal(wxID_CANCEL);
        });
        Command(pane, ID_PKT_GOTO);
        EXPECT_EQ(answer.Count(), 1);
    }
}

// Go To asks with the kit's number question (the toolkit's own answered Esc by no
// rule of the program's): Esc changes nothing, a number selects its packet.
TEST_F(PacketPane, GoToAsksWithTheKitsNumberQuestion) {
    Open("http.pcap");
    List()->SelectOnly(0);
    guitest::Settle();
    int asked = 0;
    guitest::ModalAnswer answer([&](wxDialog& dialog) {
        ++asked;
        ASSERT_NE(dynamic_cast<NumberQuestion*>(&dialog), nullptr) << "not the kit's number question";
        if (asked == 1) {
            wxKeyEvent escape(wxEVT_CHAR_HOOK);
            escape.m_keyCode = WXK_ESCAPE;
            escape.SetEventObject(&dialog);
            dialog.GetEventHandler()->ProcessEvent(escape);
            return;
        }
        auto* number = guitest::FindChild<wxSpinCtrl>(&dialog);
        ASSERT_NE(number, nullptr);
        EXPECT_EQ(number->GetMin(), 1);
        EXPECT_EQ(number->GetMax(), List()->GetItemCount());
        number->SetValue(3);
        guitest::PressButton(&dialog, wxID_OK);
    });
    Command(pane, ID_PKT_GOTO);
    guitest::Settle();
    EXPECT_EQ(List()->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED), 0)
        << "Esc changed the selection";
    Command(pane, ID_PKT_GOTO);
    guitest::Settle();
    EXPECT_EQ(asked, 2);
    EXPECT_EQ(List()->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED), 2);
}

TEST_F(PacketPane, NumberAndTimeColumnsHoldTheirTextsWhole) {
    Open("http.pcap");
    // What a cell needs: its text and the list's cell margins.
    const auto fits = [&](int code, const wxString& text) {
        const int column = List()->ColumnOfCode(code);
        return column > 0 && List()->GetColumnWidth(column) >= List()->GetTextExtent(text).x + 12;
    };
    for (int code : {PacketColumn::kRelTimeCode, PacketColumn::kDeltaTimeCode, PacketColumn::kAbsTimeCode}) {
        for (long row = 0; row < 10; ++row) {
            const wxString text = Cell(row, code);
            ASSERT_FALSE(text.empty()) << code;
            EXPECT_TRUE(fits(code, text)) << code << " \"" << text << "\"";
        }
    }
    // No wider than the trace's own times need: the room is the summary's.
    const int relColumn = List()->ColumnOfCode(PacketColumn::kRelTimeCode);
    EXPECT_LT(List()->GetColumnWidth(relColumn), List()->GetTextExtent("00000.000000000").x)
        << "room kept for a day-long trace's times";
    EXPECT_TRUE(fits(PacketColumn::kNumberCode, "100"));
    // Two million packets: "2000000" whole, not "195...".
    List()->FitNumberColumn(2000000);
    EXPECT_TRUE(fits(PacketColumn::kNumberCode, "2000000"));
    const int wide = List()->GetColumnWidth(List()->ColumnOfCode(PacketColumn::kNumberCode));
    List()->FitNumberColumn(10);
    EXPECT_EQ(List()->GetColumnWidth(List()->ColumnOfCode(PacketColumn::kNumberCode)), wide) << "never narrowed";
}

TEST_F(PacketPane, FindByStringHexAndEbcdicWithF3AndTheNotFoundBox) {
    Open("http.pcap");
    const std::vector<std::string> info = ReferenceColumn("http.pcap", "_ws.col.Info");
    std::vector<long> getRows;
    for (size_t i = 0; i < info.size(); ++i) {
        if (info[i].rfind("GET ", 0) == 0) {
            getRows.push_back(long(i));
        }
    }
    ASSERT_GE(getRows.size(), 2u);
    pane->ShowFindDialog();
    PacketFindDlg* dialog = pane->GetFindDialog();
    ASSERT_NE(dialog, nullptr);
    guitest::Settle();
    dialog->GetTextField()->ChangeValue("GET /");
    ASSERT_TRUE(guitest::PressButton(dialog, wxID_OK));
    guitest::Settle();
    EXPECT_EQ(pane->GetCurrentRow(), getRows[0]);
    guitest::SaveScreenshot(dialog, "packet_find_dialog");
    // F3 goes on after the found row; with the dialog closed as well.
    Command(pane, ID_PKT_FIND_NEXT);
    EXPECT_EQ(pane->GetCurrentRow(), getRows[1]);
    ASSERT_TRUE(guitest::PressButton(dialog, wxID_CANCEL));
    guitest::Settle();
    EXPECT_EQ(pane->GetFindDialog(), nullptr);
    Command(pane, ID_PKT_FIND_NEXT);
    EXPECT_EQ(pane->GetCurrentRow(), getRows[2 < getRows.size() ? 2 : 1]);

    // Hex: "47 45 54 20 2f" ("GET /") in the packet bytes, whatever scope was chosen.
    PacketFindOptions& options = pane->GetFindOptions();
    options = PacketFindOptions();
    options.kind = PacketFindOptions::KIND_HEX;
    options.pattern = "47 45 54 20 2f";
    options.scope = PacketFindOptions::SCOPE_BYTES;
    Focus(0);
    Command(pane, ID_PKT_FIND_NEXT);
    EXPECT_EQ(pane->GetCurrentRow(), getRows[0]);

    // EBCDIC: the EBCDIC bytes of "GET" are in no packet: the not-found box.
    options = PacketFindOptions();
    options.pattern = "GET";
    options.encoding = PacketFindOptions::ENCODING_EBCDIC;
    options.scope = PacketFindOptions::SCOPE_BYTES;
    Focus(0);
    wxString box = AnswerMessageBox([&] { Command(pane, ID_PKT_FIND_NEXT); });
    EXPECT_EQ(box, "\"GET\"  not found in packet bytes!");
    EXPECT_EQ(pane->GetCurrentRow(), 0) << "the selection does not move";

    // From the last row nothing is searched: not found.
    options = PacketFindOptions();
    options.pattern = "HTTP";
    Focus(99);
    box = AnswerMessageBox([&] { Command(pane, ID_PKT_FIND_NEXT); });
    EXPECT_EQ(box, "\"HTTP\"  not found in packet summary!");
}

// Find left its dialog over the row it had just found: the dialog moves up or
// down off the row, and stays where it is when it covers none.
TEST_F(PacketPane, FindMovesItsDialogOffTheRowItFound) {
    frame->SetSize(wxSize(1000, 700));
    Open("http.pcap");
    pane->ShowFindDialog();
    PacketFindDlg* dialog = pane->GetFindDialog();
    ASSERT_NE(dialog, nullptr);
    guitest::WaitUntilPlaced(dialog);
    pane->GetFindOptions().pattern = "GET";
    const auto rowOnScreen = [&](long row) {
        wxRect rect;
        EXPECT_TRUE(List()->GetItemRect(row, rect));
        rect.SetPosition(List()->ClientToScreen(rect.GetPosition()));
        return rect;
    };
    Focus(0);
    pane->DoFind();
    const long found = pane->GetCurrentRow();
    ASSERT_GT(found, 0);
    // The dialog over the found row, then the same search again.
    const wxRect row = rowOnScreen(found);
    dialog->Move(dialog->GetScreenPosition().x, row.y - dialog->GetSize().y / 2);
    guitest::WaitUntilPlaced(dialog);
    ASSERT_TRUE(dialog->GetScreenRect().Intersects(rowOnScreen(found))) << "the test could not cover the row";
    Focus(found - 1);
    pane->DoFind();
    ASSERT_EQ(pane->GetCurrentRow(), found);
    guitest::WaitUntilPlaced(dialog);
    EXPECT_FALSE(dialog->GetScreenRect().Intersects(rowOnScreen(found))) << "the dialog covers the found row";
    guitest::SaveScreen("packet_find_off_the_row");
    // Clear of the row: it stays.
    const wxPoint clear = dialog->GetScreenPosition();
    Focus(found - 1);
    pane->DoFind();
    guitest::Settle();
    EXPECT_EQ(dialog->GetScreenPosition(), clear);
    guitest::PressButton(dialog, wxID_CANCEL);
}

TEST_F(PacketPane, FindDialogRefusesMalformedHexAndDisablesStringOptions) {
    Open("http.pcap");
    pane->ShowFindDialog();
    PacketFindDlg* dialog = pane->GetFindDialog();
    wxWindow* hexButton = dialog->FindWindow(PacketFindDlg::ID_HEX);
    ASSERT_NE(hexButton, nullptr);
    wxCommandEvent choose(wxEVT_RADIOBUTTON, PacketFindDlg::ID_HEX);
    choose.SetEventObject(hexButton);
    dialog->GetEventHandler()->ProcessEvent(choose);
    EXPECT_TRUE(dialog->IsHexMode());
    EXPECT_FALSE(dialog->FindWindow(PacketFindDlg::ID_SCOPE)->IsEnabled());
    EXPECT_FALSE(dialog->FindWindow(PacketFindDlg::ID_ENCODING)->IsEnabled());
    EXPECT_FALSE(dialog->FindWindow(PacketFindDlg::ID_CASE)->IsEnabled());
    dialog->GetTextField()->ChangeValue("0a1b");
    const wxString box = AnswerMessageBox([&] { guitest::PressButton(dialog, wxID_OK); });
    EXPECT_EQ(box, "Text format invalid!");
    EXPECT_TRUE(pane->GetFindOptions().pattern.empty()) << "the options are not changed";
    // A valid hex text searches the packet bytes, case-sensitive.
    pane->GetFindOptions().scope = PacketFindOptions::SCOPE_DETAIL;
    pane->GetFindOptions().caseSensitive = false;
    dialog->GetTextField()->ChangeValue("0a 1B ff");
    // 0a 1b ff is in no packet of the capture: the not-found box.
    EXPECT_EQ(AnswerMessageBox([&] { guitest::PressButton(dialog, wxID_OK); }),
              "\"0a 1B ff\"  not found in packet bytes!");
    EXPECT_EQ(pane->GetFindOptions().kind, PacketFindOptions::KIND_HEX);
    EXPECT_EQ(pane->GetFindOptions().pattern, "0a 1B ff");
    EXPECT_EQ(pane->GetFindOptions().scope, PacketFindOptions::SCOPE_BYTES);
    EXPECT_TRUE(pane->GetFindOptions().caseSensitive);
}

TEST_F(PacketPane, SaveSelectedIsReadBackByOurReader) {
    Open("http.pcap");
    List()->SelectOnly(2);
    List()->SelectItem(5);
    List()->SelectItem(9);
    guitest::Settle();
    const std::string saved = guitest::TestHome() + "selected.pcap";
    pane->SaveSelected(saved, 0);
    ITraceFileObj* back = IModuleRoot::GetTraceFileObjManager()->GetTraceFileObj(saved);
    ASSERT_EQ(back->Load(saved, nullptr, nullptr), 1u);
    IDissectEngine* read = back->GetDissectEngine();
    ASSERT_EQ(read->GetPacketCount(), 3u);
    const long rows[] = {2, 5, 9};
    for (uint32_t i = 0; i < 3; ++i) {
        FrameData original{};
        FrameData copy{};
        ASSERT_EQ(Engine()->GetPacket(uint32_t(rows[i]), &original), RESULT_OK);
        const std::string a(reinterpret_cast<const char*>(original.data), original.capturedLength);
        ASSERT_EQ(read->GetPacket(i, &copy), RESULT_OK);
        const std::string b(reinterpret_cast<const char*>(copy.data), copy.capturedLength);
        EXPECT_EQ(a, b) << i;
        EXPECT_EQ(original.timestamp, copy.timestamp) << i;
    }
}

// A save that writes nothing says why, not only that it failed.
TEST_F(PacketPane, SaveSelectedSaysWhyItFailed) {
    Open("http.pcap");
    List()->SelectOnly(2);
    guitest::Settle();
    const std::string folder = guitest::TestHome() + "folder.pcap";
    std::filesystem::create_directories(folder);
    wxString message;
    wxTEST_DIALOG(pane->SaveSelected(folder, 0), guitest::MessageAnswer(&message));
    EXPECT_TRUE(message.StartsWith("Save to file failed!")) << message;
    EXPECT_TRUE(message.Contains("Writing the file failed: ")) << message;
    EXPECT_TRUE(std::filesystem::is_directory(folder));
}

TEST_F(PacketPane, SaveSelectedRefusesAnOpenTraceFileAndWritesOnAWorker) {
    Open("http.pcap");
    List()->SelectOnly(2);
    guitest::Settle();
    // The page's own file, under another spelling: refused, untouched.
    const std::string own = guitest::TestHome() + "http.pcap";
    const auto size = std::filesystem::file_size(own);
    wxString message;
    wxTEST_DIALOG(EXPECT_FALSE(pane->SaveSelected(guitest::TestHome() + "./http.pcap", 0)),
                  guitest::MessageAnswer(&message));
    EXPECT_TRUE(message.Contains("is open")) << message;
    EXPECT_EQ(std::filesystem::file_size(own), size);
    // The writing is a job: without a thread for it nothing is written, and the user is told.
    const std::string target = guitest::TestHome() + "selected.pcap";
    {
        guitest::NoNewThreads failing;
        ASSERT_TRUE(failing.InForce());
        wxTEST_DIALOG(EXPECT_FALSE(pane->SaveSelected(target, 0)), guitest::MessageAnswer(&message));
    }
    EXPECT_TRUE(message.StartsWith("Save to file failed!")) << message;
    EXPECT_FALSE(std::filesystem::exists(target));
    EXPECT_TRUE(pane->SaveSelected(target, 0));
    EXPECT_TRUE(std::filesystem::exists(target));
    EXPECT_FALSE(List()->IsFetchingHeld());
}

TEST_F(PacketPane, HistoryAndViewToggles) {
    Open("http.pcap");
    for (long row = 1; row <= 103; ++row) {
        Focus(row % 100);
    }
    // 101 rows at most: the oldest went.
    ASSERT_EQ(pane->GetBackHistory().size(), PacketPanel::kHistoryLimit + 1);
    EXPECT_EQ(pane->GetBackHistory().back(), 2);
    Command(pane, ID_PKT_GO_BACK);
    EXPECT_EQ(pane->GetCurrentRow(), 2);
    EXPECT_EQ(pane->GetForwardHistory().size(), 1u);
    Command(pane, ID_PKT_GO_FORWARD);
    EXPECT_EQ(pane->GetCurrentRow(), 3);

    wxAuiToolBar* tools = pane->GetToolBar();
    auto toggle = [&](int id) {
        tools->ToggleTool(id, !tools->GetToolToggled(id));
        Command(pane, id);
    };
    toggle(ID_PKT_SHOW_DETAIL);
    toggle(ID_PKT_SHOW_HEX);
    EXPECT_FALSE(pane->GetOuterSplitter()->IsSplit());
    EXPECT_FALSE(pane->GetInnerSplitter()->IsShown());
    Command(pane, ID_PKT_ORIENTATION);  // only... nothing shown: nothing moves
    toggle(ID_PKT_SHOW_HEX);
    EXPECT_TRUE(pane->GetOuterSplitter()->IsSplit());
    EXPECT_FALSE(pane->GetInnerSplitter()->IsSplit());
    EXPECT_EQ(pane->GetInnerSplitter()->GetWindow1(), pane->GetHex());
    EXPECT_TRUE(pane->GetHex()->IsShown());
    EXPECT_FALSE(pane->GetTree()->IsShown());
    toggle(ID_PKT_SHOW_DETAIL);
    EXPECT_TRUE(pane->GetInnerSplitter()->IsSplit());
    EXPECT_EQ(pane->GetInnerSplitter()->GetSplitMode(), wxSPLIT_VERTICAL) << "side by side after the flip";
    guitest::Settle();
    guitest::SaveScreenshot(frame.get(), "packet_page_side_by_side");
}

// At the size a maximised main window leaves the pane on a 1280x800 screen (its
// width less the page's navigation bar): the decode tree shows a layer's fields
// (not six lines), the list keeps a typical summary's room and scrolls sideways to
// the columns past its edge (it used to squeeze the summary to 170 pixels, "Who has
// 10.99.100.21?..."), each time column is as wide as its widest text and no wider
// (nine decimals used to take room for nothing), and the count box holds a
// filtered count of a trace of millions whole.
TEST_F(PacketPane, PanesAndCountFitASmallScreen) {
    frame->SetSize(wxSize(1230, 650));
    Open("http.pcap");
    guitest::PumpUntil([&] { return pane->GetTree()->GetClientSize().y > 0; });
    guitest::Settle();
    guitest::SaveScreenshot(frame.get(), "packet_pane_small_screen");
    const int line = pane->GetTree()->GetCharHeight() + 4;
    EXPECT_GE(pane->GetTree()->GetClientSize().y, 8 * line) << "the decode tree shows fewer than eight lines";
    EXPECT_GE(List()->GetClientSize().y, 6 * line) << "the packet list shows fewer than six rows";
    const int summary = List()->ColumnOfCode(PacketColumn::kSummaryCode);
    ASSERT_GT(summary, 0);
    EXPECT_GE(List()->GetColumnWidth(summary), List()->CellTextWidth(PacketListCtrl::kTypicalSummary));
    int right = 0;
    for (int column = 0; column < List()->GetColumnCount(); ++column) {
        right += List()->GetColumnWidth(column);
    }
    if (right > List()->GetClientSize().x) {
        EXPECT_GT(List()->GetScrollRange(wxHORIZONTAL), List()->GetScrollThumb(wxHORIZONTAL))
            << "columns past the edge and no way to them";
    }
    // The widest time texts the trace can have: its span with a sign, its dates
    // (digits drawn equally wide here, within a pixel).
    // The last row's cells (column c is field c - 1), fetched from the engine.
    const wxArrayString last = wxSplit(List()->FetchCopyText({List()->GetItemCount() - 1}), '\t', '\0');
    ASSERT_EQ(int(last.size()), List()->GetColumnCount() - 1);
    const wxString span = "-" + last[List()->ColumnOfCode(PacketColumn::kRelTimeCode) - 1];
    for (const int code : {PacketColumn::kRelTimeCode, PacketColumn::kDeltaTimeCode, PacketColumn::kAbsTimeCode}) {
        SCOPED_TRACE(code);
        const int column = List()->ColumnOfCode(code);
        ASSERT_GT(column, 0);
        const wxString widest = code == PacketColumn::kAbsTimeCode ? last[column - 1] : span;
        const int title = List()->TitleTextWidth(PacketColumn::Instance().GetColumnInfo(code)->title);
        const int needed = std::max(title, List()->CellTextWidth(widest));
        EXPECT_GE(List()->GetColumnWidth(column), needed) << widest;
        EXPECT_LE(List()->GetColumnWidth(column), needed + 1) << widest;
    }
    // Wider, on a 1600 screen, the summary takes all the room the others leave,
    // never less than its typical room.
    frame->SetSize(wxSize(1550, 650));
    EXPECT_TRUE(guitest::PumpUntil(
        [&] {
            int others = 0;
            for (int column = 0; column < List()->GetColumnCount(); ++column) {
                others += column != summary ? List()->GetColumnWidth(column) : 0;
            }
            return List()->GetClientSize().x > 1500 &&
                   List()->GetColumnWidth(summary) ==
                       std::max(List()->GetClientSize().x - others, List()->GetStretchMinimum());
        }))
        << List()->GetColumnWidth(summary);
    frame->SetSize(wxSize(1230, 650));
    guitest::PumpUntil([&] { return List()->GetClientSize().x < 1230; });

    // As opened, then after a count longer than any trace of millions.
    wxTextCtrl* count = pane->GetCountText();
    const wxString millions = PacketPanel::CountText(true, 1032000, 2000000);
    EXPECT_GE(count->GetClientSize().x, count->GetTextExtent(millions).x + 4) << millions;
    const wxString most = PacketPanel::CountText(true, UINT32_MAX, UINT32_MAX);
    pane->FitCountText(most);
    guitest::Settle();
    EXPECT_GE(count->GetClientSize().x, count->GetTextExtent(most).x + 4) << most;
}

// What the toolbar's layout gives: its height, the count box's width, where the
// list starts, and what of the tools and controls lies outside the bar.
struct ToolBarShape {
    int height = 0;
    int countWidth = 0;
    int listTop = 0;
    std::vector<std::string> cut;
};

ToolBarShape ShapeOf(PacketPanel* pane) {
    ToolBarShape shape;
    wxAuiToolBar* bar = pane->GetToolBar();
    shape.height = bar->GetSize().y;
    shape.countWidth = pane->GetCountText()->GetSize().x;
    shape.listTop = pane->GetOuterSplitter()->GetPosition().y;
    const wxRect client(bar->GetClientSize());
    for (size_t i = 0; i < bar->GetToolCount(); ++i) {
        wxAuiToolBarItem* item = bar->FindToolByIndex(int(i));
        // Tools (normal, check) and controls; separators, labels and spacers
        // draw nothing that could be cut.
        const bool control = item->GetWindow() != nullptr;
        const bool tool = item->GetKind() == wxITEM_NORMAL || item->GetKind() == wxITEM_CHECK;
        if (!control && !tool) {
            continue;
        }
        const wxRect rect = control ? item->GetWindow()->GetRect() : bar->GetToolRect(item->GetId());
        // A tool laid out below the bar, or a control lower than its text.
        if (rect.IsEmpty() || rect.GetBottom() > client.GetBottom() || rect.y < 0) {
            shape.cut.push_back(wxString::Format("tool %zu at %d,%d %dx%d in a bar %dx%d", i, rect.x, rect.y,
                                                 rect.width, rect.height, client.width, client.height)
                                    .ToStdString());
        }
        if (control && item->GetWindow()->GetSize().y < item->GetWindow()->GetCharHeight()) {
            shape.cut.push_back(wxString::Format("control %zu lower than its text", i).ToStdString());
        }
    }
    return shape;
}

// The toolbar used to grow at each filter applied or removed (the list moving
// down by six pixels a time, the tools cut by its header), and the count box to
// widen at every live refresh even with the count standing still: a layout fed
// on its own result.
TEST_F(PacketPane, ToolBarKeepsItsShapeThroughFiltersAndLiveRefreshes) {
    for (const bool live : {false, true}) {
        SCOPED_TRACE(live ? "live" : "trace file");
        Open(live ? "http-nsec.pcap" : "http.pcap", live);
        if (live) {
            pane->GetTimer()->Stop();
        }
        guitest::Settle();
        const ToolBarShape first = ShapeOf(pane);
        EXPECT_TRUE(first.cut.empty()) << ::testing::PrintToString(first.cut);
        EXPECT_GE(pane->GetCountText()->GetSize().y, pane->GetCountText()->GetMinSize().y) << "the count box is cut";
        FilterData filter;
        MakeWebFilter(filter);
        for (int round = 0; round < 10; ++round) {
            pane->ApplyFilter(&filter);
            guitest::Settle();
            Command(pane, ID_PKT_REMOVE_FILTER);
        }
        guitest::Settle();
        const ToolBarShape filtered = ShapeOf(pane);
        EXPECT_EQ(filtered.height, first.height) << "after ten filters";
        EXPECT_EQ(filtered.countWidth, first.countWidth) << "after ten filters";
        EXPECT_EQ(filtered.listTop, first.listTop) << "after ten filters";
        EXPECT_TRUE(filtered.cut.empty()) << ::testing::PrintToString(filtered.cut);
        if (live) {
            // A minute of refreshes at 500 ms, the count standing still.
            for (int tick = 0; tick < 120; ++tick) {
                wxTimerEvent event(*pane->GetTimer());
                pane->GetEventHandler()->ProcessEvent(event);
                guitest::Settle();
            }
            guitest::Settle();
            const ToolBarShape refreshed = ShapeOf(pane);
            EXPECT_EQ(refreshed.height, first.height) << "after a minute of refreshes";
            EXPECT_EQ(refreshed.countWidth, first.countWidth) << "after a minute of refreshes";
            EXPECT_EQ(refreshed.listTop, first.listTop) << "after a minute of refreshes";
            EXPECT_TRUE(refreshed.cut.empty()) << ::testing::PrintToString(refreshed.cut);
            guitest::SaveScreenshot(frame.get(), "packet_toolbar_after_refreshes");
        }
        frame->DestroyChildren();
        frame->SetSizer(nullptr);
        guitest::Settle();
        page.reset();
    }
}

// Answers a message box with OK, keeping the window it was raised over.
class ParentOfMessage : public wxExpectModalBase<MessageDialogEx> {
public:
    explicit ParentOfMessage(wxWindow** parent) : m_parent(parent) {}

protected:
    int OnInvoked(MessageDialogEx* dialog) const override {
        *m_parent = dialog->GetParent();
        return wxID_OK;
    }

private:
    wxWindow** m_parent;
};

// The not-found box of a search started from the Find dialog is raised over that
// dialog, so that it stays above it; without the dialog, over the pane's window.
TEST_F(PacketPane, NotFoundBoxStaysAboveTheWindowTheSearchCameFrom) {
    Open("http.pcap");
    PacketFindOptions& options = pane->GetFindOptions();
    options = PacketFindOptions();
    options.pattern = "no such text anywhere";
    options.scope = PacketFindOptions::SCOPE_BYTES;
    pane->ShowFindDialog();
    ASSERT_NE(pane->GetFindDialog(), nullptr);
    guitest::PumpUntil([&] { return pane->GetFindDialog()->IsShownOnScreen(); });
    wxWindow* parent = nullptr;
    wxTEST_DIALOG(pane->DoFind(), ParentOfMessage(&parent));
    EXPECT_EQ(parent, pane->GetFindDialog()) << "the box is not raised over the Find dialog";
    pane->GetFindDialog()->Hide();
    parent = nullptr;
    wxTEST_DIALOG(pane->DoFind(), ParentOfMessage(&parent));
    EXPECT_NE(parent, nullptr) << "the box belongs to no window";
    EXPECT_EQ(wxGetTopLevelParent(parent), frame.get());
}

}  // namespace
