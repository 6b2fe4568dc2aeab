#include <gtest/gtest.h>
#include <wx/aui/auibar.h>
#include <wx/aui/auibook.h>
#include <wx/button.h>
#include <wx/filedlg.h>
#include <wx/stattext.h>
#include <wx/treectrl.h>
#include <wx/uiaction.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <functional>
#include <set>
#include <string>
#include <memory>

#include "gui/base/BitmapCache.h"
#include "gui/base/SharedHelpers.h"
#include "gui/kit/GroupTable.h"
#include "gui/base/UpdateEvent.h"
#include "gui/hosts/OverviewPanels.h"
#include "gui/kit/MessageDialogEx.h"
#include "gui/kit/WaitPanel.h"
#include "gui/packet/DetailTreeCtrl.h"
#include "gui/packet/PacketCommandIds.h"
#include "gui/packet/PacketHexCtrl.h"
#include "gui/packet/PacketPanel.h"
#include "gui/shell/AdapterDlg.h"
#include "gui/shell/CaptureOptionDlg.h"
#include "gui/shell/CapturePanel.h"
#include "gui/shell/CaptureStatusPnl.h"
#include "gui/shell/MainFrame.h"
#include "gui/shell/MainStatusBar.h"
#include "probecore/engine/CaptureObjLocal.h"
#include "probecore/include/ICaptureObj.h"
#include "probecore/include/IDissectConfig.h"
#include "probecore/include/IDissectEngine.h"
#include "probecore/include/ITraceFileObj.h"
#include "probecore/include/ITraceFileObjManager.h"
#include "tests/gui/shell/LiveFrameTest.h"

namespace {

using guitest::kCaptures;

// The main frame monitoring one end of a veth pair made for the test.
class CaptureCommandsTest : public LiveFrameTest {
protected:
    void SetUp() override {
        LiveFrameTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) {
            return;
        }
        m_frame->Bind(
            wxEVT_UPDATE_UI, [this](wxUpdateUIEvent& event) { m_climbed.insert(event.GetId()); }, ID_PACKET_LIST,
            ID_PACKET_LAST);
    }
    wxAuiNotebook* Notebook() const { return m_frame->GetNotebook(); }
    void Command(int id, bool checked = false) {
        wxCommandEvent event(wxEVT_MENU, id);
        event.SetInt(checked ? 1 : 0);
        m_frame->GetEventHandler()->ProcessEvent(event);
        guitest::Settle();
    }
    // Options stored without the dialog at each start.
    void StoreOptions(const std::function<void(CaptureConfig&)>& change) {
        CaptureConfig config = ShellTestEngine::General().GetCaptureConfig();
        config.showDialog = false;
        change(config);
        ShellTestEngine::General().SetCaptureConfig(config);
    }
    // Sends frames until the capture has kept at least count packets.
    bool CaptureFrames(uint64_t count) {
        return guitest::PumpUntil(
            [&] {
                m_veth->Send(10, 120);
                CaptureStatistics s;
                return Capture().GetStatistics(s).packetsCaptured >= count;
            });
    }
    // Auto-save into a folder of the test's home, which it returns: files of prefix,
    // a 1 MB buffer each, count files at most.
    std::string StoreAutoSave(const std::wstring& prefix, int count) {
        const std::string folder = guitest::TestHome() + "auto/";
        std::filesystem::create_directories(folder);
        StoreOptions([&](CaptureConfig& config) {
            config.bufferSize = 1;
            config.autoSaveEnable = true;
            config.autoSavePath = wxString(folder).ToStdWstring();
            config.autoSavePrefix = prefix;
            config.autoSaveCount = count;
        });
        return folder;
    }
    CaptureStatusPnl* StatusView() const { return guitest::FindChild<CaptureStatusPnl>(m_frame); }
    // Whether the Capture tab shows the recording dot as it is (not greyed).
    bool CaptureTabRecords() const {
        const int index = Notebook()->GetPageIndex(guitest::FindChild<CapturePanel>(m_frame));
        if (index < 0) {
            return false;
        }
        const wxImage shown = Notebook()->GetPageBitmap(index).ConvertToImage();
        const wxImage dot = BitmapCache::Instance()->GetBitmap("capture.png")->ConvertToImage();
        return shown.IsOk() && shown.GetSize() == dot.GetSize() &&
               std::equal(shown.GetData(), shown.GetData() + 3 * dot.GetWidth() * dot.GetHeight(), dot.GetData());
    }

    // The packet pane's tools: each keeps the state the pane gives it, and no
    // update-UI event of the packet folder's ids climbs to the frame (whose own
    // commands once shared those numbers).
    PacketPanel* PaneOfPage(size_t index) const {
        return guitest::FindChild<PacketPanel>(m_frame->GetNotebook()->GetPage(index));
    }
    // A click on a tool: a check tool flips before its command goes out.
    static void Click(PacketPanel* pane, int id) {
        wxAuiToolBar* tools = pane->GetToolBar();
        if (tools->FindTool(id)->GetKind() == wxITEM_CHECK) {
            tools->ToggleTool(id, !tools->GetToolToggled(id));
        }
        wxCommandEvent event(wxEVT_MENU, id);
        event.SetEventObject(tools);
        tools->GetEventHandler()->ProcessEvent(event);
    }
    // Lets the toolbar ask every tool's state, as it does when idle.
    static void AskStates(PacketPanel* pane) {
        pane->GetToolBar()->UpdateWindowUI(wxUPDATE_UI_FROMIDLE);
        guitest::Settle();
    }

    // Toggles every tool of pane and reads each state back after the toolbar has
    // asked for it.
    void ToggleEachTool(PacketPanel* pane, const char* where) {
        SCOPED_TRACE(where);
        wxAuiToolBar* tools = pane->GetToolBar();
        struct CheckTool {
            int id;
            std::function<bool()> state;
        };
        std::vector<CheckTool> checks = {
            {ID_PKT_SHOW_DETAIL, [pane] { return pane->IsDetailShown(); }},
            {ID_PKT_SHOW_HEX, [pane] { return pane->IsHexShown(); }},
            {ID_PKT_COLORIZE, [] { return GetConfigManager()->GetDissectConfig()->IsColorize(); }},
        };
        if (pane->IsLive()) {
            checks.push_back({ID_PKT_AUTO_SCROLL, [pane] { return pane->IsAutoScroll(); }});
        }
        for (const CheckTool& tool : checks) {
            SCOPED_TRACE(tool.id - ID_PACKET_LIST);
            for (int round = 0; round < 2; ++round) {
                AskStates(pane);
                const bool before = tools->GetToolToggled(tool.id);
                Click(pane, tool.id);
                AskStates(pane);
                EXPECT_EQ(tools->GetToolToggled(tool.id), !before);
                EXPECT_EQ(tool.state(), !before);
                EXPECT_TRUE(tools->GetToolEnabled(tool.id));
            }
        }
        // The plain tools that are always there stay enabled.
        for (int id : {ID_PKT_ORIENTATION, ID_PKT_GOTO, ID_PKT_FIND, ID_PKT_DECODE_OPTIONS, ID_PKT_APPLY_FILTER,
                       ID_PKT_MAKE_FILTER}) {
            EXPECT_TRUE(tools->GetToolEnabled(id)) << id - ID_PACKET_LIST;
        }
        const bool vertical = pane->IsOrientationVertical();
        Click(pane, ID_PKT_ORIENTATION);
        AskStates(pane);
        EXPECT_NE(pane->IsOrientationVertical(), vertical);
        EXPECT_TRUE(tools->GetToolEnabled(ID_PKT_ORIENTATION));
        // No history, no filter: back, forward and remove are disabled.
        for (int id : {ID_PKT_GO_BACK, ID_PKT_GO_FORWARD, ID_PKT_REMOVE_FILTER}) {
            EXPECT_FALSE(tools->GetToolEnabled(id)) << id - ID_PACKET_LIST;
        }
        // The popups' entries are answered by their windows: the tree's are plain
        // (never checked: a check on a plain entry is a toolkit assertion), the
        // hex view's carry their marks.
        for (int id : {ID_TREE_COPY_TREE, ID_TREE_COLLAPSE_ALL, ID_TREE_EXPAND_ALL}) {
            wxUpdateUIEvent event(id);
            event.SetEventObject(pane->GetTree());
            EXPECT_TRUE(pane->GetTree()->GetEventHandler()->ProcessEvent(event));
            EXPECT_FALSE(event.GetSetChecked()) << id - ID_PACKET_LIST;
        }
        wxUpdateUIEvent ascii(ID_HEX_ASCII);
        EXPECT_TRUE(pane->GetHex()->GetEventHandler()->ProcessEvent(ascii));
        EXPECT_TRUE(ascii.GetSetChecked() && ascii.GetChecked());
        EXPECT_TRUE(m_climbed.empty()) << "update-UI of id " << *m_climbed.begin() - ID_PACKET_LIST
                                       << " reached the main frame";
    }

    std::set<int> m_climbed;  // packet-folder update-UI ids that reached the frame
};

TEST_F(CaptureCommandsTest, CaptureFillsItsPageAndStatusThenStops) {
    // Start with the options dialog: Cancel starts nothing, OK starts.
    wxTEST_DIALOG(Command(ID_START_CAPTURE), wxExpectDismissableModal<CaptureOptionDlg>(wxID_CANCEL));
    EXPECT_TRUE(Capture().IsStopped());
    EXPECT_EQ(Notebook()->GetPageCount(), 1u);
    wxTEST_DIALOG(Command(ID_START_CAPTURE), wxExpectDismissableModal<CaptureOptionDlg>(wxID_OK));
    ASSERT_FALSE(Capture().IsStopped());
    ASSERT_EQ(Notebook()->GetPageCount(), 2u);
    EXPECT_NE(dynamic_cast<CapturePanel*>(Notebook()->GetPage(1)), nullptr);
    EXPECT_EQ(Notebook()->GetSelection(), 1);

    ASSERT_TRUE(CaptureFrames(50));
    CaptureStatusPnl* status = StatusView();
    ASSERT_NE(status, nullptr);
    // The view's own one-second timer brings the counters.
    ASSERT_TRUE(guitest::PumpUntil([&] { return status->GetStatistics().packetsCaptured >= 50; }));
    EXPECT_EQ(status->GetStatistics().packetsSeen, status->GetStatistics().packetsCaptured);
    GroupTable* table = status->GetTable();
    EXPECT_EQ(table->GetCellValue(0, 1), FormatCount64(status->GetStatistics().packetsSeen));
    EXPECT_EQ(table->GetCellValue(2, 1), "0");
    EXPECT_EQ(table->GetCellValue(5, 1), "N/A");
    EXPECT_TRUE(status->GetBufferGauge()->GetText().EndsWith("%"));
    guitest::Settle();
    guitest::SaveScreenshot(m_frame, "shell_capture_page_during_capture");

    EXPECT_TRUE(CaptureTabRecords());

    // Stop: the page stays, the counters freeze while the timer runs on; the tab
    // no longer shows the recording dot.
    Command(ID_STOP_CAPTURE);
    EXPECT_TRUE(Capture().IsStopped());
    EXPECT_FALSE(CaptureTabRecords()) << "the Capture tab still shows the recording dot";
    EXPECT_TRUE(Capture().HasUnsavedData());
    guitest::Settle();
    const CaptureStatistics frozen = status->GetStatistics();
    m_veth->Send(20, 120);
    guitest::Settle();
    EXPECT_EQ(status->GetStatistics().packetsCaptured, frozen.packetsCaptured);
    EXPECT_EQ(status->GetStatistics().duration, frozen.duration);

    // Closing the page with unsaved packets: Cancel keeps it; No discards them.
    wxTEST_DIALOG(Command(wxID_CLOSE), ExpectMessage("save the capture buffer", wxID_CANCEL));
    EXPECT_EQ(Notebook()->GetPageCount(), 2u);
    wxTEST_DIALOG(Command(wxID_CLOSE), ExpectMessage("save the capture buffer", wxID_NO));
    EXPECT_EQ(Notebook()->GetPageCount(), 1u);
    EXPECT_FALSE(Capture().HasUnsavedData());
}

TEST_F(CaptureCommandsTest, SaveQuestionsGuardTheCapturedPackets) {
    StoreOptions([](CaptureConfig&) {});
    Command(ID_START_CAPTURE);
    ASSERT_FALSE(Capture().IsStopped());
    // Running, nothing unsaved yet is impossible once packets came; before they
    // come, closing asks to stop: No keeps page and capture.
    if (!Capture().HasUnsavedData()) {
        wxTEST_DIALOG(Command(wxID_CLOSE), wxExpectDismissableModal<MessageDialogEx>(wxID_NO));
        EXPECT_EQ(Notebook()->GetPageCount(), 2u);
        EXPECT_FALSE(Capture().IsStopped());
    }
    ASSERT_TRUE(CaptureFrames(30));

    // Start again with unsaved packets: Cancel leaves the capture running.
    Command(ID_STOP_CAPTURE);
    wxTEST_DIALOG(Command(ID_START_CAPTURE), ExpectMessage("save the capture buffer", wxID_CANCEL));
    EXPECT_TRUE(Capture().IsStopped());
    EXPECT_TRUE(Capture().HasUnsavedData());

    // Save As on the stopped capture page proposes capture_1 and clears the flag.
    const std::string saved = guitest::TestHome() + "capture_1.pcap";
    wxTEST_DIALOG(Command(wxID_SAVEAS), ExpectSaveFile(saved, 1));
    EXPECT_TRUE(std::filesystem::exists(saved));
    EXPECT_FALSE(Capture().HasUnsavedData());
    ITraceFileObj* copy = IModuleRoot::GetTraceFileObjManager()->GetTraceFileObj(saved);
    ASSERT_EQ(copy->Load(saved, nullptr, nullptr), 1u);
    EXPECT_GE(copy->GetDissectEngine()->GetPacketCount(), 30u);
    IModuleRoot::GetTraceFileObjManager()->CloseTraceFileObj(saved);

    // A new capture, then exit. Cancel (Esc) keeps the program and the capture
    // running; Yes with a cancelled save keeps the program and the packets; No
    // discards them and exits.
    Command(ID_START_CAPTURE);
    ASSERT_TRUE(CaptureFrames(10));
    wxTEST_DIALOG(m_frame->Close(), ExpectMessage("save the capture buffer", wxID_CANCEL));
    guitest::Settle();
    ASSERT_TRUE(m_frame);
    EXPECT_FALSE(Capture().IsStopped());
    EXPECT_TRUE(Capture().HasUnsavedData());
    wxTEST_DIALOG(m_frame->Close(), ExpectMessage("save the capture buffer", wxID_YES),
                  wxExpectModal<wxFileDialog>(wxString(), wxID_CANCEL));
    guitest::Settle();
    ASSERT_TRUE(m_frame);
    EXPECT_TRUE(Capture().HasUnsavedData());
    wxTEST_DIALOG(
        {
            m_frame->Close();
            guitest::PumpUntil([&] { return !m_frame; });
        },
        ExpectMessage("save the capture buffer", wxID_NO));
    EXPECT_FALSE(m_frame);
    EXPECT_FALSE(Capture().HasUnsavedData());
}

TEST_F(CaptureCommandsTest, AutoSaveWritesNumberedFilesAndTheStatusShowsTheLast) {
    const std::string folder = StoreAutoSave(L"run_", 2);
    Command(ID_START_CAPTURE);
    ASSERT_FALSE(Capture().IsStopped());
    CaptureStatusPnl* status = StatusView();
    ASSERT_NE(status, nullptr);
    // 1 MB of 1400-byte frames fills the buffer after about 750.
    const bool saved = guitest::PumpUntil(
        [&] {
            m_veth->Send(100, 1400);
            return !status->GetStatistics().lastFileName.empty();
        });
    ASSERT_TRUE(saved);
    const wxString last = status->GetTable()->GetCellValue(5, 1);
    EXPECT_TRUE(last.StartsWith(folder + "run_")) << last;
    EXPECT_TRUE(std::filesystem::exists(std::string(last.utf8_str())));
    Command(ID_STOP_CAPTURE);
}

// Stop Capture and exit wait on the window's thread until the file auto-save is
// writing is whole; meanwhile the kit's wait panel is on screen, painted before
// the thread blocked, and it is gone once the stop returns; a stop that has no
// file to wait for shows none. The writer is held on
// its first file until the panel has painted, so the wait lasts as long as it
// must on any machine.
TEST_F(CaptureCommandsTest, AStopWaitingForAFileBeingWrittenShowsTheWaitPanel) {
    StoreAutoSave(L"wait_", 5);
    auto* local = dynamic_cast<CaptureObjLocal*>(&Capture());
    ASSERT_NE(local, nullptr);
    const struct {
        const char* name;
        const wchar_t* prefix;  // files of its own: no question about the last way's
        std::function<void()> stop;
    } stops[] = {
        {"Stop Capture", L"wait_", [&] { Command(ID_STOP_CAPTURE); }},
        {"exit", L"exit_",
         [&] {
             Capture().ClearUnsavedData();  // no save question first
             m_frame->Close();
             guitest::WaitUntil([&] { return !m_frame; }, "the main frame gone");
         }},
    };
    {
        // A stop with no file being written shows none.
        guitest::EventCount panelShows(wxEVT_SHOW, [](wxEvent& event) {
            auto* window = dynamic_cast<wxWindow*>(event.GetEventObject());
            return window != nullptr && window->GetName() == kWaitPanelName;
        });
        Command(ID_START_CAPTURE);
        ASSERT_TRUE(CaptureFrames(10));
        Command(ID_STOP_CAPTURE);
        EXPECT_TRUE(Capture().IsStopped());
        EXPECT_EQ(panelShows.Count(), 0) << "a wait panel over a stop that did not wait";
    }
    for (const auto& way : stops) {
        SCOPED_TRACE(way.name);
        StoreAutoSave(way.prefix, 5);
        std::atomic<bool> held{false};
        guitest::Gate painted;
        local->SetWriteHold([&] {
            held = true;
            painted.Wait("the wait panel painted over a stop that waits for the file being written");
        });
        bool stopping = false;
        bool shownWhileHeld = false;
        guitest::EventCount panelPaints(wxEVT_PAINT, [&](wxEvent& event) {
            auto* window = dynamic_cast<wxWindow*>(event.GetEventObject());
            wxWindow* top = window != nullptr ? wxGetTopLevelParent(window) : nullptr;
            if (!stopping || top == nullptr || top->GetName() != kWaitPanelName) {
                return false;
            }
            if (!painted.IsOpen()) {
                shownWhileHeld = top->IsShown();
                painted.Open();
            }
            return true;
        });
        Capture().ClearUnsavedData();  // the last way's packets: no save question at the start
        Command(ID_START_CAPTURE);
        ASSERT_FALSE(Capture().IsStopped());
        // 1 MB of 1400-byte frames fills the buffer after about 750.
        ASSERT_TRUE(guitest::PumpUntil([&] {
            m_veth->Send(100, 1400);
            return held.load();
        }));
        stopping = true;
        way.stop();
        stopping = false;
        local->SetWriteHold({});
        EXPECT_TRUE(Capture().IsStopped());
        EXPECT_GE(panelPaints.Count(), 1) << "no wait panel painted while the stop waited";
        EXPECT_TRUE(shownWhileHeld);
        for (wxWindow* top : wxTopLevelWindows) {
            EXPECT_FALSE(top->GetName() == kWaitPanelName && top->IsShown() && !wxPendingDelete.Member(top))
                << "the wait panel stayed after the stop";
        }
    }
}

// Auto-save numbers its files from 1 at every start. A capture into a folder that
// holds an earlier capture's files asks first, naming them and how many: Cancel and
// Esc start nothing and leave every file as it was, byte for byte; Replace starts
// the capture, which writes them anew.
TEST_F(CaptureCommandsTest, ACaptureIntoEarlierFilesAsksBeforeReplacingThem) {
    const std::string folder = StoreAutoSave(L"again_", 2);
    const std::string files[] = {folder + "again_1.pcap", folder + "again_2.pcap"};
    // Sends until the capture ends by its file count.
    const auto captureToTheEnd = [&] {
        return guitest::PumpUntil([&] {
            m_veth->Send(100, 1400);
            return Capture().IsStopped();
        });
    };
    const auto bytesOf = [](const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    };
    {
        guitest::NoModalBox none;  // an empty folder: no question
        Command(ID_START_CAPTURE);
    }
    ASSERT_FALSE(Capture().IsStopped());
    ASSERT_TRUE(captureToTheEnd());
    const std::string earlier[] = {bytesOf(files[0]), bytesOf(files[1])};
    ASSERT_FALSE(earlier[1].empty());
    CaptureStatistics statistics;
    ASSERT_EQ(Capture().GetStatistics(statistics).stopReason, CaptureStopReason::FileCount);

    const struct {
        const char* name;
        std::function<void(wxDialog&)> answer;
        bool starts;
    } ways[] = {
        {"Cancel", [](wxDialog& box) { guitest::Click(box.FindWindow(wxID_CANCEL)); }, false},
        {"Esc", [](wxDialog&) { wxUIActionSimulator().Char(WXK_ESCAPE); }, false},
        {"Replace", [](wxDialog& box) { guitest::Click(box.FindWindow(wxID_YES)); }, true},
    };
    for (const auto& way : ways) {
        SCOPED_TRACE(way.name);
        Capture().ClearUnsavedData();  // no question about the buffer first
        wxString message;
        wxString replaceLabel;
        bool answered = false;
        guitest::ModalAnswer answer([&](wxDialog& shown) {
            if (auto* box = dynamic_cast<MessageDialogEx*>(&shown)) {
                message = box->GetMessage();
            }
            if (wxWindow* replace = shown.FindWindow(wxID_YES)) {
                replaceLabel = replace->GetLabel();
            }
            ASSERT_TRUE(guitest::PumpUntil([&] { return shown.IsActive(); })) << "the box never took the keyboard";
            if (way.starts) {
                guitest::SaveScreen("shell_replace_earlier_capture_files");
            }
            way.answer(shown);
            answered = guitest::PumpUntil([&] { return !shown.IsModal(); });
            if (!answered) {
                shown.EndModal(wxID_ABORT);
            }
        });
        Command(ID_START_CAPTURE);
        EXPECT_EQ(answer.Count(), 1) << "no question before the files were replaced";
        EXPECT_TRUE(answered) << "the answer left the box open";
        EXPECT_TRUE(message.Contains(wxString::Format("%s already holds 2 files", folder.substr(0, folder.size() - 1))))
            << message;
        EXPECT_TRUE(message.Contains("\nagain_1.pcap\nagain_2.pcap\n")) << message;
        // What Replace removes, and what stays.
        EXPECT_TRUE(message.Contains("Replace removes these files as the capture starts. Every other file in the "
                                     "folder stays, an earlier capture's files numbered above 2 among them"))
            << message;
        EXPECT_EQ(replaceLabel, "&Replace");
        EXPECT_EQ(!Capture().IsStopped(), way.starts);
        if (way.starts) {
            ASSERT_TRUE(captureToTheEnd());
            EXPECT_EQ(Capture().GetStatistics(statistics).stopReason, CaptureStopReason::FileCount);
            for (int n = 0; n < 2; ++n) {
                EXPECT_NE(bytesOf(files[n]), earlier[n]) << files[n] << " not replaced";
            }
        } else {
            for (int n = 0; n < 2; ++n) {
                EXPECT_EQ(bytesOf(files[n]), earlier[n]) << files[n];
            }
        }
    }
}

TEST_F(CaptureCommandsTest, ACaptureThatStopsByItselfSaysWhyAndAShortOneItsRealFigures) {
    const std::string folder = guitest::TestHome() + "auto/";
    std::filesystem::create_directories(folder);
    struct Case {
        bool autoSave;
        const char* why;
    };
    for (const Case& c : {Case{false, "its buffer is full"}, Case{true, "auto-save wrote its last file"}}) {
        SCOPED_TRACE(c.why);
        StoreOptions([&](CaptureConfig& config) {
            config.bufferSize = 1;
            config.autoSaveEnable = c.autoSave;
            config.autoSavePath = wxString(folder).ToStdWstring();
            config.autoSavePrefix = L"self_";
            config.autoSaveCount = 1;
        });
        Command(ID_START_CAPTURE);
        ASSERT_FALSE(Capture().IsStopped());
        CaptureStatusPnl* status = StatusView();
        ASSERT_NE(status, nullptr);
        EXPECT_FALSE(status->GetStopText()->IsShown());
        // 1 MB of 1400-byte frames fills the buffer after about 750.
        ASSERT_TRUE(guitest::PumpUntil(
            [&] {
                m_veth->Send(100, 1400);
                return Capture().IsStopped();
            }));
        ASSERT_TRUE(guitest::PumpUntil([&] { return status->GetStopText()->IsShown(); }));
        EXPECT_TRUE(status->GetStopText()->GetLabel().Contains(c.why)) << status->GetStopText()->GetLabel();
        EXPECT_TRUE(guitest::PumpUntil([&] { return !CaptureTabRecords(); }))
            << "the Capture tab still shows the recording dot";
        ASSERT_TRUE(guitest::PumpUntil(
            [&] { return m_frame->GetMainStatusBar()->GetStatusText(0).Contains(c.why); }))
            << m_frame->GetMainStatusBar()->GetStatusText(0);
        Capture().ClearUnsavedData();
        Command(wxID_CLOSE);
        // It used to stay on every page after the capture page was closed.
        EXPECT_TRUE(guitest::PumpUntil(
            [&, why = c.why] { return !m_frame->GetMainStatusBar()->GetStatusText(0).Contains(why); }))
            << m_frame->GetMainStatusBar()->GetStatusText(0);
    }

    // A capture shorter than a minute: its duration to the millisecond (a short
    // capture does not read 00:00:00), a rate while it runs. However long a loaded
    // machine takes to bring 50 frames in, the figures are the capture's own.
    StoreOptions([](CaptureConfig& config) { config.autoSaveEnable = false; });
    CaptureStatistics running;
    CaptureStatistics s;
    Command(ID_START_CAPTURE);
    m_veth->Send(50, 100);
    uint32_t rate = 0;
    ASSERT_TRUE(guitest::PumpUntil([&] {
        Capture().GetStatistics(running);
        rate = std::max(rate, running.rate);
        return running.packetsCaptured >= 50;
    }));
    Command(ID_STOP_CAPTURE);
    Capture().GetStatistics(s);
    ASSERT_LT(s.duration, 60000000000u) << "the capture ran a minute: no milliseconds to see";
    EXPECT_GT(rate, 0u);
    EXPECT_GT(s.duration, 0u);
    EXPECT_EQ(s.stopReason, CaptureStopReason::User);
    CaptureStatusPnl* status = StatusView();
    ASSERT_NE(status, nullptr);
    ASSERT_TRUE(guitest::PumpUntil([&] { return status->GetStatistics().duration == s.duration; }));
    const unsigned ms = static_cast<unsigned>(s.duration / 1000000);
    EXPECT_EQ(status->GetTable()->GetCellValue(7, 1), wxString::Format("00:00:%02u.%03u", ms / 1000, ms % 1000));
    EXPECT_FALSE(status->GetStopText()->IsShown()) << "the user stopped it: nothing to say";
    Capture().ClearUnsavedData();
}

TEST_F(CaptureCommandsTest, SwitchingAdapterIsRefusedWhileCapturing) {
    // Switching is refused while a capture runs.
    StoreOptions([](CaptureConfig&) {});
    Command(ID_START_CAPTURE);
    wxTEST_DIALOG(Command(ID_SWITCH_ADAPTER), ExpectMessage("please stop capture first"));
    Command(ID_STOP_CAPTURE);
    if (Capture().HasUnsavedData()) {
        wxTEST_DIALOG(Command(wxID_CLOSE), ExpectMessage("save the capture buffer", wxID_NO));
    }
}

// A failed switch logs what failed, then what it left: the new adapter could not
// be opened (the monitor reads its old one on), or no receive thread restarted on
// it (the monitor is stopped).
TEST_F(CaptureCommandsTest, AFailedSwitchLogsWhetherTheMonitorKeptItsAdapterOrStopped) {
    ShellTestEngine::General().SetAdapterName(m_adapter.name);
    AdapterInfo missing = m_adapter;
    missing.name = "tarvine-gone0";
    missing.description = "tarvine-gone0";
    struct Case {
        const AdapterInfo* adapter;
        bool noThreads;
        std::string failed;   // the line that says what failed
        std::string follows;  // the line after it
        bool reads;           // the monitor counts the pair's frames afterwards
    };
    const std::string opening = "Opening the adapter tarvine-gone0 failed during switching adapter!";
    const std::string restart = "Restart failed during switching adapter!";
    const Case cases[] = {
        {&missing, false, opening, "The monitor goes on with the adapter " + m_adapter.name + ".", true},
        {&m_adapter, true, restart,
         "The monitor is stopped: The thread receiving the adapter's packets could not be started.", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.follows);
        const size_t logged = ReadLog().size();
        {
            std::unique_ptr<guitest::NoNewThreads> failing;
            if (c.noThreads) {
                failing = std::make_unique<guitest::NoNewThreads>();
            }
            bool switched = true;
            wxTEST_DIALOG(switched = m_frame->RestartMonitor(*c.adapter, true),
                          ExpectMessage("Something wrong during opening adapter: " + c.adapter->description));
            EXPECT_FALSE(switched);
        }
        const std::string log = ReadLog().substr(logged);
        const size_t fixed = log.find(c.failed + "\n");
        ASSERT_NE(fixed, std::string::npos) << log;
        EXPECT_EQ(log.find(c.failed == opening ? restart : opening), std::string::npos) << log;
        const size_t next = log.find('\n', fixed) + 1;
        const std::string line = log.substr(next, log.find('\n', next) - next);
        EXPECT_TRUE(line.ends_with(c.follows)) << log;
        if (c.reads) {
            const uint64_t before = ShellTestEngine::Monitor().GetTotalPackets();
            m_veth->Send(5, 100);
            EXPECT_TRUE(guitest::PumpUntil(
                [&] { return ShellTestEngine::Monitor().GetTotalPackets() >= before + 5; }));
        } else {
            EXPECT_EQ(ShellTestEngine::Monitor().GetTotalPackets(), 0u);  // reset, and nothing reads
        }
    }
}

TEST_F(CaptureCommandsTest, EachToolKeepsItsStateWithAndWithoutACaptureAndAHiddenStatusBar) {
    Command(ID_SHOW_STATUSBAR, false);
    ASSERT_EQ(m_frame->GetStatusBar(), nullptr);
    m_frame->OpenTraceFile(std::filesystem::canonical(kCaptures + "dns.pcap").string());
    ASSERT_TRUE(guitest::PumpUntil([&] { return m_frame->GetPostAnalysisCount() == 0; }));
    PacketPanel* tracePane = PaneOfPage(1);
    ASSERT_NE(tracePane, nullptr);
    ToggleEachTool(tracePane, "trace page, no capture, status bar hidden");

    CaptureConfig config = ShellTestEngine::General().GetCaptureConfig();
    config.showDialog = false;
    ShellTestEngine::General().SetCaptureConfig(config);
    Command(ID_START_CAPTURE);
    ICaptureObj* capture = IModuleRoot::GetCaptureObj();
    ASSERT_FALSE(capture->IsStopped());
    m_veth->Send(20, 100);
    PacketPanel* livePane = nullptr;
    for (size_t i = 0; i < m_frame->GetNotebook()->GetPageCount() && livePane == nullptr; ++i) {
        PacketPanel* pane = PaneOfPage(i);
        livePane = pane != nullptr && pane->IsLive() ? pane : nullptr;
    }
    ASSERT_NE(livePane, nullptr);
    ToggleEachTool(livePane, "capture page, capture running, status bar hidden");
    m_frame->GetNotebook()->SetSelection(1);
    guitest::Settle();
    ToggleEachTool(tracePane, "trace page, capture running, status bar hidden");

    Command(ID_SHOW_STATUSBAR, true);
    ASSERT_NE(m_frame->GetStatusBar(), nullptr);
    ToggleEachTool(tracePane, "trace page, capture running, status bar shown");
    capture->Stop();
    guitest::Settle();
    ToggleEachTool(livePane, "capture page, capture stopped, status bar shown");
}

// The status bar's start time is the main window's making and its duration counts
// from there through Reset All and Switch Adapter; the physical overview shows
// the traffic's time since the reset.
TEST_F(CaptureCommandsTest, ResetAllAndSwitchAdapterKeepTheStatusBarsStartTimeAndDuration) {
    MainStatusBar* bar = m_frame->GetMainStatusBar();
    const wxString madeAt = bar->GetStatusText(2);
    auto* physical = guitest::FindChild<PhyOverviewPnl>(m_frame);
    ASSERT_NE(physical, nullptr);
    auto physicalDuration = [&] {
        UpdateEvent tick(0);
        physical->GetEventHandler()->ProcessEvent(tick);
        return physical->GetValue("General", "Duration");
    };
    // Frames over two seconds apart: the overview's duration covers them. About
    // time: the pause is the span the duration must show.
    m_veth->Send(5, 100);
    guitest::Pump(2100);
    m_veth->Send(5, 100);
    ASSERT_TRUE(WaitForMonitorToSettle(ShellTestEngine::Monitor()));
    ASSERT_FALSE(physicalDuration().StartsWith("00:00:00")) << physicalDuration();
    const std::function<void()> changes[] = {
        [&] { m_frame->ResetMonitor(); },
        [&] { ASSERT_TRUE(m_frame->RestartMonitor(ListedAdapter(m_veth->Name()), true)); },
    };
    for (const auto& change : changes) {
        change();
        EXPECT_EQ(bar->GetStatusText(2), madeAt) << "the start time stays the window's";
        const wxString duration = bar->GetStatusText(1);
        EXPECT_TRUE(duration.StartsWith("Duration: 00:00:") && duration >= "Duration: 00:00:02") << duration;
        m_veth->Send(5, 100);
        ASSERT_TRUE(WaitForMonitorToSettle(ShellTestEngine::Monitor()));
        EXPECT_TRUE(physicalDuration().StartsWith("00:00:00")) << "since the reset: " << physicalDuration();
    }
}

TEST_F(CaptureCommandsTest, EveryDialogOfTheMainFrameShowsItsControlsWholeAtEveryOpen) {
    for (int open = 1; open <= 2; ++open) {
        const std::string suffix = "_open" + std::to_string(open);
        std::vector<guitest::DialogLook> looks;
        {
            guitest::ModalAnswer answer([&](wxDialog& dialog) {
                looks.push_back(guitest::LookAtDialog(dialog, "capture_options" + suffix));
                dialog.EndModal(wxID_CANCEL);
            });
            Command(ID_CAPTURE_OPTIONS);
        }
        {
            guitest::ModalAnswer answer([&](wxDialog& dialog) {
                looks.push_back(guitest::LookAtDialog(dialog, "about" + suffix));
                dialog.EndModal(wxID_CANCEL);
            });
            Command(wxID_ABOUT);
        }
        {
            // The warning first, then the adapters.
            guitest::ModalAnswer answer([&](wxDialog& dialog) {
                const bool adapters = dynamic_cast<AdapterDlg*>(&dialog) != nullptr;
                looks.push_back(guitest::LookAtDialog(dialog, (adapters ? "switch_adapter" : "switch_adapter_warning") + suffix));
                dialog.EndModal(adapters ? wxID_CANCEL : wxID_YES);
            });
            Command(ID_SWITCH_ADAPTER);
            EXPECT_EQ(answer.Count(), 2);
        }
        {
            guitest::ModalAnswer answer([&](wxDialog& dialog) {
                looks.push_back(guitest::LookAtDialog(dialog, "reset_all_warning" + suffix));
                dialog.EndModal(wxID_NO);
            });
            Command(ID_RESET_ALL);
        }
        ASSERT_EQ(looks.size(), 5u);
        for (const guitest::DialogLook& look : looks) {
            guitest::ExpectDialogWhole(look);
        }
        // The adapter tree shows more than a few rows.
        EXPECT_GE(looks[3].treeClient.y, 160) << looks[3].name;
    }
}

}  // namespace
