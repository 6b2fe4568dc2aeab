// The advanced events: the rules for stored preference texts, the editor over
// events made here, the list over a registry the test controls, and the live
// monitor's own events tuned in the editor and raised on a shared capture.
#include <gtest/gtest.h>
#include <wx/aui/auibook.h>
#include <wx/bmpcbox.h>
#include <wx/choice.h>
#include <wx/filefn.h>
#include <wx/spinctrl.h>
#include <wx/stattext.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "basekit/VaeLogger.h"
#include "gui/base/ActionPickerCtrl.h"
#include "gui/contributes/spinctld.h"
#include "gui/events/AdvEventDlg.h"
#include "gui/events/AdvEventListModel.h"
#include "gui/events/EventFrame.h"
#include "gui/events/PrefCtrl.h"
#include "gui/kit/DataViewCtrlEx.h"
#include "gui/kit/EditToolBar.h"
#include "gui/kit/MessagePanel.h"
#include "probecore/engine/EngineRegistry.h"
#include "probecore/engine/RegisterMgrLocal.h"
#include "probecore/include/ActionExecute.h"
#include "probecore/include/EventLog.h"
#include "probecore/include/IAdvEventConfig.h"
#include "probecore/include/IEventManager.h"
#include "probecore/include/IEventSetting.h"
#include "probecore/include/IModuleRoot.h"
#include "probecore/include/IMonitorObj.h"
#include "probecore/include/ITraceFileObj.h"
#include "probecore/include/ITraceFileObjManager.h"
#include "probecore/include/IVaEngine.h"
#include "tests/gui/events/EventsTestSupport.h"
#include "tests/gui/shell/LiveVeth.h"
#include "tests/gui/filters/FilterTestSupport.h"
#include "tests/gui/shell/ShellTestKit.h"

namespace {

using Pairs = std::vector<PreferencePair>;

// The type is a plain number, so a test can also pass one that no control supports.
EventParameter Item(const wchar_t* key, uint32_t type, uint32_t minimum, uint32_t maximum, uint32_t value) {
    EventParameter item;
    item.key = key;
    item.title = std::wstring(L"The ") + key;
    item.type = type;
    item.minimum = minimum;
    item.maximum = maximum;
    item.defaultValue = value;
    return item;
}

TEST(Preferences, StoredTextsAreFoundParsedAndKept) {
    const EventParameter whole = Item(L"threshold", PREFERENCE_WHOLE, 50, 5000, 300);
    const EventParameter real = Item(L"ratio", PREFERENCE_REAL, 1, 20, 5);
    // Two pairs share the key "threshold": a lookup takes the first, 750, and merging in an edited
    // threshold removes both, while "other" stays.
    const Pairs stored{{L"other", L"7"}, {L"threshold", L"750"}, {L"threshold", L"800"}};
    EXPECT_EQ(FindPreferenceValue(whole, stored), "750") << "the first pair of the key";
    EXPECT_EQ(FindPreferenceValue(real, stored), "");

    // A whole number takes digits only, so signs and decimals are refused. "0" parses although the
    // item's minimum is 50: parsing does not check the limits. "nan" is refused for a real number,
    // although the C library's number parser would accept it.
    const struct {
        const EventParameter* item;
        const char* text;
        bool parsed;
        double value;
    } cases[] = {
        {&whole, "750", true, 750},  {&whole, "0", true, 0},       {&whole, "12.5", false, 0},
        {&whole, "-3", false, 0},    {&whole, "+3", false, 0},     {&whole, "abc", false, 0},
        {&whole, "", false, 0},      {&real, "12.5", true, 12.5},  {&real, "7", true, 7},
        {&real, "x1", false, 0},     {&real, "nan", false, 0},
    };
    for (const auto& c : cases) {
        // No successful row expects -1, so a parse that reports success without writing a value is
        // caught.
        double value = -1;
        EXPECT_EQ(ParsePreferenceText(*c.item, c.text, value), c.parsed) << c.text;
        if (c.parsed) {
            EXPECT_EQ(value, c.value) << c.text;
        }
    }

    // The edited pairs first, then the stored ones without a control, as they were.
    EXPECT_EQ(MergePreferences({{L"threshold", L"300"}}, stored),
              (Pairs{{L"threshold", L"300"}, {L"other", L"7"}}));
    EXPECT_EQ(MergePreferences({}, {}), Pairs{});
}

TEST(AdvEventList, LayerOfAnEventsModuleAndCellTexts) {
    // Rows sit on both sides of each limit: modules up to 499 are physical, 500 to 999
    // net/transport, and 1000 is already application.
    const struct {
        uint32_t module;
        const char* layer;
    } cases[] = {{0, "Physical Layer"},
                 {499, "Physical Layer"},
                 {500, "Net/Transport Layer"},
                 {999, "Net/Transport Layer"},
                 {1000, "Application Layer"}};
    for (const auto& c : cases) {
        // The shift binds tighter than the OR, so the module fills the upper 16 bits and 3 is the
        // event's number within it. The layer has to come from the upper half alone.
        EXPECT_EQ(AdvEventListModel::EventLayerText(c.module << 16 | 3), c.layer) << c.module;
    }
    EventInfo event;
    event.id = 500u << 16 | 1;
    event.name = L"Slow TCP connection";
    AdvEventSetting setting;
    setting.enable = false;
    setting.severity = 4;
    setting.actionKind = ACTION_KIND_NONE;
    // In column order. The layer comes from the module 500 in the event's id, while the enabled
    // state, severity and action come from the setting.
    const wxString expected[] = {"0", "Slow TCP connection", "Major", "Net/Transport Layer", "No Action", ""};
    for (unsigned column = 0; column < 6; ++column) {
        EXPECT_EQ(AdvEventListModel::CellText(event, setting, column), expected[column]) << column;
    }
}

// An event with a whole, a real and an unsupported parameter.
class AdvEventEditor : public ::testing::Test {
protected:
    // The registered defaults (severity 2, threshold 300, ratio 5) differ from the stored setting
    // (severity 8, 750, 12.5), so a test can tell which of the two a control shows.
    AdvEventEditor() {
        event.id = 500u << 16 | 9;
        event.name = L"Slow handshake";
        event.severity = 2;
        event.parameters = {Item(L"threshold", PREFERENCE_WHOLE, 50, 5000, 300),
                            Item(L"ratio", PREFERENCE_REAL, 1, 20, 5), Item(L"odd", 7, 0, 1, 0)};
        setting.severity = 8;
        setting.actionKind = ACTION_KIND_OWN;
        setting.SetAction(new ActionExecute(L"/bin/true", L"%d"));
        // Two pairs have a control. "odd" belongs to the parameter of unsupported type and "gone"
        // to no parameter at all; both have to survive an edit.
        setting.preferences = {{L"threshold", L"750"}, {L"ratio", L"12.5"}, {L"odd", L"1"}, {L"gone", L"4"}};
    }
    // The position counts controls, not parameters: unsupported ones get no control. A control of
    // another class gives a null pointer here.
    static wxSpinCtrl* Whole(AdvEventDlg& dialog) {
        return dynamic_cast<wxSpinCtrl*>(dialog.GetPrefCtrls().at(0)->GetWindow());
    }
    static wxSpinCtrlDbl* Real(AdvEventDlg& dialog) {
        return dynamic_cast<wxSpinCtrlDbl*>(dialog.GetPrefCtrls().at(1)->GetWindow());
    }

    // Declared first, so the configuration is in place before the frame is made and is removed
    // after it.
    guitest::TestConfig config;
    guitest::TestFrame frame{wxSize(900, 600), "advanced events"};
    // Handed to the dialog by address, so it has to outlive each dialog; as a member of the
    // fixture it does.
    EventInfo event;
    AdvEventSetting setting;
};

TEST_F(AdvEventEditor, ShowsTheStoredValuesAndWritesThemBack) {
    AdvEventDlg dialog(frame.get(), "Edit Advanced Event", &event, setting);
    ASSERT_EQ(dialog.GetPrefCtrls().size(), 2u) << "no row for the unsupported type";
    // Severities are stored as single bits and the list holds their positions: 2 is entry 1, 4 is
    // entry 2 and 8 is entry 3.
    EXPECT_EQ(dialog.GetSeverityCombo()->GetSelection(), 3);
    EXPECT_EQ(dialog.GetActionPicker()->GetActionKind(), ACTION_KIND_OWN);
    EXPECT_EQ(Whole(dialog)->GetValue(), 750);
    EXPECT_EQ(Whole(dialog)->GetMin(), 50);
    EXPECT_EQ(Whole(dialog)->GetMax(), 5000);
    EXPECT_EQ(Real(dialog)->GetValue(), 12.5);
    EXPECT_EQ(Real(dialog)->GetMin(), 1.0) << "the item's limits, not 0 to 100";
    EXPECT_EQ(Real(dialog)->GetMax(), 20.0);
    // The steps run while the dialog is modal and end with a button that closes it; that button's
    // id is the answer.
    const int answer = filtertest::RunModal(dialog, [&] {
        guitest::ExpectDialogWhole(guitest::LookAtDialog(dialog, "events_advanced_event"));
        dialog.GetSeverityCombo()->SetSelection(2);
        Whole(dialog)->SetValue(900);
        guitest::PressButton(&dialog, wxID_OK);
    });
    ASSERT_EQ(answer, wxID_OK);
    const AdvEventSetting& edited = dialog.GetSetting();
    EXPECT_EQ(edited.severity, 4u) << "Major";
    EXPECT_EQ(edited.actionKind, ACTION_KIND_OWN);
    ASSERT_NE(edited.action, nullptr);
    // The dialog works on a copy of the action, so the edited setting and the fixture's setting do
    // not share one object.
    EXPECT_NE(edited.action, setting.action);
    // Pairs with a control come first, rewritten from the controls: the untouched ratio 12.5
    // returns as "12.50" because a real number is written with two decimals. The other pairs
    // follow with their texts unchanged.
    EXPECT_EQ(edited.preferences,
              (Pairs{{L"threshold", L"900"}, {L"ratio", L"12.50"}, {L"odd", L"1"}, {L"gone", L"4"}}))
        << "pairs without a control are kept";
}

TEST_F(AdvEventEditor, ResetToDefaultThenCancelOrOk) {
    AdvEventDlg dialog(frame.get(), "Edit Advanced Event", &event, setting);
    const int cancelled = filtertest::RunModal(dialog, [&] {
        // Reset changes the controls only. The dialog's setting is written on OK, which is why
        // Cancel below still finds severity 8.
        guitest::PressButton(&dialog, AdvEventDlg::ID_RESET);
        EXPECT_EQ(Whole(dialog)->GetValue(), 300);
        EXPECT_EQ(Real(dialog)->GetValue(), 5.0);
        EXPECT_EQ(dialog.GetSeverityCombo()->GetSelection(), 1) << "the registered Minor";
        EXPECT_EQ(dialog.GetActionPicker()->GetActionKind(), ACTION_KIND_GLOBAL);
        guitest::PressButton(&dialog, wxID_CANCEL);
    });
    EXPECT_EQ(cancelled, wxID_CANCEL);
    EXPECT_EQ(dialog.GetSetting().severity, 8u) << "Cancel keeps the copy as it came";
    EXPECT_EQ(dialog.GetSetting().preferences, setting.preferences);

    // The same dialog runs a second time. Reset is pressed again, so the result does not rest on
    // what the cancelled run left in the controls.
    const int saved = filtertest::RunModal(dialog, [&] {
        guitest::PressButton(&dialog, AdvEventDlg::ID_RESET);
        guitest::PressButton(&dialog, wxID_OK);
    });
    ASSERT_EQ(saved, wxID_OK);
    EXPECT_EQ(dialog.GetSetting().actionKind, ACTION_KIND_GLOBAL);
    EXPECT_NE(dialog.GetSetting().action, nullptr) << "the own action is kept for later";
    // Reset writes the default as an explicit pair and does not remove the key. It stands first
    // because edited pairs lead the merged list.
    EXPECT_EQ(dialog.GetSetting().preferences[0], (PreferencePair{L"threshold", L"300"}));
}

TEST_F(AdvEventEditor, AnUnparsableValueShowsTheDefaultAndNoParametersSaySo) {
    // One text is no number and the other is empty; both fall back to the parameter's default, 300
    // and 5.
    setting.preferences = {{L"threshold", L"fast"}, {L"ratio", L""}};
    // The logger has to run before the dialog is built, because the stored texts are read, and
    // complaints about them logged, during construction.
    ASSERT_TRUE(VaeLogger::Init(guitest::TestHome() + "log", 1024, 10, "tarvine"));
    {
        AdvEventDlg dialog(frame.get(), "Edit Advanced Event", &event, setting);
        EXPECT_EQ(Whole(dialog)->GetValue(), 300);
        EXPECT_EQ(Real(dialog)->GetValue(), 5.0);
    }
    // The file is read while the logger is still running, so the messages must have reached the
    // disk by then.
    std::ifstream file(VaeLogger::GetCurrentFile());
    std::stringstream logged;
    logged << file.rdbuf();
    VaeLogger::Shutdown();
    EXPECT_NE(logged.str().find("Preference threshold: the stored value \"fast\" is not a number, the default 300 is used"),
              std::string::npos)
        << logged.str();
    // Comes from the fixture's third parameter, "odd", which has type 7.
    EXPECT_NE(logged.str().find("An unsupported preference type (7)"), std::string::npos);
    EventInfo bare;
    bare.id = 1u << 16 | 1;
    bare.name = L"Broadcast storm";
    // The setting is a temporary that ends with this statement, so the dialog has to hold its own
    // copy.
    AdvEventDlg dialog(frame.get(), "Edit Advanced Event", &bare, AdvEventSetting());
    EXPECT_TRUE(dialog.GetPrefCtrls().empty());
    EXPECT_NE(wxWindow::FindWindowByLabel("No threshold relates to this event", &dialog), nullptr);
    const int answer = filtertest::RunModal(dialog, [&] {
        guitest::ExpectDialogWhole(guitest::LookAtDialog(dialog, "events_advanced_event_bare"));
        guitest::PressButton(&dialog, wxID_OK);
    });
    ASSERT_EQ(answer, wxID_OK);
    // OK on an event without parameters must not invent any pairs.
    EXPECT_TRUE(dialog.GetSetting().preferences.empty());
}

// The event manager without monitoring: the advanced page says why it is empty.
TEST(AdvEventPage, WithoutAnEngineThePageIsEmptyAndSaysWhy) {
    // No engine is created in this test, and that alone is what the page has to report.
    guitest::TestConfig config;
    guitest::TestFrame frame{wxSize(900, 650)};
    // The weak reference turns null when the window is deleted, so it does not dangle after
    // Destroy().
    wxWeakRef<EventFrame> window = EventFrame::Show(frame.get());
    guitest::PumpUntil([&] { return window->IsShownOnScreen(); });
    window->GetNotebook()->SetSelection(EventFrame::PAGE_ADVANCED);
    AdvEventListModel* model = window->GetAdvancedModel();
    EXPECT_EQ(window->GetCurrentModel(), model);
    EXPECT_EQ(model->GetCount(), 0u);
    EXPECT_TRUE(window->GetNoEngineNotice()->IsShown());
    // Both commands have to refuse by returning false; with an empty list, row 0 does not exist.
    EXPECT_FALSE(model->EnableAll(false));
    EXPECT_FALSE(model->EditEvent(0));
    guitest::Settle();
    guitest::SaveScreenshot(window, "events_event_manager_advanced_no_engine");
    // Destroy() only schedules the deletion of a top-level window. Settling lets it happen before
    // the parent frame and the configuration go away.
    window->Destroy();
    guitest::Settle();
}

// The live monitor's advanced events: listed, enabled in place, tuned in the
// editor, and raised with the tuned threshold by a trace file's engine.
TEST(AdvEventLive, TheMonitorsEventsAreListedTunedAndRaised) {
    // Has to exist before Monitor() is called, and lives until the end of the test.
    ShellTestEngine engine;
    LIVE_VETH_OR_SKIP(veth, adapter);
    IMonitorObj& monitor = ShellTestEngine::Monitor();
    // Started before the window opens, so the advanced page finds an engine, fills its list and
    // keeps the notice hidden.
    ASSERT_TRUE(monitor.Start(adapter, true));
    guitest::TestFrame frame(wxSize(900, 650), "advanced events");
    wxWeakRef<EventFrame> window = EventFrame::Show(frame.get());
    guitest::PumpUntil([&] { return window->IsShownOnScreen(); });
    window->GetNotebook()->SetSelection(EventFrame::PAGE_ADVANCED);
    AdvEventListModel* model = window->GetAdvancedModel();
    EXPECT_FALSE(window->GetNoEngineNotice()->IsShown());
    ASSERT_GT(model->GetCount(), 0u);

    // Only Edit among the list's commands.
    model->SetFilterText("Slow TCP");
    // Row 0 is used from here on, which is sound only when the filter leaves exactly one event.
    ASSERT_EQ(model->GetCount(), 1u);
    // The array is built from a count and a value: one entry, the item of row 0. EditSelected()
    // further down works on this selection.
    window->GetList(EventFrame::PAGE_ADVANCED)->SetSelections(wxDataViewItemArray{1, model->GetItem(0)});
    // Asks as the toolbar does when it refreshes its buttons. A command whose handler expresses no
    // opinion counts as enabled, since wx then leaves the button alone.
    const auto enabled = [&](int id) {
        wxUpdateUIEvent event(id);
        event.SetEventObject(window->GetEditToolBar());
        window->GetEditToolBar()->GetEventHandler()->ProcessEvent(event);
        return !event.GetSetEnabled() || event.GetEnabled();
    };
    EXPECT_TRUE(enabled(ID_EDIT_EDIT));
    // These commands would add, remove or carry off events, but the list shows what the engine
    // registered, so they stay disabled.
    for (int id : {ID_EDIT_DELETE, ID_EDIT_DUPLICATE, ID_EDIT_IMPORT, ID_EDIT_EXPORT_ALL, ID_EDIT_EXPORT_SELECTED}) {
        EXPECT_FALSE(enabled(id)) << id;
    }
    wxVariant value;
    // Column 3 is the layer and column 4 the action, in the same order as CellText().
    model->GetValueByRow(value, 0, 3);
    EXPECT_EQ(value.GetString(), "Net/Transport Layer");
    model->GetValueByRow(value, 0, 4);
    EXPECT_EQ(value.GetString(), "Global Action") << "never edited: the defaults";

    // Disable All reaches the rows the search hides.
    IAdvEventConfig& config = *GetConfigManager()->GetAdvEventConfig();
    IRegisterMgr* registry = monitor.GetVaEngine()->GetRegisterMgr();
    ASSERT_TRUE(model->EnableAll(false));
    // Walks the engine's full registry, not the model: the search has left one row in the model,
    // and the hidden events have to be disabled too.
    for (const EventInfo* event : registry->GetEvents()) {
        EXPECT_FALSE(config.GetEventSettingEx(*event)->enable) << wxString(event->name);
    }
    EXPECT_TRUE(window->GetMessagePanel()->IsShown());
    // Switched on again, because the trace analysis at the end has to raise events.
    ASSERT_TRUE(model->EnableAll(true));

    // The slow-connection threshold tuned down to its minimum, 50 ms.
    {
        // Has to be in place before EditSelected(), which opens the editor modally; the function
        // plays the user's part. The block limits this answer to the first edit.
        eventtest::EditorAnswersOf<AdvEventDlg> answers({[](AdvEventDlg& editor) {
            ASSERT_EQ(editor.GetPrefCtrls().size(), 1u);
            auto* spin = dynamic_cast<wxSpinCtrl*>(editor.GetPrefCtrls()[0]->GetWindow());
            ASSERT_NE(spin, nullptr);
            EXPECT_EQ(spin->GetMin(), 50);
            spin->SetValue(50);
            editor.GetSeverityCombo()->SetSelection(3);
            guitest::PressButton(&editor, wxID_OK);
        }});
        ASSERT_TRUE(model->EditSelected());
        // One title means that exactly one editor was opened.
        EXPECT_EQ(answers.titles, (std::vector<wxString>{"Edit Advanced Event"}));
    }
    // Fetched while the filter still shows this event alone; after the next SetFilterText(), row 0
    // is another event.
    const EventInfo* slow = model->GetEvent(0);
    ASSERT_NE(slow, nullptr);
    const AdvEventSetting& stored = *config.GetEventSettingEx(*slow);
    // Entry 3 of the severity list is stored as the bit 8.
    EXPECT_EQ(stored.severity, 8u);
    EXPECT_EQ(stored.preferences, (Pairs{{L"threshold", L"50"}}));

    // The DNS error made severe.
    model->SetFilterText("no such domain");
    ASSERT_EQ(model->GetCount(), 1u);
    window->GetList(EventFrame::PAGE_ADVANCED)->SetSelections(wxDataViewItemArray{1, model->GetItem(0)});
    // A second answer for the second edit. It changes the severity only and leaves the other
    // controls as they are.
    eventtest::EditorAnswersOf<AdvEventDlg> dnsAnswers({[](AdvEventDlg& editor) {
        editor.GetSeverityCombo()->SetSelection(3);
        guitest::PressButton(&editor, wxID_OK);
    }});
    ASSERT_TRUE(model->EditSelected());
    const EventInfo* nxdomain = model->GetEvent(0);
    ASSERT_NE(nxdomain, nullptr);
    // The name and the id are copied because the trace file's engine has a registry of its own:
    // its events are matched by these values, not by the pointers held here.
    const std::wstring nxdomainName = nxdomain->name;
    const uint32_t slowId = slow->id;
    // Clears the search, so the screenshot shows the complete list.
    model->SetFilterText("");
    guitest::Settle();
    guitest::SaveScreenshot(window, "events_event_manager_advanced");
    // The edits already sit in the configuration, so closing the window does not lose them.
    window->Destroy();
    guitest::Settle();

    // A trace file's engine takes the tuned settings: the threshold, and the
    // severity of the two NXDOMAIN answers of the capture.
    GetConfigManager()->GetEventSetting()->SetMinInterval(0);
    // The trace is opened from a copy in the test's home directory, which leaves the shared
    // capture alone.
    const std::string path = guitest::TestHome() + "dns.pcap";
    ASSERT_TRUE(wxCopyFile(TARVINE_SOURCE_DIR "/../shared/captures/dns.pcap", path));
    ITraceFileObj* file = IModuleRoot::GetTraceFileObjManager()->GetTraceFileObj(path);
    // The order matters: the packets are loaded first, then analysed, and only after that is the
    // event log worth reading. Each step returns 1 on success.
    ASSERT_EQ(file->Load(path, nullptr, nullptr), 1u);
    ASSERT_EQ(file->DoPostAnalysis(nullptr, nullptr), 1u);
    IVaEngine* traced = file->GetVaEngine();
    const EventInfo* tuned = nullptr;
    // Looks the event up by id, as this registry is separate from the monitor's. The pointer stays
    // null when the event is missing, which the assertion below catches.
    for (const EventInfo* event : traced->GetRegisterMgr()->GetEvents()) {
        if (event->id == slowId) {
            tuned = event;
        }
    }
    ASSERT_NE(tuned, nullptr);
    // The text "50" saved by the editor arrives in the new engine as the number 50.
    EXPECT_EQ(tuned->threshold, 50u);
    IEventManager* log = traced->GetEventManager();
    int raised = 0;
    for (uint32_t i = 0; i < log->GetEventLogCount(); ++i) {
        EventLog record;
        // A log record carries the event's name as its description, so other events raised by the
        // capture are skipped. A record that cannot be read is skipped as well.
        if (log->GetEventLog(i, record) && record.description == nxdomainName) {
            ++raised;
            EXPECT_EQ(record.severity, 8u) << "the tuned severity";
            EXPECT_EQ(record.type, static_cast<uint32_t>(EVENT_ADVANCED));
        }
    }
    // Both answers have to be logged one by one; the minimum interval was set to 0 before the file
    // was loaded.
    EXPECT_EQ(raised, 2);
}

}  // namespace
