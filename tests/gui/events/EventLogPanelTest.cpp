// The event log view on real pages: a trace-file page whose engine raised the
// configured packet events over a shared capture, the live monitor page on a test
// veth pair (a full log that overwrites, auto scroll, Clean Events), and a monitor
// page whose monitoring never started.
#include <gtest/gtest.h>
#include <wx/aui/auibar.h>
#include <wx/choice.h>
#include <wx/filefn.h>
#include <wx/menu.h>
#include <wx/sizer.h>
#include <wx/uiaction.h>

#include <memory>
#include <string>

#include "gui/base/MonitorPageContext.h"
#include "gui/base/SharedHelpers.h"
#include "gui/base/TracePageContext.h"
#include "gui/base/UpdateEvent.h"
#include "gui/events/EventLogPanel.h"
#include "gui/hosts/LayeredPanel.h"
#include "gui/kit/DataViewCtrlEx.h"
#include "gui/kit/GuiConfig.h"
#include "gui/kit/Notebook.h"
#include "gui/shell/MonitorPanel.h"
#include "gui/shell/TraceFilePanel.h"
#include "probecore/include/IConfigManager.h"
#include "probecore/include/IEventManager.h"
#include "probecore/include/IEventSetting.h"
#include "probecore/include/IModuleRoot.h"
#include "probecore/include/IMonitorObj.h"
#include "probecore/include/IPktEventConfig.h"
#include "probecore/include/ITraceFileObj.h"
#include "probecore/include/ITraceFileObjManager.h"
#include "probecore/include/IVaEngine.h"
#include "probecore/include/PacketEvent.h"
#include "probecore/include/RuleData.h"
#include "tests/gui/shell/LiveVeth.h"
#include "tests/gui/shell/ShellTestKit.h"
#include "tests/gui/support/GuiTestKit.h"

namespace {

using guitest::kCaptures;

PacketEvent MakeEvent(const wchar_t* name, uint32_t severity, int32_t layer, RuleData* rule) {
    PacketEvent event;
    event.name = name;
    event.severity = severity;
    event.belongsTo = layer;
    event.actionKind = ACTION_KIND_NONE;
    event.rules.push_back(rule);
    return event;
}

RuleData* PortRule(const char* ports) {
    auto* rule = new RuleDataPort();
    rule->SetPorts1(PORT_LIST, ports);
    return rule;
}

RuleData* LengthRule(uint32_t minimum, uint32_t maximum) {
    auto* rule = new RuleDataLength();
    rule->SetMinLength(minimum);
    rule->SetMaxLength(maximum);
    return rule;
}

// Sends a menu or tool command to window as its click would.
void Command(wxWindow* window, int id) {
    wxCommandEvent event(wxEVT_MENU, id);
    event.SetEventObject(window);
    window->GetEventHandler()->ProcessEvent(event);
}

// The labels of a menu's entries, separators left out.
std::vector<wxString> Labels(const wxMenu& menu) {
    std::vector<wxString> labels;
    for (const wxMenuItem* item : menu.GetMenuItems()) {
        if (!item->IsSeparator()) {
            labels.push_back(item->GetItemLabelText());
        }
    }
    return labels;
}

bool HasItem(const wxMenu& menu, int id) {
    return menu.FindItem(id) != nullptr;
}

// The page panel of a page kind on a test frame, with the real views the view
// registry makes, the event log among them.
template <class Panel, class Context>
struct PageOnFrame {
    PageOnFrame(Context* page, const char* title)
        : frame(std::make_unique<guitest::TestFrame>(wxSize(1150, 560), title)) {
        panel = new Panel(frame->get(), page);
        page->SetNavigatable(panel);
        auto* sizer = new wxBoxSizer(wxVERTICAL);
        sizer->Add(panel, 1, wxEXPAND);
        (*frame)->SetSizer(sizer);
        (*frame)->Layout();
        const int index = panel->FindIndex("Events");
        auto* view = index >= 0 ? dynamic_cast<EventPanel*>(panel->GetNotebook()->GetPage(index)) : nullptr;
        log = view != nullptr ? view->GetLogPanel() : nullptr;
        guitest::Settle();
    }
    ~PageOnFrame() {
        (*frame)->DestroyChildren();
        guitest::Settle();
    }
    std::unique_ptr<guitest::TestFrame> frame;
    Panel* panel = nullptr;
    EventLogPanel* log = nullptr;
};

class EventLogOnPages : public ::testing::Test {
protected:
    void SetUp() override {
        IModuleRoot::Initialize(guitest::TestHome() + "program");
        SetConfigManager(IModuleRoot::GetConfigManager());
    }
    void TearDown() override {
        if (IMonitorObj* monitor = IModuleRoot::GetMonitorObj()) {
            monitor->Stop();
        }
        SetConfigManager(nullptr);
        IModuleRoot::RealseInstance();
    }
    IConfigManager& Config() { return *IModuleRoot::GetConfigManager(); }
    // A copy of dns.pcap at path, loaded and analysed with a packet event that every
    // DNS packet raises; null (and failed) when it cannot be.
    ITraceFileObj* AnalysedWithADnsEvent(const std::string& path) {
        Config().GetEventSetting()->SetMinInterval(0);
        EXPECT_TRUE(Config().GetPktEventConfig()->AddEvent(MakeEvent(L"DNS traffic", 4, 0, PortRule("53"))));
        EXPECT_TRUE(wxCopyFile(kCaptures + "dns.pcap", path));
        ITraceFileObj* file = IModuleRoot::GetTraceFileObjManager()->GetTraceFileObj(path);
        const bool analysed = file != nullptr && file->Load(path, nullptr, nullptr) == 1u &&
                              file->DoPostAnalysis(nullptr, nullptr) == 1u;
        EXPECT_TRUE(analysed);
        return analysed ? file : nullptr;
    }
};

TEST_F(EventLogOnPages, ATraceFilesEventsWithFiltersCountsMenuAndJump) {
    Config().GetEventSetting()->SetMinInterval(0);  // every matching packet raises its event
    IPktEventConfig& events = *Config().GetPktEventConfig();
    ASSERT_TRUE(events.AddEvent(MakeEvent(L"DNS traffic", 2, 0, PortRule("53"))));
    ASSERT_TRUE(events.AddEvent(MakeEvent(L"Any frame", 1, 2, LengthRule(0, 65535))));

    const std::string path = guitest::TestHome() + "dns.pcap";
    ASSERT_TRUE(wxCopyFile(kCaptures + "dns.pcap", path));
    ITraceFileObj* file = IModuleRoot::GetTraceFileObjManager()->GetTraceFileObj(path);
    ASSERT_EQ(file->Load(path, nullptr, nullptr), 1u);
    ASSERT_EQ(file->DoPostAnalysis(nullptr, nullptr), 1u);
    IVaEngine* engine = file->GetVaEngine();
    IEventManager* manager = engine->GetEventManager();
    const uint32_t raised = manager->GetEventLogCount();
    const uint32_t dns = manager->GetLayerEventCount(0);
    ASSERT_GT(dns, 0u);
    ASSERT_GT(manager->GetLayerEventCount(2), 0u);

    TracePageContext page(path, PAGE_TRACE_FILE, engine, file->GetDissectEngine());
    page.SetTraceFileObj(file);
    {
        PageOnFrame<TraceFilePanel, TracePageContext> shown(&page, "trace events");
        ASSERT_NE(shown.log, nullptr) << "the real event log, not its placeholder";
        EventLogPanel& log = *shown.log;
        EventLogModel& model = *log.GetModel();
        page.NavigateAndUpdate({"Events"}, *std::make_unique<UpdateEvent>(0));
        guitest::Settle();

        // Everything the engine raised, in the layer "All" with every severity.
        ASSERT_EQ(model.GetCount(), raised);
        EXPECT_EQ(log.GetTotalText(), FormatCount(raised));
        EXPECT_EQ(log.GetCountText(1), FormatCount(dns));
        EXPECT_EQ(log.GetCountText(0), FormatCount(raised - dns));
        wxVariant value;
        model.GetValueByRow(value, 0, 7);
        EXPECT_EQ(value.GetString(), "Packet");
        guitest::SaveScreenshot(shown.frame->get(), "events_log_trace_file");

        // A sort by the description puts the "Any frame" rows first.
        ASSERT_TRUE(model.Sort(2, false));
        EXPECT_EQ(model.GetCount(), raised);
        model.GetValueByRow(value, 0, 2);
        EXPECT_EQ(value.GetString(), "Any frame");
        model.GetValueByRow(value, raised - 1, 2);
        EXPECT_EQ(value.GetString(), "DNS traffic");

        // Hiding the minor events keeps the total and the minor count.
        Command(&log, ID_EVENTLOG_SHOW_MINOR);
        EXPECT_EQ(model.GetCount(), raised - dns);
        EXPECT_EQ(log.GetTotalText(), FormatCount(raised));
        EXPECT_EQ(log.GetCountText(1), FormatCount(dns));
        // The tools follow the mask on idle.
        EXPECT_TRUE(
            guitest::PumpUntil([&] { return !log.GetToolBar()->GetToolToggled(ID_EVENTLOG_SHOW_MINOR); }));
        EXPECT_TRUE(log.GetToolBar()->GetToolToggled(ID_EVENTLOG_SHOW_MAJOR));
        Command(&log, ID_EVENTLOG_SHOW_MINOR);
        EXPECT_EQ(model.GetCount(), raised);

        // An overview's layer summary opens the view on the net/transport layer.
        UpdateEvent layer(0);
        layer.m_layer = 1;
        page.NavigateAndUpdate({"Events"}, layer);
        EXPECT_EQ(log.GetLayerChoice()->GetSelection(), 1);
        EXPECT_EQ(model.GetCount(), 0u);
        EXPECT_EQ(log.GetTotalText(), "0");
        // The user picks the application layer.
        log.GetLayerChoice()->SetSelection(0);
        wxCommandEvent choice(wxEVT_CHOICE, ID_EVENTLOG_LAYER);
        choice.SetInt(0);
        log.GetLayerChoice()->GetEventHandler()->ProcessEvent(choice);
        EXPECT_EQ(model.GetCount(), dns);
        EXPECT_EQ(log.GetTotalText(), FormatCount(dns));

        // A DNS event's menu: copy and the exports, a jump to each host, no Clean
        // Events on a trace file.
        wxMenu menu;
        model.BuildContextMenu(0, &menu);
        const EventLog* record = model.Rows().Row(0);
        ASSERT_NE(record, nullptr);
        ASSERT_EQ(record->srcAddress.kind, Address::IPV4);
        const std::vector<wxString> labels = Labels(menu);
        ASSERT_GE(labels.size(), 2u);
        EXPECT_EQ(labels[labels.size() - 2], "Jump to Host " + model.NameOf(record->srcAddress));
        EXPECT_EQ(labels.back(), "Jump to Host " + model.NameOf(record->dstAddress));
        EXPECT_FALSE(HasItem(menu, ID_EVENTLOG_CLEAN));
        // The jump acts on the row the menu was built for: the destination's host
        // list is shown.
        Command(log.GetList(), ID_EVENTLOG_JUMP_DESTINATION);
        guitest::Settle();
        auto* layered = dynamic_cast<LayeredPanel*>(shown.panel->GetNotebook()->GetPage(1));
        ASSERT_NE(layered, nullptr);
        EXPECT_TRUE(layered->IsShownOnScreen());
        EXPECT_EQ(shown.panel->GetCurrent(), (Navigator::Path{1, 1, 1}))
            << "IP Hosts, Net/Transport, Layered View";
    }
}

// The severity icon's column is as narrow as its icon (it took the grid's spare
// width, about 290 pixels, before), and the other columns show their texts whole.
TEST_F(EventLogOnPages, TheIconColumnIsNarrowAndTheDescriptionTakesTheRest) {
    const std::string path = guitest::TestHome() + "dns.pcap";
    ITraceFileObj* file = AnalysedWithADnsEvent(path);
    ASSERT_NE(file, nullptr);
    TracePageContext page(path, PAGE_TRACE_FILE, file->GetVaEngine(), file->GetDissectEngine());
    page.SetTraceFileObj(file);
    {
        PageOnFrame<TraceFilePanel, TracePageContext> shown(&page, "trace events");
        ASSERT_NE(shown.log, nullptr);
        page.NavigateAndUpdate({"Events"}, *std::make_unique<UpdateEvent>(0));
        guitest::Settle();
        DataViewCtrlEx* list = shown.log->GetList();
        ASSERT_GT(list->GetListModel()->GetCount(), 0u);
        EXPECT_LE(list->GetColumn(0)->GetWidth(), 30) << "the icon column";
        EXPECT_GE(list->GetColumn(0)->GetWidth(), 20) << "the icon column";
        // The rest is the other columns': every text whole, no column past the edge.
        for (const std::string& cut : guitest::CutCells(shown.log)) {
            ADD_FAILURE() << cut;
        }
        guitest::SaveScreenshot(shown.log, "events_event_log_columns");
    }
}

// Widening Time by a drag in the header used to push Layer off the right edge
// while the stretched Description kept its width: Description gives the width now,
// and Time keeps what the user gave it.
TEST_F(EventLogOnPages, ADraggedColumnTakesItsWidthFromTheStretchedDescription) {
    const std::string path = guitest::TestHome() + "dns.pcap";
    ITraceFileObj* file = AnalysedWithADnsEvent(path);
    ASSERT_NE(file, nullptr);
    TracePageContext page(path, PAGE_TRACE_FILE, file->GetVaEngine(), file->GetDissectEngine());
    page.SetTraceFileObj(file);
    PageOnFrame<TraceFilePanel, TracePageContext> shown(&page, "trace events");
    ASSERT_NE(shown.log, nullptr);
    // As wide as a 1280-pixel screen gives it: Description has room to give.
    (*shown.frame)->SetSize(wxSize(1270, 560));
    page.NavigateAndUpdate({"Events"}, *std::make_unique<UpdateEvent>(0));
    guitest::Settle();
    DataViewCtrlEx* list = shown.log->GetList();
    ASSERT_GT(list->GetListModel()->GetCount(), 0u);
    ASSERT_TRUE(guitest::PumpUntil([&] { return list->GetColumn(2)->GetWidth() > 250; }))
        << "Description has no width to give: " << list->GetColumn(2)->GetWidth();
    const int time = list->GetColumn(1)->GetWidth();
    const int description = list->GetColumn(2)->GetWidth();
    // A real drag of Time's right border in the header, 120 pixels to the right.
    guitest::DragAcross(list->GetScreenPosition() + wxPoint(list->GetColumn(0)->GetWidth() + time, 12), 120);
    ASSERT_TRUE(guitest::PumpUntil([&] { return list->GetUserWidth(1) > 0; }))
        << "the drag did not take Time's border";
    guitest::Settle();
    EXPECT_GE(list->GetColumn(1)->GetWidth(), time + 100);
    EXPECT_EQ(list->GetColumn(1)->GetWidth(), list->GetUserWidth(1));
    EXPECT_LE(list->GetColumn(2)->GetWidth(), description - 100) << "Description kept its width";
    int right = 0;
    for (unsigned i = 0; i < list->GetColumnCount(); ++i) {
        right += list->GetColumn(i)->GetWidth();
    }
    EXPECT_LE(right, list->GetClientSize().x) << "Layer lies past the right edge";
    guitest::SaveScreenshot(shown.frame->get(), "events_event_log_time_widened");
}

TEST_F(EventLogOnPages, AMonitorWithoutAnEngineShowsNothingAndCleansNothing) {
    MonitorPageContext page("::monitor", PAGE_MONITOR, nullptr, nullptr);
    page.SetMonitorObj(IModuleRoot::GetMonitorObj());  // never started: its engine is null
    PageOnFrame<MonitorPanel, MonitorPageContext> shown(&page, "no monitor");
    ASSERT_NE(shown.log, nullptr);
    page.NavigateAndUpdate({"Events"}, *std::make_unique<UpdateEvent>(0));
    EXPECT_EQ(shown.log->GetModel()->GetCount(), 0u);
    EXPECT_EQ(shown.log->GetTotalText(), "0");
    wxMenu menu;
    shown.log->GetModel()->BuildContextMenu(-1, &menu);
    ASSERT_TRUE(HasItem(menu, ID_EVENTLOG_CLEAN)) << "the monitor page offers it";
    EXPECT_FALSE(menu.FindItem(ID_EVENTLOG_CLEAN)->IsEnabled()) << "with nothing to clean";
    EXPECT_FALSE(HasItem(menu, ID_EVENTLOG_JUMP_SOURCE));
    Command(shown.log->GetList(), ID_EVENTLOG_CLEAN);  // no engine: nothing to pause, no crash
    page.Reset();
    EXPECT_EQ(shown.log->GetModel()->GetCount(), 0u);
}

TEST_F(EventLogOnPages, TheLiveLogFollowsAFullLogScrollsAndIsCleaned) {
    LIVE_VETH_OR_SKIP(veth, adapter);
    // A small log that overwrites its oldest records, and an event for the test's frames.
    IEventSetting& settings = *Config().GetEventSetting();
    settings.SetMaxEvents(20);
    settings.SetFullBehavior(1);
    settings.SetMinInterval(0);
    ASSERT_TRUE(Config().GetPktEventConfig()->AddEvent(MakeEvent(L"Test frame", 4, 2, LengthRule(340, 360))));
    IMonitorObj& monitor = *IModuleRoot::GetMonitorObj();
    ASSERT_TRUE(monitor.Start(adapter, true));
    IVaEngine* live = monitor.GetVaEngine();
    ASSERT_NE(live, nullptr);
    IEventManager* manager = live->GetEventManager();
    {
        MonitorPageContext page("::monitor", PAGE_MONITOR, live, nullptr);
        page.SetMonitorObj(&monitor);
        PageOnFrame<MonitorPanel, MonitorPageContext> shown(&page, "live events");
        ASSERT_NE(shown.log, nullptr);
        EventLogPanel& log = *shown.log;
        EventLogModel& model = *log.GetModel();
        page.NavigateAndUpdate({"Events"}, *std::make_unique<UpdateEvent>(0));
        auto showsAll = [&](uint32_t total) {
            return guitest::PumpUntil(
                [&] {
                    page.Refresh(false);
                    return manager->GetTotalEventCount() >= total && model.GetCount() > 0 &&
                           model.Rows().Row(model.GetCount() - 1)->timestamp == manager->GetLastEventTime();
                });
        };

        ASSERT_EQ(veth.Send(15, 350), 15);
        ASSERT_TRUE(showsAll(15)) << manager->GetTotalEventCount();
        EXPECT_EQ(model.GetCount(), 15u);
        // The log fills and overwrites: the view keeps showing its newest events.
        ASSERT_EQ(veth.Send(30, 350), 30);
        ASSERT_TRUE(showsAll(45)) << manager->GetTotalEventCount();
        EXPECT_EQ(model.GetCount(), 20u);
        EXPECT_EQ(log.GetCountText(2), "20");

        // Auto scroll selects the newest row at each refresh that brings events.
        Command(&log, ID_EVENTLOG_AUTO_SCROLL);
        ASSERT_TRUE(log.IsAutoScroll());
        ASSERT_EQ(veth.Send(3, 350), 3);
        ASSERT_TRUE(showsAll(48));
        DataViewCtrlEx* list = log.GetList();
        ASSERT_TRUE(list->HasSelection());
        EXPECT_EQ(model.GetRow(list->GetSelection()), model.GetCount() - 1);
        guitest::SaveScreenshot(shown.frame->get(), "events_log_monitor_auto_scroll");
        // Clicking another row stops it.
        wxRect rect = list->GetItemRect(model.GetItem(2), list->GetColumn(2));
        wxUIActionSimulator mouse;
        guitest::MovePointer(mouse,
                             list->GetMainWindow()->ClientToScreen(rect.GetPosition() + wxPoint(10, rect.height / 2)));
        guitest::MouseClick();
        ASSERT_TRUE(guitest::PumpUntil([&] { return !log.IsAutoScroll(); })) << "a click on row 2";
        const uint64_t clicked = model.Rows().Row(2)->timestamp;
        ASSERT_EQ(veth.Send(2, 350), 2);
        ASSERT_TRUE(showsAll(50));
        // The two oldest rows went with the records the log overwrote; the user's
        // event stays selected.
        ASSERT_TRUE(list->HasSelection());
        EXPECT_EQ(model.GetRow(list->GetSelection()), 0u);
        EXPECT_EQ(model.Rows().Row(0)->timestamp, clicked);
        EXPECT_TRUE(
            guitest::PumpUntil([&] { return !log.GetToolBar()->GetToolToggled(ID_EVENTLOG_AUTO_SCROLL); }));

        // Clean Events empties the engine's log and the view.
        wxMenu menu;
        model.BuildContextMenu(0, &menu);
        ASSERT_TRUE(HasItem(menu, ID_EVENTLOG_CLEAN));
        EXPECT_TRUE(menu.FindItem(ID_EVENTLOG_CLEAN)->IsEnabled());
        EXPECT_TRUE(HasItem(menu, ID_EVENTLOG_JUMP_SOURCE)) << "a frame that is not IP names its MACs";
        EXPECT_TRUE(HasItem(menu, ID_EVENTLOG_JUMP_DESTINATION));
        Command(list, ID_EVENTLOG_CLEAN);
        EXPECT_EQ(model.GetCount(), 0u);
        EXPECT_EQ(log.GetTotalText(), "0");
        EXPECT_EQ(manager->GetEventLogCount(), 0u);
        // And fills again from the next event.
        ASSERT_EQ(veth.Send(4, 350), 4);
        ASSERT_TRUE(showsAll(4));
        EXPECT_EQ(model.GetCount(), 4u);
        guitest::SaveScreenshot(shown.frame->get(), "events_log_monitor_cleaned");
    }
    monitor.Stop();
}

}  // namespace
