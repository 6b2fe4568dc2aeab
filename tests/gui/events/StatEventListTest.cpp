// The "Statistic Events" page of the event manager over the real statistic event
// configuration in the test's folder: the cell texts, red rows for statistics the
// engine lacks, create, edit, duplicate, enable, search, delete, .sevt files.
#include <gtest/gtest.h>
#include <wx/aui/auibook.h>
#include <wx/choice.h>
#include <wx/spinctrl.h>
#include <wx/textctrl.h>

#include <string>
#include <vector>

#include "gui/base/ActionPickerCtrl.h"
#include "gui/contributes/spinctld.h"
#include "gui/events/EventFrame.h"
#include "gui/events/StatEventListModel.h"
#include "gui/kit/DataViewCtrlEx.h"
#include "gui/kit/EditToolBar.h"
#include "gui/kit/MessagePanel.h"
#include "probecore/engine/EngineRegistry.h"
#include "probecore/engine/RegisterMgrLocal.h"
#include "probecore/include/ActionExecute.h"
#include "probecore/include/IGeneralConfig.h"
#include "probecore/include/IStatEventConfig.h"
#include "tests/gui/events/EventsTestSupport.h"

namespace {

using Names = std::vector<std::wstring>;
using StatAnswers = eventtest::EditorAnswersOf<StatEventDlg>;

const PersistentID kPacketsId{L"phy.general", 1};
const PersistentID kUtilizationId{L"phy.general", 2};

// Leaves sample type, relation, threshold and duration at the defaults of StatisticEvent. The full
// row checked below shows what those are: its event is given only a name, state, severity and
// action, yet reads " > 10/s for 5 seconds".
StatisticEvent Stat(const std::wstring& name, bool enable = true, uint32_t severity = 1) {
    StatisticEvent event;
    event.name = name;
    event.enable = enable;
    event.severity = severity;
    event.statPid = kPacketsId;
    return event;
}

IStatEventConfig& StatEvents() {
    return *GetConfigManager()->GetStatEventConfig();
}

Names StoredStatNames() {
    return eventtest::NamesOf(StatEvents().GetEvents());
}

// The pointer belongs to the configuration, so look the event up again after a command that may
// replace or delete it. An unknown name gives nullptr, hence the ASSERT_NE before a new event is
// read.
const StatisticEvent* StoredStat(const std::wstring& name) {
    for (const StatisticEvent* event : StatEvents().GetEvents()) {
        if (event->name == name) {
            return event;
        }
    }
    return nullptr;
}

TEST(StatEventList, CellAndConditionTexts) {
    EngineRegistry registry;
    RegisterMgrLocal manager(&registry);
    registry.RegisterModule(0, L"phy.general", L"General");
    // Registration uses the module's number 0, while an event names its module by the text
    // "phy.general". The manager has to join the two, and the number 1 must equal the id in
    // kPacketsId.
    registry.RegisterStatistic(0, 1, L"Total Packets", COUNTER_COUNT);
    const wxString full = "Physical Layer>>General>>Total Packets";
    ASSERT_EQ(wxString(manager.GetStatisticFullName(kPacketsId)), full);

    const struct {
        // 0 measures a rate and puts "/s" after the threshold; 1 takes a total and leaves it out.
        // In the next field 0 is ">" and 1 is "<".
        int sampleType;
        int relation;
        double threshold;
        uint32_t duration;
        wxString text;
    } cases[] = {
        {0, 0, 10.0, 5, full + " > 10/s for 5 seconds"},
        {1, 0, 10.0, 5, full + " > 10 for 5 seconds"},  // a total has no rate
        {0, 1, 12.7, 30, full + " < 12.7/s for 30 seconds"},  // a real number stays one
        {1, 1, 0.5, 1, full + " < 0.5 for 1 seconds"},
        {0, 0, 100000000.0, 86400, full + " > 100000000/s for 86400 seconds"},
    };
    // Row three traced: sample type 0, relation 1, threshold 12.7 and duration 30 give " < 12.7/s
    // for 30 seconds". The last row keeps a large threshold in plain digits, not as 1e+08.
    for (const auto& c : cases) {
        StatisticEvent event = Stat(L"e");
        event.sampleType = c.sampleType;
        event.relation = c.relation;
        event.threshold = c.threshold;
        event.duration = c.duration;
        EXPECT_EQ(StatEventListModel::ConditionText(event, &manager), c.text);
    }
    // A utilisation is a percentage, never a rate, however it is sampled.
    registry.RegisterStatistic(0, 4, L"Current Utilization", COUNTER_VALUE, L"%");
    // The unit registered with the statistic decides here: with "%" both sample types must give "
    // > 80 %", so the "/s" of type 0 is dropped.
    for (int sampleType : {0, 1}) {
        StatisticEvent utilization = Stat(L"High utilization");
        utilization.statPid = PersistentID{L"phy.general", 4};
        utilization.sampleType = sampleType;
        utilization.threshold = 80.0;
        utilization.duration = 10;
        EXPECT_EQ(StatEventListModel::ConditionText(utilization, &manager),
                  "Physical Layer>>General>>Current Utilization > 80 % for 10 seconds");
    }
    // A module the engine lacks, or no engine at all: only the notice.
    StatisticEvent gone = Stat(L"gone");
    gone.statPid = PersistentID{L"app.gone", 3};
    EXPECT_EQ(StatEventListModel::ConditionText(gone, &manager), "The module this statistic belongs to is not enabled");
    EXPECT_EQ(StatEventListModel::ConditionText(Stat(L"e"), nullptr),
              "The module this statistic belongs to is not enabled");

    StatisticEvent event = Stat(L"Busy", false, 4);
    event.actionKind = ACTION_KIND_OWN;
    event.SetAction(new ActionExecute(L"/bin/true", L"%d"));
    // The action's text is taken from the action itself, so this test only demands that the cell
    // passes it on. The last cell is empty for an event that was just built.
    const wxString expected[] = {"0", "Busy", "Major", event.action->GetDescription(),
                                 full + " > 10/s for 5 seconds", ""};
    for (unsigned column = 0; column < 6; ++column) {
        EXPECT_EQ(StatEventListModel::CellText(event, column, &manager), expected[column]) << column;
    }
}

class StatEventManager : public eventtest::ManagerTest {
protected:
    StatEventManager() {
        // Severities 1, 8 and 4 are out of order, so sorting by severity must move rows; one
        // disabled event lets the tests see whether editing and enabling touch that state.
        for (const StatisticEvent& event : {Stat(L"Busy link"), Stat(L"Quiet", false, 8), Stat(L"Storm", true, 4)}) {
            StatEvents().AddEvent(event);
        }
        // The events go in before the page opens, so its first list already holds them as rows 0
        // to 2.
        Open(EventFrame::PAGE_STATISTIC);
        GetConfigManager()->GetGeneralConfig()->EnableWarning(9, false);
        GetConfigManager()->GetGeneralConfig()->EnableWarning(11, false);
    }

    StatEventListModel* Model() const { return m_window->GetStatisticModel(); }
    Names Shown() const { return Model()->GetRows(); }
};

// Without a running engine no statistic is known: every row is red and says so.
TEST_F(StatEventManager, ListsTheEventsInRedWithoutAnEngine) {
    EXPECT_EQ(m_window->GetCurrentModel(), Model());
    EXPECT_EQ(Shown(), (Names{L"Busy link", L"Quiet", L"Storm"}));
    wxVariant value;
    Model()->GetValueByRow(value, 4, 0);  // beyond the rows: nothing
    EXPECT_TRUE(value.IsNull());
    Model()->GetValueByRow(value, 1, 4);
    EXPECT_EQ(value.GetString(), "The module this statistic belongs to is not enabled");
    wxDataViewItemAttr attr;
    EXPECT_TRUE(Model()->GetAttrByRow(0, 1, attr));
    EXPECT_EQ(attr.GetColour(), *wxRED);
    EXPECT_FALSE(Model()->GetAttrByRow(7, 1, attr));
    guitest::Settle();
    guitest::SaveScreenshot(m_window, "events_event_manager_statistic");
}

// A same-name refusal reopens the editor as the user left it; editing keeps a
// disabled event disabled; a duplicate is enabled.
TEST_F(StatEventManager, CreatesEditsAndDuplicatesThroughTheEditor) {
    {
        // One function per opening of the editor, in order. The first asks for "Storm", which is
        // already stored, so OK is refused and the second function meets the reopened editor.
        StatAnswers answers({[](StatEventDlg& editor) {
                                 editor.SetStatistic(kPacketsId);
                                 editor.GetThresholdSpin()->SetValue(2.5);
                                 editor.GetNameField()->SetValue("Storm");
                                 guitest::PressButton(&editor, wxID_OK);
                             },
                             [](StatEventDlg& editor) {
                                 EXPECT_EQ(editor.GetThresholdSpin()->GetValue(), 2.5);
                                 EXPECT_EQ(editor.GetNameField()->GetValue(), "Storm");
                                 editor.GetNameField()->SetValue("Flood");
                                 guitest::PressButton(&editor, wxID_OK);
                             }});
        m_window->AddEvent(EventFrame::ID_ADD_STATISTIC);
        EXPECT_EQ(answers.titles, (std::vector<wxString>{"Create Statistic Event", "Create Statistic Event"}));
        EXPECT_EQ(answers.Messages(), (std::vector<wxString>{"The event with the same name already exists!"}));
    }
    ASSERT_NE(StoredStat(L"Flood"), nullptr);
    EXPECT_EQ(StoredStat(L"Flood")->threshold, 2.5);
    EXPECT_TRUE(m_window->GetMessagePanel()->IsShown());

    Select({1});  // "Quiet", disabled
    {
        StatAnswers answers({[](StatEventDlg& editor) {
            // Only the duration changes; the disabled state and severity 8 checked afterwards must
            // come through the editor untouched.
            editor.GetDurationSpin()->SetValue(60);
            guitest::PressButton(&editor, wxID_OK);
        }});
        Command(ID_EDIT_EDIT);
        EXPECT_EQ(answers.titles, (std::vector<wxString>{"Edit Statistic Event"}));
    }
    EXPECT_FALSE(StoredStat(L"Quiet")->enable);
    EXPECT_EQ(StoredStat(L"Quiet")->duration, 60u);
    EXPECT_EQ(StoredStat(L"Quiet")->severity, 8u);

    Select({1});
    {
        // Accepted without typing, so the name "Quiet (copy)" is supplied by the command, not by
        // the user. The copy takes the 60 seconds set by the edit above.
        StatAnswers answers({[](StatEventDlg& editor) { guitest::PressButton(&editor, wxID_OK); }});
        Command(ID_EDIT_DUPLICATE);
        EXPECT_EQ(answers.Used(), 1u);
    }
    ASSERT_NE(StoredStat(L"Quiet (copy)"), nullptr);
    EXPECT_TRUE(StoredStat(L"Quiet (copy)")->enable);
    EXPECT_EQ(StoredStat(L"Quiet (copy)")->duration, 60u);
    EXPECT_EQ(Shown(), StoredStatNames());
}

TEST_F(StatEventManager, EnablesSearchesSortsAndDeletes) {
    // Column 0 is the tick and writes straight through to the stored event; column 4 is computed
    // text, so a write there is refused.
    EXPECT_TRUE(Model()->SetValueByRow(wxVariant(true), 1, 0));
    EXPECT_TRUE(StoredStat(L"Quiet")->enable);
    EXPECT_FALSE(Model()->SetValueByRow(wxVariant(true), 1, 4));

    Model()->SetFilterText("storm");  // case-sensitive
    EXPECT_EQ(Shown(), Names{});
    Model()->SetFilterText("Storm");
    EXPECT_EQ(Shown(), (Names{L"Storm"}));
    Command(ID_EDIT_DISABLE_ALL);  // also the rows the search hides
    for (const StatisticEvent* event : StatEvents().GetEvents()) {
        EXPECT_FALSE(event->enable) << wxString(event->name);
    }
    Command(ID_EDIT_ENABLE_ALL);
    for (const StatisticEvent* event : StatEvents().GetEvents()) {
        EXPECT_TRUE(event->enable) << wxString(event->name);
    }
    Model()->SetFilterText("");
    // Column 2 sorts by severity, lowest first with false: 1, 4, 8 gives "Busy link", "Storm",
    // "Quiet".
    EXPECT_TRUE(Model()->Sort(2, false));
    EXPECT_EQ(Shown(), (Names{L"Busy link", L"Storm", L"Quiet"}));

    // Rows count in the sorted view: 0 and 2 are "Busy link" and "Quiet". Read in stored order,
    // row 2 would be "Storm" and the wrong event would go.
    Select({0, 2});
    Command(ID_EDIT_DELETE);
    EXPECT_EQ(StoredStatNames(), (Names{L"Storm"}));
    EXPECT_EQ(Shown(), (Names{L"Storm"}));
}

TEST_F(StatEventManager, ExportsAndImportsStatisticEventFiles) {
    const wxString folder = guitest::TestHome();
    // Disabled, severity 2, a fractional threshold and an action: values that differ from the
    // defaults, so a field lost on the way through the file shows up.
    StatisticEvent owned = Stat(L"Owned", false, 2);
    owned.threshold = 12.7;
    owned.actionKind = ACTION_KIND_OWN;
    owned.SetAction(new ActionExecute(L"/bin/true", L"%d"));
    ASSERT_TRUE(StatEvents().AddEvent(owned));
    // The event went straight into the configuration, so the model is rebuilt before row 3 is
    // selected.
    Model()->Rebuild();
    Select({0, 3});
    // true exports the selected rows alone, here "Busy link" and "Owned"; the false below writes
    // all four events.
    m_window->ExportTo(folder + "two", true);  // gets its extension
    ASSERT_TRUE(wxFileExists(folder + "two.sevt"));
    m_window->ExportTo(folder + "all.sevt", false);

    Select({0, 1, 2, 3});
    Command(ID_EDIT_DELETE);
    EXPECT_EQ(Shown(), Names{});
    m_window->ImportFrom(folder + "two.sevt");
    EXPECT_EQ(StoredStatNames(), (Names{L"Busy link", L"Owned"}));
    const StatisticEvent* back = StoredStat(L"Owned");
    EXPECT_FALSE(back->enable);
    EXPECT_EQ(back->threshold, 12.7);
    EXPECT_EQ(back->severity, 2u);
    ASSERT_NE(back->action, nullptr);
    EXPECT_EQ(back->action->GetDescription(), owned.action->GetDescription());
    // Two of the four names are already stored and are not doubled; "Quiet" and "Storm" are
    // appended.
    m_window->ImportFrom(folder + "all.sevt");
    EXPECT_EQ(StoredStatNames(), (Names{L"Busy link", L"Owned", L"Quiet", L"Storm"}));
    EXPECT_EQ(Shown(), StoredStatNames());

    // At the limit the import says what it left out.
    for (int i = 0; StatEvents().GetEvents().size() < 499; ++i) {
        // Starts from 4 events and adds 495 fillers, which ends one short of the limit of 500.
        ASSERT_TRUE(StatEvents().AddEvent(Stat(L"filler " + std::to_wstring(i))));
    }
    ASSERT_TRUE(StatEvents().DeleteEvent(L"Quiet"));
    ASSERT_TRUE(StatEvents().DeleteEvent(L"Storm"));
    ASSERT_TRUE(StatEvents().DeleteEvent(L"Owned"));  // 496 left
    // 496 plus these two is 498, which leaves room for two. Of the file's four events "Busy link"
    // is already stored, so three are new and one of them cannot fit.
    ASSERT_TRUE(StatEvents().AddEvent(Stat(L"one more")));
    ASSERT_TRUE(StatEvents().AddEvent(Stat(L"two more")));
    wxString message;
    wxTEST_DIALOG(m_window->ImportFrom(folder + "all.sevt"), guitest::MessageAnswer(&message));
    EXPECT_EQ(StatEvents().GetEvents().size(), 500u);
    EXPECT_EQ(message,
              "2 events were added. The list is full (500 events): the other new events of the file were left out.");
}

}  // namespace
