#include <gtest/gtest.h>
#include <wx/aui/auibook.h>
#include <wx/eventfilter.h>
#include <wx/filedlg.h>
#include <wx/filename.h>
#include <sys/resource.h>
#include <wx/menu.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <regex>
#include <sstream>

#include "gui/base/PageContext.h"
#include "gui/kit/JobExecutor.h"
#include "gui/shell/MainFrame.h"
#include "probecore/include/IVaEngine.h"
#include "probecore/include/PhysicalSummary.h"
#include "gui/shell/MainStatusBar.h"
#include "gui/shell/ThreadPostAnalysis.h"
#include "gui/shell/TraceFileDropTarget.h"
#include "probecore/include/IDissectEngine.h"
#include "probecore/include/ITraceFileObj.h"
#include "probecore/include/ITraceFileObjManager.h"
#include "tests/CaptureReference.h"
#include "tests/FileAccessSupport.h"
#include "tests/gui/shell/ShellTestKit.h"
#include "tests/support/ChildRun.h"

namespace {

std::string Captured(const std::string& name) {
    return std::filesystem::canonical(capturetest::CapturePath(name)).string();
}

// The records of a little-endian microsecond libpcap file: header, then
// (record header, bytes) each.
struct PcapRecord {
    uint32_t seconds;
    uint32_t micros;
    uint32_t wire;
    std::string bytes;
};

std::vector<PcapRecord> ReadPcap(const std::string& path, std::string& header) {
    std::ifstream in(path, std::ios::binary);
    const std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    header = all.substr(0, 24);
    auto u32 = [&](size_t at) {
        uint32_t v = 0;
        std::memcpy(&v, all.data() + at, 4);
        return v;
    };
    std::vector<PcapRecord> records;
    for (size_t at = 24; at + 16 <= all.size();) {
        const uint32_t captured = u32(at + 8);
        records.push_back({u32(at), u32(at + 4), u32(at + 12), all.substr(at + 16, captured)});
        at += 16 + captured;
    }
    return records;
}

void WritePcap(const std::string& path, const std::string& header, const std::vector<PcapRecord>& records) {
    std::ofstream out(path, std::ios::binary);
    out << header;
    for (const PcapRecord& r : records) {
        const uint32_t fields[4] = {r.seconds, r.micros, static_cast<uint32_t>(r.bytes.size()), r.wire};
        out.write(reinterpret_cast<const char*>(fields), sizeof(fields));
        out << r.bytes;
    }
}

// The packet count capinfos gives for a capture.
int ReferenceCount(const std::string& name) {
    std::ifstream in(capturetest::CapturePath(name + ".capinfos.txt"));
    std::string line;
    std::smatch match;
    while (std::getline(in, line)) {
        if (std::regex_search(line, match, std::regex("^Number of packets:\\s+(\\d+)"))) {
            return std::stoi(match[1]);
        }
    }
    return -1;
}

// Holds back the post analysis' reports, so that a test sees the page while the
// analysis runs; Release hands them to the frame.
class ProgressRecorder : public wxEventFilter {
public:
    ProgressRecorder() { wxEvtHandler::AddFilter(this); }
    ~ProgressRecorder() override { wxEvtHandler::RemoveFilter(this); }

    int FilterEvent(wxEvent& event) override {
        if (event.GetEventType() != wxEVT_SLIDER || event.GetId() != ID_POST_ANALYSIS || m_releasing) {
            return Event_Skip;
        }
        const int percent = static_cast<wxCommandEvent&>(event).GetInt();
        percents.push_back(percent);
        if (percent == -1 && hold) {
            m_held.reset(static_cast<wxCommandEvent*>(event.Clone()));
            return Event_Processed;
        }
        return Event_Skip;
    }
    bool Held() const { return m_held != nullptr; }
    void Release(wxEvtHandler* frame) {
        m_releasing = true;
        frame->ProcessEvent(*m_held);
        m_held.reset();
        m_releasing = false;
    }

    std::vector<int> percents;
    bool hold = true;

private:
    std::unique_ptr<wxCommandEvent> m_held;
    bool m_releasing = false;
};

// From the moment the load job reports its end, no new thread can start: the load
// runs, the post analysis after it cannot (as on a system out of threads).
class NoThreadsAfterTheLoad : public wxEventFilter {
public:
    NoThreadsAfterTheLoad() { wxEvtHandler::AddFilter(this); }
    ~NoThreadsAfterTheLoad() override { wxEvtHandler::RemoveFilter(this); }

    int FilterEvent(wxEvent& event) override {
        if (event.GetEventType() == EVT_JOB_PROGRESS && static_cast<wxThreadEvent&>(event).GetInt() == -1 &&
            !m_failing) {
            m_failing = std::make_unique<guitest::NoNewThreads>();
        }
        return Event_Skip;
    }
    bool InForce() const { return m_failing != nullptr && m_failing->InForce(); }

private:
    std::unique_ptr<guitest::NoNewThreads> m_failing;
};

class TraceFileCommandsTest : public testing::Test {
protected:
    TraceFileCommandsTest() : m_engine(std::make_unique<ShellTestEngine>()) {
        m_frame = new MainFrame("Tarvine", wxDefaultPosition, wxSize(1280, 830));
        m_frame->Show();
        guitest::PumpUntil([&] { return m_frame->IsShownOnScreen(); });
    }
    ~TraceFileCommandsTest() override {
        if (m_frame) {
            m_frame->Close();
            guitest::PumpUntil([&] { return !m_frame; });
        }
        m_engine.reset();
    }

    wxAuiNotebook* Notebook() const { return m_frame->GetNotebook(); }
    ITraceFileObjManager* Files() const { return IModuleRoot::GetTraceFileObjManager(); }
    bool AnalysesDone() const {
        return guitest::PumpUntil([&] { return m_frame->GetPostAnalysisCount() == 0; });
    }
    void Command(int id, const wxString& text = wxString()) {
        wxCommandEvent event(wxEVT_MENU, id);
        event.SetString(text);
        m_frame->GetEventHandler()->ProcessEvent(event);
        guitest::Settle();
    }
    std::list<std::wstring> Recent() const { return ShellTestEngine::General().GetRecentFiles(); }
    std::string Scratch(const std::string& name) const { return guitest::TestHome() + name; }

    std::unique_ptr<ShellTestEngine> m_engine;
    wxWeakRef<MainFrame> m_frame;
};

TEST_F(TraceFileCommandsTest, EachCaptureOpensWithProgressThenItsName) {
    const char* names[] = {"arp-vlan.pcap", "dns.pcap", "dns.enc", "http.pcap", "http.enc",
                           "http-nsec.pcap", "icmp-frag.pcap", "mixed.pcap", "pop3.pcap", "smtp.pcap", "ssdp.pcap"};
    for (const char* name : names) {
        SCOPED_TRACE(name);
        ProgressRecorder recorder;
        m_frame->OpenTraceFile(Captured(name));
        ASSERT_EQ(Notebook()->GetPageCount(), 2u);
        EXPECT_EQ(Notebook()->GetSelection(), 1);
        PageContext* page = TarvineRoot::Instance()->GetPage(1);
        ASSERT_NE(page, nullptr);
        EXPECT_EQ(page->GetName(), wxString(Captured(name)));
        EXPECT_EQ(int(page->GetDissectEngine()->GetPacketCount()), ReferenceCount(name));
        ASSERT_TRUE(guitest::PumpUntil([&] { return recorder.Held(); }));
        // While the analysis runs: "<percent>%  <name>" and the page's timer.
        EXPECT_EQ(recorder.percents.front(), 0);
        EXPECT_EQ(Notebook()->GetPageText(1), wxString::Format("%d%%  %s", recorder.percents.end()[-2], name));
        EXPECT_TRUE(page->IsTimerRunning());
        if (std::string(name) == "mixed.pcap") {
            guitest::Settle();
            guitest::SaveScreenshot(m_frame, "shell_trace_page_during_post_analysis");
        }
        recorder.Release(m_frame);
        EXPECT_EQ(Notebook()->GetPageText(1), wxString(name));
        EXPECT_FALSE(page->IsTimerRunning());
        EXPECT_TRUE(AnalysesDone());
        if (std::string(name) == "mixed.pcap") {
            guitest::Settle();
            guitest::SaveScreenshot(m_frame, "shell_trace_page_after_post_analysis");
        }
        EXPECT_EQ(Recent().front(), wxString(Captured(name)).ToStdWstring());
        Command(wxID_CLOSE);
        EXPECT_EQ(Notebook()->GetPageCount(), 1u);
        EXPECT_EQ(Files()->GetTraceFileCount(), 0u);
    }
    EXPECT_NE(ReadLog().find("DoPostAnalysis costs"), std::string::npos);
}

// A refused file is named with the reason its reader found, worded as the damage
// of a file that opens is; only a file no reader knows is "not a recognized file
// type", and a failure nobody can explain an unknown error.
TEST_F(TraceFileCommandsTest, FailedLoadsShowTheirMessageAndLeaveNothing) {
    // Fixtures: a Sniffer file cut inside its first record header, a text file, a
    // Sniffer file whose version record names no known network, one with time unit
    // 200; ClearSight files cut to 300 bytes and with their record area at 0.
    std::ifstream in(capturetest::CapturePath("dns.enc"), std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const size_t signature = 17;  // "TRSNIFF data    " and 0x1A
    std::ofstream(Scratch("short.enc"), std::ios::binary) << bytes.substr(0, signature + 3);
    std::ofstream(Scratch("notes.pcap")) << "these are not packets\n";
    std::string badHeader = bytes;
    badHeader[signature + 6 + 9] = char(0xEE);
    std::ofstream(Scratch("header.enc"), std::ios::binary) << badHeader;
    std::string badUnit = bytes;
    badUnit[signature + 6 + 11] = char(200);
    std::ofstream(Scratch("unit.enc"), std::ios::binary) << badUnit;
    const std::string fixtures = TARVINE_TEST_DIR "/dissect/files/";
    std::ifstream clearSight(fixtures + "clearsight-v6-record-count-ffffffff.trc", std::ios::binary);
    const std::string adc((std::istreambuf_iterator<char>(clearSight)), std::istreambuf_iterator<char>());
    std::ofstream(Scratch("cut.adc"), std::ios::binary) << adc.substr(0, 300);
    // A folder, and a file the program may not read (also when it runs as root).
    std::filesystem::create_directories(Scratch("folder.pcap"));
    std::filesystem::copy_file(Captured("dns.pcap"), Scratch("locked.pcap"));
    std::filesystem::permissions(Scratch("locked.pcap"), std::filesystem::perms::none);
    const filetest::FileAccessCheck access;

    struct Case {
        std::string path;
        const char* ending;
    };
    const Case cases[] = {
        {Scratch("missing.pcap"), " doesn't exist."},
        {Scratch("short.enc"), " is cut short: it ends inside its header, at byte 20 of 41."},
        {Scratch("notes.pcap"), " is not a recognized file type."},
        {Scratch("header.enc"),
         " is damaged: its version record gives network type 238, which the format does not have."},
        {Scratch("unit.enc"), " is damaged: its version record gives time unit 200, which the format does not have."},
        {Scratch("cut.adc"), " is cut short: it ends inside its header, at byte 300 of 744."},
        {fixtures + "clearsight-v6-area-start-0.trc",
         " is damaged: its record area starts at byte 0, inside its 744-byte header."},
        {fixtures + "sniffer-compressed.enc", " is a compressed Sniffer file: compressed Sniffer files are not read."},
        {fixtures + "sniffer-date-day-0.enc",
         " is damaged: its version record gives day 0 of month 12 as its date, a day its year does not have."},
        {fixtures + "pcapng-file.pcapng", " is a pcapng file: pcapng files are not read."},
        {Scratch("folder.pcap"), " is a directory"},
        {Scratch("locked.pcap"), " cannot be opened: permission denied."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        ShellTestEngine::General().AddRecentFile(wxString(c.path).ToStdWstring());
        const wxString expected = c.ending != nullptr ? "\"" + wxString(c.path) + "\"" + c.ending
                                                      : "\"" + wxString(c.path) + "\"";
        wxTEST_DIALOG(m_frame->OpenTraceFile(c.path), ExpectMessage(expected));
        EXPECT_EQ(Notebook()->GetPageCount(), 1u);
        EXPECT_EQ(TarvineRoot::Instance()->GetPageCount(), 1u);
        EXPECT_EQ(Files()->GetTraceFileCount(), 0u);
        for (const std::wstring& recent : Recent()) {
            EXPECT_NE(recent, wxString(c.path).ToStdWstring());
        }
    }
}

// A file cut inside a record, or with a record of impossible length, opens with
// the packets before it, and the user is told where the file ends.
TEST_F(TraceFileCommandsTest, DamagedFilesOpenWithWhatComesBeforeTheDamage) {
    std::string header;
    std::vector<PcapRecord> records = ReadPcap(capturetest::CapturePath("dns.pcap"), header);
    ASSERT_GT(records.size(), 10u);
    const size_t kept = 10;
    uint64_t damagedAt = 24;
    for (size_t i = 0; i < kept; ++i) {
        damagedAt += 16 + records[i].bytes.size();
    }
    WritePcap(Scratch("whole.pcap"), header, records);
    std::ifstream in(Scratch("whole.pcap"), std::ios::binary);
    const std::string whole((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::ofstream(Scratch("cut.pcap"), std::ios::binary) << whole.substr(0, damagedAt + 16 + 5);
    std::string huge = whole;
    const uint32_t impossible = 0x7FFFFFFF;
    huge.replace(damagedAt + 8, 4, reinterpret_cast<const char*>(&impossible), 4);
    std::ofstream(Scratch("huge.pcap"), std::ios::binary) << huge;

    const struct {
        const char* name;
        const char* before;  // the offset
        const char* after;
    } cases[] = {
        {"cut.pcap", " is cut short: it ends inside the packet record at byte ", "."},
        {"huge.pcap", " is damaged: the packet record at byte ", " has an impossible length."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = Scratch(c.name);
        wxString message;
        wxTEST_DIALOG(m_frame->OpenTraceFile(path), guitest::MessageAnswer(&message));
        EXPECT_TRUE(message.Contains("\"" + path + "\"" + c.before + std::to_string(damagedAt) + c.after))
            << message;
        EXPECT_TRUE(message.Contains("The 10 packets before it were opened")) << message;
        ASSERT_EQ(Notebook()->GetPageCount(), 2u);
        ITraceFileObj* object = Files()->GetTraceFileObj(path);
        ASSERT_NE(object->GetDissectEngine(), nullptr);
        EXPECT_EQ(object->GetDissectEngine()->GetPacketCount(), kept);
        ASSERT_TRUE(AnalysesDone());
        Command(wxID_CLOSE);
    }
}

// A ClearSight file cut inside its records opens as a libpcap one does: with the
// packets before the cut, and the user is told where the file ends.
TEST_F(TraceFileCommandsTest, AClearSightFileCutInsideItsRecordsOpensWithThePacketsBefore) {
    std::ifstream in(TARVINE_TEST_DIR "/dissect/files/clearsight-v6-record-count-ffffffff.trc", std::ios::binary);
    const std::string whole((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Version 6: records from byte 744, each 35 header bytes and its captured length (at +0x10).
    std::vector<size_t> starts;
    for (size_t at = 744; at + 35 <= whole.size();) {
        starts.push_back(at);
        uint32_t captured = 0;
        std::memcpy(&captured, whole.data() + at + 0x10, 4);
        at += 35 + captured;
    }
    ASSERT_EQ(starts.size(), 5u);
    const std::string path = Scratch("cut-records.adc");
    std::ofstream(path, std::ios::binary) << whole.substr(0, whole.size() - 5);
    wxString message;
    wxTEST_DIALOG(m_frame->OpenTraceFile(path), guitest::MessageAnswer(&message));
    EXPECT_TRUE(message.Contains("\"" + path + "\" is cut short: it ends inside the packet record at byte " +
                                 std::to_string(starts.back()) + "."))
        << message;
    EXPECT_TRUE(message.Contains("The 4 packets before it were opened")) << message;
    ASSERT_EQ(Notebook()->GetPageCount(), 2u);
    EXPECT_EQ(Files()->GetTraceFileObj(path)->GetDissectEngine()->GetPacketCount(), 4u);
    ASSERT_TRUE(AnalysesDone());
    Command(wxID_CLOSE);
}

// What a format cannot hold is said in the save's own message: a packet without
// bytes refuses a ClearSight save, a frame longer than Sniffer's 16-bit lengths is
// left out of the file with a warning.
TEST_F(TraceFileCommandsTest, SaveAsSaysWhatTheFormatCannotHold) {
    std::string header;
    std::vector<PcapRecord> records = ReadPcap(capturetest::CapturePath("dns.pcap"), header);
    records.resize(4);
    records[1].bytes.clear();   // packet 2: nothing captured of 60 bytes
    records[2].wire = 70000;    // packet 3: a long frame cut at capture
    WritePcap(Scratch("odd.pcap"), header, records);
    m_frame->OpenTraceFile(Scratch("odd.pcap"));
    ASSERT_TRUE(AnalysesDone());

    WritePcap(Scratch("old.adc"), header, records);
    wxTEST_DIALOG(Command(wxID_SAVEAS), ExpectSaveFile(Scratch("old.adc"), 3),
                  ExpectMessage("Packet 2 holds no captured bytes, which this file format cannot keep"));
    std::ifstream old(Scratch("old.adc"), std::ios::binary);
    EXPECT_EQ(old.get(), 0xD4) << "the old file was replaced";

    wxTEST_DIALOG(Command(wxID_SAVEAS), ExpectSaveFile(Scratch("out.enc"), 0),
                  ExpectMessage("1 packet is longer than this file format can hold and was left out."));
    ITraceFileObj* copy = Files()->GetTraceFileObj(Scratch("out.enc"));
    ASSERT_EQ(copy->Load(Scratch("out.enc"), nullptr, nullptr), 1u);
    EXPECT_EQ(copy->GetDissectEngine()->GetPacketCount(), 3u);
    Files()->CloseTraceFileObj(Scratch("out.enc"));
}

TEST_F(TraceFileCommandsTest, OpenFilesAreLimitedAndFoundAgainUnderAnotherSpelling) {
    const char* names[] = {"arp-vlan.pcap", "dns.pcap", "dns.enc", "http.pcap", "http.enc"};
    for (const char* name : names) {
        m_frame->OpenTraceFile(Captured(name));
    }
    ASSERT_EQ(Files()->GetTraceFileCount(), 5u);
    ASSERT_TRUE(AnalysesDone());
    wxTEST_DIALOG(m_frame->OpenTraceFile(Captured("smtp.pcap")), ExpectMessage("reaches the limit"));
    EXPECT_EQ(Notebook()->GetPageCount(), 6u);

    // dns.pcap again, through "..": its page is selected, nothing is loaded, the
    // recent list stays as it was.
    const std::list<std::wstring> before = Recent();
    Notebook()->SetSelection(0);
    m_frame->OpenTraceFile(wxString(capturetest::CapturesFolder() + "../captures/dns.pcap"));
    EXPECT_EQ(Notebook()->GetPageCount(), 6u);
    EXPECT_EQ(Notebook()->GetSelection(), 2);
    EXPECT_EQ(Recent(), before);

    // Close All keeps the monitor page only.
    Command(wxID_CLOSE_ALL);
    EXPECT_EQ(Notebook()->GetPageCount(), 1u);
    EXPECT_EQ(Files()->GetTraceFileCount(), 0u);
}

TEST_F(TraceFileCommandsTest, DropsAndRecentFilesOpenFiles) {
    // An empty recent list: one disabled entry.
    wxMenu* recent = m_frame->GetRecentFilesMenu();
    ASSERT_EQ(recent->GetMenuItemCount(), 1u);
    EXPECT_FALSE(recent->IsEnabled(ID_RECENT_EMPTY));

    TraceFileDropTarget target(m_frame);
    wxArrayString three;
    three.Add(Captured("dns.pcap"));
    three.Add(Captured("http.pcap"));
    three.Add(Captured("smtp.pcap"));
    m_frame->Disable();
    EXPECT_FALSE(target.OnDropFiles(0, 0, three));
    m_frame->Enable();
    EXPECT_TRUE(target.OnDropFiles(0, 0, wxArrayString()));
    EXPECT_TRUE(target.OnDropFiles(0, 0, three));
    ASSERT_TRUE(guitest::PumpUntil([&] { return Notebook()->GetPageCount() == 2u; }));
    guitest::Settle();
    EXPECT_EQ(Notebook()->GetPageCount(), 2u);
    EXPECT_EQ(Files()->GetTraceFileCount(), 1u);
    EXPECT_TRUE(Files()->IsFileOpened(Captured("dns.pcap")));

    // The menu lists the opened file; its entry opens it again after a close.
    ASSERT_EQ(recent->GetMenuItemCount(), 1u);
    EXPECT_EQ(recent->FindItemByPosition(0)->GetId(), ID_RECENT_FILE_FIRST);
    EXPECT_EQ(recent->FindItemByPosition(0)->GetItemLabelText(), wxString(Captured("dns.pcap")));
    ASSERT_TRUE(AnalysesDone());
    Command(wxID_CLOSE);
    EXPECT_EQ(Files()->GetTraceFileCount(), 0u);
    Command(ID_RECENT_FILE_FIRST);
    EXPECT_EQ(Notebook()->GetPageCount(), 2u);
    EXPECT_TRUE(AnalysesDone());
}

TEST_F(TraceFileCommandsTest, ClosingDuringPostAnalysisStopsIt) {
    ProgressRecorder recorder;
    m_frame->OpenTraceFile(Captured("mixed.pcap"));
    ASSERT_EQ(Notebook()->GetPageCount(), 2u);
    Command(wxID_CLOSE);
    EXPECT_EQ(m_frame->GetPostAnalysisCount(), 0u);
    EXPECT_EQ(Notebook()->GetPageCount(), 1u);
    EXPECT_EQ(Files()->GetTraceFileCount(), 0u);
    // Reports already queued find no page and change nothing.
    m_frame->OpenTraceFile(Captured("dns.pcap"));
    recorder.hold = false;
    guitest::Settle();
    EXPECT_TRUE(AnalysesDone());
    EXPECT_EQ(Notebook()->GetPageText(1), "dns.pcap");

    // A post analysis that cannot start: no page, no object, a message. The load
    // before it runs; from the load's end on no thread can start.
    Command(wxID_CLOSE);
    {
        NoThreadsAfterTheLoad failing;
        wxTEST_DIALOG(m_frame->OpenTraceFile(Captured("http.pcap")), ExpectMessage("could not be started"));
        EXPECT_TRUE(failing.InForce()) << "the load never ended";
    }
    EXPECT_EQ(Notebook()->GetPageCount(), 1u);
    EXPECT_EQ(TarvineRoot::Instance()->GetPageCount(), 1u);
    EXPECT_EQ(Files()->GetTraceFileCount(), 0u);
    EXPECT_NE(ReadLog().find("Can't create thread for post analysis!"), std::string::npos);
}

TEST_F(TraceFileCommandsTest, TheStatusBarShowsTheActivePagesFigures) {
    m_frame->OpenTraceFile(Captured("dns.pcap"));
    ASSERT_TRUE(AnalysesDone());
    MainStatusBar* bar = m_frame->GetMainStatusBar();
    PageContext* page = TarvineRoot::Instance()->GetPage(1);
    PhysicalSummary summary;
    ASSERT_TRUE(page->GetEngine()->GetPhysicalSummary(summary));
    ASSERT_GT(summary.lastFrameTime, summary.firstFrameTime);
    const auto tick = [&] {
        TarvineRoot::Instance()->StopTimer();
        TarvineRoot::Instance()->StartTimer();
        guitest::Settle();
    };
    tick();
    EXPECT_EQ(bar->GetStatusText(3), "Packets: 32");
    EXPECT_EQ(bar->GetStatusText(1), MainStatusBar::DurationText(summary.lastFrameTime - summary.firstFrameTime));
    const wxDateTime first(wxLongLong(int64_t(summary.firstFrameTime / 1000000)));
    EXPECT_EQ(bar->GetStatusText(2), "Start Time: " + first.Format(wxDefaultDateTimeFormat));
    // The monitor page shows the monitor's again, at once.
    Notebook()->SetSelection(0);
    guitest::Settle();
    EXPECT_NE(bar->GetStatusText(2), "Start Time: " + first.Format(wxDefaultDateTimeFormat));
    EXPECT_NE(bar->GetStatusText(3), "Packets: 32");
}

TEST_F(TraceFileCommandsTest, ALoadWithoutAThreadIsToldAndLeavesNothing) {
    {
        guitest::NoNewThreads failing;
        ASSERT_TRUE(failing.InForce());
        wxTEST_DIALOG(m_frame->OpenTraceFile(Captured("dns.pcap")), ExpectMessage("no thread could be started"));
    }
    EXPECT_EQ(Notebook()->GetPageCount(), 1u);
    EXPECT_EQ(Files()->GetTraceFileCount(), 0u);
    EXPECT_NE(ReadLog().find("Can't create thread for loading trace file!"), std::string::npos);
}

// The capture the child of ACaptureWhoseIndexFindsNoRoomIsRefusedWithTheBox opens.
constexpr char kBoundedCaptureVariable[] = "TARVINE_BOUNDED_CAPTURE";

// The process's address space now, in bytes (0 when unknown).
uint64_t AddressSpace() {
    std::ifstream in("/proc/self/status");
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind("VmSize:", 0) == 0) {
            return std::stoull(line.substr(7)) * 1024;
        }
    }
    return 0;
}

// Sets the limit of the process's address space (RLIM_INFINITY: none); false when refused.
bool LimitAddressSpace(rlim_t bytes) {
    rlimit limit{};
    return getrlimit(RLIMIT_AS, &limit) == 0 && (limit.rlim_cur = bytes, setrlimit(RLIMIT_AS, &limit) == 0);
}

// A capture's index (an offset a record) grows with its records: 2.2 million empty
// records ask some 32 MiB of it at once, with 24 MiB before. The room the window is
// given beyond what it held before the load holds the index and the load's threads
// and buffers, but not with the window's reserve beside them (AddressSpaceRoom.h):
// the index is refused while the window keeps that much to tell the user, where it
// would otherwise take nearly all and leave the toolkit to end the program on its
// next thread or drawing. Under the sanitizers only large blocks take address space
// of their own, a freed one kept a while (the index's earlier sizes with it), and
// the allocator returns what it cannot map as the C library's does.
TEST_F(TraceFileCommandsTest, ACaptureWhoseIndexFindsNoRoomIsRefusedWithTheBox) {
    constexpr uint32_t kRecords = 2'200'000;
#if defined(__SANITIZE_ADDRESS__)
    constexpr rlim_t kRoom = rlim_t(112) << 20;
#else
    constexpr rlim_t kRoom = rlim_t(80) << 20;
#endif
    if (const char* capture = std::getenv(kBoundedCaptureVariable)) {
        const uint64_t held = AddressSpace();
        ASSERT_GT(held, 0u);
        std::vector<wxString> messages;
        wxString screenshot;
        {
            guitest::ModalAnswer answer([&](wxDialog& shown) {
                guitest::WaitUntilPlaced(&shown);
                guitest::Settle();
                if (auto* box = dynamic_cast<MessageDialogEx*>(&shown)) {
                    messages.push_back(box->GetMessage());
                }
                // The box came up under the limit; its picture needs none.
                LimitAddressSpace(RLIM_INFINITY);
                if (screenshot.empty()) {
                    screenshot = guitest::SaveScreen("shell_open_refused_for_want_of_memory");
                }
                shown.EndModal(wxID_OK);
            });
            ASSERT_TRUE(LimitAddressSpace(held + kRoom));
            m_frame->OpenTraceFile(capture);
            LimitAddressSpace(RLIM_INFINITY);
        }
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_EQ(messages[0], wxString::Format("The file \"%s\" cannot be opened: there is not enough memory to "
                                                "read it.",
                                                capture));
        EXPECT_EQ(Notebook()->GetPageCount(), 1u);
        EXPECT_EQ(Files()->GetTraceFileCount(), 0u);
        EXPECT_NE(ReadLog().find("refused unread: out of memory"), std::string::npos) << ReadLog();
        std::cout << "[ screen   ] " << screenshot.utf8_string() << std::endl;
        return;
    }
    const std::string path = Scratch("many.pcap");
    {
        const uint32_t header[6] = {0xA1B2C3D4, 0x00040002, 0, 0, 65535, 1};
        std::vector<uint32_t> records(size_t(kRecords) * 4);
        for (uint32_t i = 0; i < kRecords; ++i) {
            records[size_t(i) * 4] = 1700000000 + i / 1000000;
            records[size_t(i) * 4 + 1] = i % 1000000;
            records[size_t(i) * 4 + 3] = 60;  // on the wire; none of it kept
        }
        std::ofstream out(path, std::ios::binary);
        out.write(reinterpret_cast<const char*>(header), sizeof(header));
        out.write(reinterpret_cast<const char*>(records.data()), std::streamsize(records.size() * 4));
        ASSERT_TRUE(out.good());
    }
    const std::string log = Scratch("child.log");
    const int status = childrun::RunChild(
        "TraceFileCommandsTest.ACaptureWhoseIndexFindsNoRoomIsRefusedWithTheBox",
        {std::string(kBoundedCaptureVariable) + "=" + path, std::string(guitest::kDisplayHeldVariable) + "=1",
         "ASAN_OPTIONS=allocator_may_return_null=1"},
        log);
    std::ifstream in(log);
    const std::string output((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(status, 0) << output;
    const std::string::size_type screen = output.find("[ screen   ]");
    if (screen != std::string::npos) {
        std::cout << output.substr(screen, output.find('\n', screen) - screen) << std::endl;
    }
}

TEST_F(TraceFileCommandsTest, SaveAsWritesEachFormatAndRefusesAnOpenFile) {
    m_frame->OpenTraceFile(Captured("dns.pcap"));
    ASSERT_TRUE(AnalysesDone());
    struct Case {
        const char* name;
        int filter;
    };
    const Case cases[] = {{"out.enc", 0}, {"out.pcap", 1}, {"out.dmp", 2}, {"out.adc", 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = Scratch(c.name);
        wxTEST_DIALOG(Command(wxID_SAVEAS), ExpectSaveFile(path, c.filter));
        guitest::Settle();
        // Read back through the engine.
        ITraceFileObj* copy = Files()->GetTraceFileObj(path);
        ASSERT_NE(copy, nullptr);
        EXPECT_EQ(copy->Load(path, nullptr, nullptr), 1u);
        ASSERT_NE(copy->GetDissectEngine(), nullptr);
        EXPECT_EQ(int(copy->GetDissectEngine()->GetPacketCount()), ReferenceCount("dns.pcap"));
        Files()->CloseTraceFileObj(path);
    }
    // The open file itself, under another spelling: refused, untouched.
    const auto size = std::filesystem::file_size(Captured("dns.pcap"));
    wxTEST_DIALOG(Command(wxID_SAVEAS), ExpectSaveFile(capturetest::CapturesFolder() + "../captures/dns.pcap", 1),
                  ExpectMessage("is open"));
    EXPECT_EQ(std::filesystem::file_size(Captured("dns.pcap")), size);
    // An unwritable destination: the failure is shown.
    std::filesystem::create_directories(Scratch("folder.pcap"));
    wxTEST_DIALOG(Command(wxID_SAVEAS), ExpectSaveFile(Scratch("folder.pcap"), 1),
                  ExpectMessage("Save to file failed!"));
}

// The save dialog answered with a path and a filter, keeping the filter and the
// name it proposed.
class ExpectSaveFileProposing : public ExpectSaveFile {
public:
    ExpectSaveFileProposing(const wxString& path, int filter, int* proposed, wxString* proposedName)
        : ExpectSaveFile(path, filter), m_proposed(proposed), m_proposedName(proposedName) {}

protected:
    int OnInvoked(wxFileDialog* dialog) const override {
        // The chooser reads its folder, and so its name, in the background.
        guitest::PumpUntil([&] { return !dialog->GetPath().empty(); });
        *m_proposed = dialog->GetFilterIndex();
        *m_proposedName = dialog->GetFilename();
        return ExpectSaveFile::OnInvoked(dialog);
    }

private:
    int* m_proposed;
    wxString* m_proposedName;
};

// The format a trace file was written in, from its first bytes.
std::string FormatOnDisk(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    char head[16] = {};
    in.read(head, sizeof head);
    if (std::string(head, 7) == "TRSNIFF") {
        return "sniffer";
    }
    if (std::string(head, 5) == "Codai") {
        return "clearsight";
    }
    const uint32_t magic = uint8_t(head[0]) | uint8_t(head[1]) << 8 | uint8_t(head[2]) << 16 | uint32_t(uint8_t(head[3])) << 24;
    return magic == 0xa1b2c3d4u || magic == 0xa1b23c4du ? "libpcap" : "unknown";
}

TEST_F(TraceFileCommandsTest, SaveAsWritesTheTypeShownAndProposesThePagesOwn) {
    m_frame->OpenTraceFile(Captured("dns.pcap"));
    ASSERT_TRUE(AnalysesDone());
    struct Case {
        const char* typed;  // the name as typed
        int filter;         // the type list's entry chosen
        const char* file;   // the file written
        const char* format;
    };
    // Filters: 0 Sniffer (.enc), 1 libpcap (.pcap), 2 libpcap (.dmp), 3 ClearSight (.adc).
    // The type shown decides: a name typed with another format's extension gets
    // the type's (it used to decide the format itself).
    const Case cases[] = {
        {"typed.pcap", 0, "typed.enc", "sniffer"},      {"typed.PCAP", 3, "typed.adc", "clearsight"},
        {"typed.cap", 2, "typed.cap", "libpcap"},       {"typed.enc", 1, "typed.pcap", "libpcap"},
        {"typed.adc", 3, "typed.adc", "clearsight"},    {"plain", 3, "plain.adc", "clearsight"},
        {"plain", 0, "plain.enc", "sniffer"},           {"dotted.name", 2, "dotted.name.dmp", "libpcap"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        int proposed = -1;
        wxString proposedName;
        wxTEST_DIALOG(Command(wxID_SAVEAS),
                      ExpectSaveFileProposing(Scratch(c.typed), c.filter, &proposed, &proposedName));
        EXPECT_EQ(proposed, 1) << "a libpcap page proposes libpcap";
        EXPECT_EQ(proposedName, "dns.pcap") << "the name proposed carries the extension of the type shown";
        EXPECT_EQ(FormatOnDisk(Scratch(c.file)), c.format);
        // Reopened by the program's reader: every packet is there.
        ITraceFileObj* copy = Files()->GetTraceFileObj(Scratch(c.file));
        ASSERT_EQ(copy->Load(Scratch(c.file), nullptr, nullptr), 1u);
        EXPECT_EQ(int(copy->GetDissectEngine()->GetPacketCount()), ReferenceCount("dns.pcap"));
        Files()->CloseTraceFileObj(Scratch(c.file));
    }
    EXPECT_FALSE(std::filesystem::exists(Scratch("plain")));
    // A Sniffer page proposes Sniffer, a ClearSight page ClearSight.
    for (const auto& [name, filter] : {std::pair{"typed.enc", 0}, std::pair{"typed.adc", 3}}) {
        m_frame->OpenTraceFile(Scratch(name));
        ASSERT_TRUE(AnalysesDone());
        int proposed = -1;
        wxString proposedName;
        wxTEST_DIALOG(Command(wxID_SAVEAS), ExpectSaveFileProposing(Scratch(std::string("again-") + name), filter,
                                                                    &proposed, &proposedName));
        EXPECT_EQ(proposed, filter) << name;
        EXPECT_EQ(proposedName, name) << name;
    }
}

TEST_F(TraceFileCommandsTest, SaveCountersWritesOneLinePerStatistic) {
    m_frame->OpenTraceFile(Captured("dns.pcap"));
    ASSERT_TRUE(AnalysesDone());
    const std::string path = Scratch("dns.pcap.txt");
    // An older file is replaced whole, through a new file renamed over it: a link
    // to the old one keeps the old text, and no temporary file is left beside it.
    std::ofstream(path) << "old counters\n";
    std::filesystem::create_hard_link(path, Scratch("old-counters.txt"));
    wxTEST_DIALOG(Command(ID_SAVE_COUNTERS), ExpectSaveFile(path, 0));
    std::ifstream oldText(Scratch("old-counters.txt"));
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(oldText), {}), "old counters\n");
    for (const auto& entry : std::filesystem::directory_iterator(Scratch(""))) {
        EXPECT_FALSE(entry.path().filename().string().starts_with("dns.pcap.txt.")) << entry.path();
    }
    std::ifstream in(path, std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_FALSE(text.empty());
    std::istringstream lines(text);
    std::string line;
    int count = 0;
    bool packets = false;
    const std::regex shape("^.+>>.+>>.+ = -?[0-9.e+-]+\r$");
    while (std::getline(lines, line)) {
        ++count;
        EXPECT_TRUE(std::regex_match(line, shape)) << line;
        packets = packets || line.find(" = 32\r") != std::string::npos;
    }
    EXPECT_GT(count, 10);
    EXPECT_TRUE(packets) << "no counter holds the file's 32 packets";
    EXPECT_EQ(text.substr(text.size() - 2), "\r\n");
    // A path that cannot be written: the failure is shown.
    std::filesystem::create_directories(Scratch("folder.txt"));
    wxTEST_DIALOG(Command(ID_SAVE_COUNTERS), ExpectSaveFile(Scratch("folder.txt"), 0),
                  ExpectMessage("Save to file failed!"));
}

}  // namespace
