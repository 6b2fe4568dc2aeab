// The statistic event editor: its form without a window, the dialog over a
// registry the test controls, and an event made through the dialogs on the live
// monitor, raised by a test veth's traffic and shown in the event log.
#include <gtest/gtest.h>
#include <wx/bmpcbox.h>
#include <wx/choice.h>
#include <wx/sizer.h>
#include <wx/spinctrl.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>

#include "gui/base/ActionPickerCtrl.h"
#include "gui/base/EditorHelpers.h"
#include "gui/base/MonitorPageContext.h"
#include "gui/base/NameValidator.h"
#include "gui/base/UpdateEvent.h"
#include "gui/contributes/spinctld.h"
#include "gui/events/EventLogPanel.h"
#include "gui/events/StatEventDlg.h"
#include "gui/events/StatEventForm.h"
#include "gui/events/StatEventListModel.h"
#include "gui/events/StatisticDlg.h"
#include "gui/kit/TreeCtrlEx.h"
#include "probecore/engine/EngineRegistry.h"
#include "probecore/engine/RegisterMgrLocal.h"
#include "probecore/engine/VaEngineLocal.h"
#include "probecore/stats/AppManager.h"
#include "probecore/include/ActionExecute.h"
#include "probecore/include/AppObject.h"
#include "probecore/include/IConfigManager.h"
#include "probecore/include/IEventManager.h"
#include "probecore/include/IStatEventConfig.h"
#include "probecore/include/IVaEngine.h"
#include "probecore/include/StatisticEvent.h"
#include "tests/gui/shell/LiveVeth.h"
#include "tests/gui/filters/FilterTestSupport.h"
#include "tests/gui/shell/ShellTestKit.h"
#include "tests/gui/support/GuiTestKit.h"

namespace {

// A general module with a count and a real-time value.
struct Registry {
    // The manager is given the registry's address while the registry is still empty, and sees what
    // is registered afterwards through that pointer.
    Registry() : manager(&registry) {
        registry.RegisterModule(0, L"phy.general", L"General");
        registry.RegisterStatistic(0, 1, L"Total Packets", COUNTER_COUNT);
        registry.RegisterStatistic(0, 2, L"Utilization", COUNTER_VALUE);
    }
    // Must stay declared before manager: members are built in this order and destroyed in reverse,
    // so the address the manager holds stays valid for its whole life.
    EngineRegistry registry;
    RegisterMgrLocal manager;
};

// A statistic is identified by its module's name and its number in that module, so these two match
// the registrations in Registry: 1 is the count, 2 the real-time value.
const PersistentID kPackets{L"phy.general", 1};
const PersistentID kUtilization{L"phy.general", 2};
// No module of this name is registered in Registry, so it stands for a statistic whose module has
// gone.
const PersistentID kGone{L"app.gone", 3};

TEST(StatEventForm, ANewEventStartsFromTheDefaults) {
    // A null event means a new one. The form needs neither a window nor a registry for this.
    const StatEventForm form(nullptr);
    EXPECT_EQ(form.name, "Untitled event");
    EXPECT_EQ(form.severityIndex, 0);
    EXPECT_EQ(form.actionKind, 0);
    EXPECT_FALSE(form.HasStatistic());
    EXPECT_EQ(form.sampleType, StatEventForm::SAMPLE_PER_SECOND);
    EXPECT_EQ(form.relation, 0);
    // The threshold of 10 and the duration of 5 are also what replaces stored values out of range
    // in the next test.
    EXPECT_EQ(form.threshold, 10.0);
    EXPECT_EQ(form.duration, 5);
}

// Stored values out of range (a hand-edited file, an import) start as the
// defaults and are written back valid.
TEST(StatEventForm, StoredValuesAreRangeChecked) {
    // Every ordered comparison with NaN is false, so a check that only asks whether the value is
    // below the minimum or above the maximum would let it through.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // A row holds the stored values, then what the form should show, then the severity written
    // back. Severity is a set of bits and the lowest of bits 0 to 3 gives the index: 6 has bits 1
    // and 2, so it shows index 1 and is written as 2. With 0 or 16 none of the four is set, so
    // index 0 is shown and 1 is written.
    const struct {
        const char* what;
        uint32_t severity;
        int32_t sampleType, relation;
        double threshold;
        uint32_t duration;
        int severityIndex, wantSample, wantRelation;
        double wantThreshold;
        int wantDuration;
        uint32_t writtenSeverity;
    } cases[] = {
        {"in range", 8, 1, 1, 12.7, 86400, 3, 1, 1, 12.7, 86400, 8},
        {"lowest bit of two", 6, 0, 0, 1.0, 1, 1, 0, 0, 1.0, 1, 2},
        {"no flag", 0, 2, -1, 0.5, 0, 0, 0, 0, 10.0, 5, 1},
        {"a bit above Severe", 16, -3, 7, 1e9, 86401, 0, 0, 0, 10.0, 5, 1},
        {"not a number", 4, 1, 0, nan, 30, 2, 1, 0, 10.0, 30, 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        StatisticEvent stored;
        stored.severity = c.severity;
        stored.sampleType = c.sampleType;
        stored.relation = c.relation;
        stored.threshold = c.threshold;
        stored.duration = c.duration;
        // Fields are checked one by one: the row with NaN gets the default threshold but keeps its
        // sample type 1 and duration 30. Of the limits, 86400 seconds still passes while 0 and
        // 86401 become 5, and thresholds of 0.5 and 1e9 become 10.
        const StatEventForm form(&stored);
        EXPECT_EQ(form.severityIndex, c.severityIndex);
        EXPECT_EQ(form.sampleType, c.wantSample);
        EXPECT_EQ(form.relation, c.wantRelation);
        EXPECT_EQ(form.threshold, c.wantThreshold);
        EXPECT_EQ(form.duration, c.wantDuration);
        StatisticEvent written;
        // Set to false beforehand, so that a WriteTo that touched the flag would show.
        written.enable = false;
        form.WriteTo(written);
        EXPECT_EQ(written.severity, c.writtenSeverity);
        EXPECT_EQ(written.threshold, c.wantThreshold);
        EXPECT_FALSE(written.enable) << "the enable flag is the caller's";
    }
}

TEST(StatEventForm, NamesTheStatisticAndSamplesRealTimeOnesAsTotals) {
    Registry live;
    StatEventForm form(nullptr);
    // With no statistic chosen the text is empty even though a registry is there. That differs
    // from a chosen statistic the registry doesn't know, which gets a message.
    EXPECT_EQ(form.NameStatistic(&live.manager).text, "") << "no statistic chosen";
    // A total is needed only where three things meet: the registry knows the statistic, it is a
    // real-time value, and the sample type is 0, per second. Without a registry the kind can't be
    // looked up, so the last row needs no total although the same statistic does in the second.
    const struct {
        PersistentID statistic;
        IRegisterMgr* registry;
        int sampleType;
        const char* text;
        bool known;
        bool needsTotal;
    } cases[] = {
        {kPackets, &live.manager, 0, "Physical Layer>>General>>Total Packets", true, false},
        {kUtilization, &live.manager, 0, "Physical Layer>>General>>Utilization", true, true},
        {kUtilization, &live.manager, 1, "Physical Layer>>General>>Utilization", true, false},
        {kGone, &live.manager, 0, "The module this statistic belongs to is not enabled", false, false},
        {kUtilization, nullptr, 0, "The module this statistic belongs to is not enabled", false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(wxString(c.statistic.mod).ToStdString() + " " + std::to_string(c.statistic.id));
        // One form serves all rows, so both fields that NeedsTotal depends on are set anew in each
        // round.
        form.statistic = c.statistic;
        form.sampleType = c.sampleType;
        const StatEventForm::StatisticText shown = form.NameStatistic(c.registry);
        EXPECT_EQ(shown.text, c.text);
        EXPECT_EQ(shown.known, c.known);
        EXPECT_EQ(form.NeedsTotal(c.registry), c.needsTotal);
    }
    // The validator is asked directly, without a text control. An empty answer means the name is
    // valid, and 100 and 101 characters are the two sides of the limit.
    const NameValidator name(StatEventForm::kMaxNameLength, nullptr, StatEventForm::NameMessage());
    EXPECT_EQ(name.IsValid(wxString('x', 100)), "");
    EXPECT_EQ(name.IsValid(wxString('x', 101)), StatEventForm::NameMessage());
    EXPECT_EQ(name.IsValid(""), StatEventForm::NameMessage());
    EXPECT_EQ(StatEventForm::NameMessage(), "The length of event name should be 1 - 100.");
}

class StatEventEditor : public ::testing::Test {
protected:
    // The dialog gets a function to ask for the registry rather than the registry itself. The
    // lambda holds the fixture's address, which is good for dialogs that live inside a test body.
    StatEventDlg::RegistrySource Source() {
        return [this] { return &live.manager; };
    }
    // Runs act on the dialog itself and other on a dialog opened from it. Tests that open no
    // second dialog leave other empty.
    static int Run(wxDialog& dialog, const std::function<void()>& act,
                   const std::function<void(wxDialog&)>& other = {}) {
        return filtertest::RunModal(dialog, act, other);
    }
    // Answers the statistic picker by choosing the statistic named text.
    static std::function<void(wxDialog&)> Pick(const wxString& text) {
        // Captures text by value, because the returned function runs long after Pick and its
        // reference parameter are gone.
        return [text](wxDialog& shown) {
            auto* picker = dynamic_cast<StatisticDlg*>(&shown);
            ASSERT_NE(picker, nullptr);
            EXPECT_EQ(shown.GetTitle(), "Pick a Statistic");
            // Setting the text alone selects nothing the test relies on: FindNext moves to the
            // match, and OK then takes the selected statistic.
            picker->GetSearchField()->SetValue(text);
            picker->FindNext();
            guitest::PressButton(picker, wxID_OK);
        };
    }

    // Declared before the frame and so destroyed after it: the registry outlives the windows.
    Registry live;
    guitest::TestFrame frame{wxSize(900, 600), "statistic events"};
};

TEST_F(StatEventEditor, ANewEventNeedsAStatistic) {
    StatEventDlg dialog(frame.get(), "Create Statistic Event", nullptr, Source());
    const int answer = Run(dialog, [&] {
        guitest::ExpectDialogWhole(guitest::LookAtDialog(dialog, "events_statistic_event_new"));
        EXPECT_EQ(dialog.GetSampleChoice()->GetSelection(), 0);
        EXPECT_EQ(dialog.GetRelationChoice()->GetSelection(), 0);
        EXPECT_EQ(dialog.GetSeverityCombo()->GetSelection(), 0);
        EXPECT_EQ(dialog.GetThresholdSpin()->GetValue(), 10.0);
        EXPECT_EQ(dialog.GetDurationSpin()->GetValue(), 5);
        EXPECT_EQ(dialog.GetStatisticField()->GetValue(), "");
        // The spin controls' limits.
        EXPECT_EQ(dialog.GetThresholdSpin()->GetMin(), 1.0);
        // These limits agree with the range the form accepts from stored events, so a value that
        // was loaded always fits its spin control.
        EXPECT_EQ(dialog.GetThresholdSpin()->GetMax(), 100000000.0);
        EXPECT_EQ(dialog.GetDurationSpin()->GetMin(), 1);
        EXPECT_EQ(dialog.GetDurationSpin()->GetMax(), 86400);

        // The untouched name is valid, so this refusal is about the statistic.
        EXPECT_EQ(filtertest::PressOkRefused(dialog), "Please specify a statistic!");
        EXPECT_TRUE(dialog.IsModal()) << "the dialog stays open";
        // The refusal puts the focus on the button that can mend it.
        EXPECT_EQ(wxWindow::FindFocus(), dialog.FindWindow(StatEventDlg::ID_PICK));
        // A name of 101 characters is refused by the name's own check.
        wxTextCtrl* name = guitest::FindChild<wxTextCtrl>(&dialog);  // the first field
        ASSERT_NE(name, nullptr);
        // Makes sure that the text control found is really the name, before its text is replaced.
        ASSERT_EQ(name->GetValue(), "Untitled event");
        name->SetValue(wxString('n', 101));
        // The statistic is still missing here, but the name's message comes: the name is checked
        // first.
        EXPECT_EQ(filtertest::PressOkRefused(dialog), "The length of event name should be 1 - 100.");
        guitest::PressButton(&dialog, wxID_CANCEL);
    });
    EXPECT_EQ(answer, wxID_CANCEL);
}

TEST_F(StatEventEditor, PickingARealTimeStatisticSamplesItAsATotal) {
    StatEventDlg dialog(frame.get(), "Create Statistic Event", nullptr, Source());
    wxString message;
    const int answer = Run(
        dialog,
        [&] {
            // The picker opens and is answered within this call, so the form already holds the
            // choice on the next line.
            guitest::PressButton(&dialog, StatEventDlg::ID_PICK);
            EXPECT_EQ(dialog.GetForm().statistic, kUtilization);
            EXPECT_EQ(dialog.GetStatisticField()->GetValue(), "Physical Layer>>General>>Utilization");
            EXPECT_EQ(dialog.GetSampleChoice()->GetSelection(), 1) << "switched to Total without a message";
            // Choosing "Per second" again: the message, and back to Total.
            dialog.GetSampleChoice()->SetSelection(0);
            // Setting the selection in code sends no event in wxWidgets, so the message has to
            // come from Choose, which acts as the user's choice.
            wxTEST_DIALOG(filtertest::Choose(dialog.GetSampleChoice(), 0), guitest::MessageAnswer(&message));
            EXPECT_EQ(message, "The sample type must be \"Total\" for real-time statistic!");
            EXPECT_EQ(dialog.GetSampleChoice()->GetSelection(), 1);
            guitest::Settle();
            guitest::SaveScreenshot(&dialog, "events_statistic_event_picked");
            guitest::PressButton(&dialog, wxID_OK);
        },
        Pick("Utilization"));
    ASSERT_EQ(answer, wxID_OK);
    StatisticEvent made;
    // Read after the loop has ended; the dialog is only hidden by then and still holds its values.
    dialog.GetStatisticEvent(made);
    EXPECT_EQ(made.name, L"Untitled event");
    EXPECT_EQ(made.statPid, kUtilization);
    EXPECT_EQ(made.sampleType, 1);
    EXPECT_EQ(made.threshold, 10.0);
    EXPECT_EQ(made.duration, 5u);
    // Selection 0 is written as bit 0, hence 1.
    EXPECT_EQ(made.severity, 1u);
    EXPECT_EQ(made.action, nullptr);
}

// The threshold says its unit beside it, following the sample type, and the
// unit is whole in the dialog.
TEST_F(StatEventEditor, TheThresholdShowsItsUnit) {
    StatEventDlg dialog(frame.get(), "Create Statistic Event", nullptr, Source());
    const int answer = Run(dialog, [&] {
        guitest::LookAtDialog(dialog, "events_statistic_event_threshold_unit");
        ASSERT_NE(dialog.GetThresholdUnit(), nullptr);
        EXPECT_EQ(dialog.GetThresholdUnit()->GetLabel(), "per second");
        EXPECT_TRUE(dialog.GetThresholdUnit()->IsShownOnScreen());
        // The unit is followed there and back, since a label that changed once could still fail to
        // return.
        filtertest::Choose(dialog.GetSampleChoice(), 1);
        EXPECT_EQ(dialog.GetThresholdUnit()->GetLabel(), "in total");
        filtertest::Choose(dialog.GetSampleChoice(), 0);
        EXPECT_EQ(dialog.GetThresholdUnit()->GetLabel(), "per second");
        // Reports each fault as a failure of its own and goes on, so one run lists them all and
        // the dialog is still closed below.
        for (const std::string& fault : guitest::LayoutFaults(&dialog)) {
            ADD_FAILURE() << fault;
        }
        guitest::PressButton(&dialog, wxID_CANCEL);
    });
    EXPECT_EQ(answer, wxID_CANCEL);
}

// A utilisation is a percentage: the shipped "High utilization" event (the
// physical layer's Current Utilization over 80, as a total) shows "%" beside its
// threshold, not "in total"; picking a count brings the sample's unit back, and
// an application's utilisation is a percentage too. The units are those a real
// engine's processors register.
TEST_F(StatEventEditor, AUtilisationThresholdIsAPercentage) {
    // The fixture's registry knows just statistics 1 and 2 of phy.general, so this test takes the
    // registry of an engine of its own. It is declared before the dialog and therefore outlives
    // it.
    VaEngineLocal engine(0, 0, 0);
    engine.GetCore().Initialize();
    // Adds the application whose statistics are looked up below under the module name app.HTTP.
    engine.GetCore().GetApp().AddApplication(kAppHttp, 100, 2, "80,8080");
    IRegisterMgr* registry = engine.GetRegisterMgr();
    StatisticEvent stored;
    stored.name = L"High utilization";
    stored.statPid = PersistentID{L"phy.general", 4};
    // As a total this would read "in total" if the unit followed the sample type alone; the
    // percentage has to win.
    stored.sampleType = 1;
    stored.threshold = 80.0;
    stored.duration = 10;
    StatEventDlg dialog(frame.get(), "Edit Statistic Event", &stored, [registry] { return registry; });
    const int answer = Run(dialog, [&] {
        guitest::LookAtDialog(dialog, "events_statistic_event_utilisation_unit");
        EXPECT_EQ(dialog.GetThresholdUnit()->GetLabel(), "%");
        EXPECT_TRUE(dialog.GetThresholdUnit()->IsShownOnScreen());
        // Sets the statistic without going through the picker. The sample type stays at total, so
        // a changed label comes from the statistic.
        dialog.SetStatistic(PersistentID{L"phy.general", 1});
        EXPECT_EQ(dialog.GetThresholdUnit()->GetLabel(), "in total");
        dialog.SetStatistic(PersistentID{L"app.HTTP", AppObject::APP_MAX_UTILIZATION});
        EXPECT_EQ(dialog.GetThresholdUnit()->GetLabel(), "%");
        // The same module as the utilisation just before, but no percentage: the unit depends on
        // the statistic, not on its module.
        dialog.SetStatistic(PersistentID{L"app.HTTP", AppObject::APP_MAX_BANDWIDTH});
        EXPECT_EQ(dialog.GetThresholdUnit()->GetLabel(), "in total");
        guitest::PressButton(&dialog, wxID_CANCEL);
    });
    EXPECT_EQ(answer, wxID_CANCEL);
}

TEST_F(StatEventEditor, AStoredEventOpensUnchangedAndIsWrittenBack) {
    StatisticEvent stored;
    stored.name = L"Busy link";
    stored.severity = 8;
    stored.statPid = kUtilization;
    stored.sampleType = 0;  // a real-time statistic per second: kept until the user changes something
    stored.relation = 1;
    stored.threshold = 12.7;
    stored.duration = 30;
    stored.enable = false;
    stored.actionKind = ACTION_KIND_OWN;
    stored.SetAction(new ActionExecute(L"/bin/true", L"%d"));
    StatEventDlg dialog(frame.get(), "Edit Statistic Event", &stored, Source());
    // The controls are read before the dialog is shown, as the constructor has already filled
    // them.
    EXPECT_EQ(dialog.GetSampleChoice()->GetSelection(), 0);
    EXPECT_EQ(dialog.GetSeverityCombo()->GetSelection(), 3) << "Severe";
    EXPECT_EQ(dialog.GetRelationChoice()->GetSelection(), 1);
    // Checks the text the user sees, since the control's value could be right while fewer decimals
    // are displayed.
    EXPECT_EQ(dialog.GetThresholdSpin()->GetTextCtrl()->GetValue(), "12.7") << "a real number stays one";
    EXPECT_EQ(dialog.GetDurationSpin()->GetValue(), 30);
    EXPECT_EQ(dialog.GetActionPicker()->GetActionKind(), ACTION_KIND_OWN);
    const int answer = Run(dialog, [&] { guitest::PressButton(&dialog, wxID_OK); });
    // OK accepts a real-time statistic sampled per second when nothing was touched. The switch to
    // total belongs to picking a statistic or choosing a sample type, not to the check on OK.
    ASSERT_EQ(answer, wxID_OK);
    // Starts as a copy of the stored event, because GetStatisticEvent leaves the enable flag
    // alone: the false expected below comes from this copy.
    StatisticEvent edited = stored;
    dialog.GetStatisticEvent(edited);
    EXPECT_EQ(edited.severity, 8u);
    EXPECT_EQ(edited.sampleType, 0);
    EXPECT_EQ(edited.relation, 1);
    EXPECT_EQ(edited.threshold, 12.7);
    EXPECT_EQ(edited.duration, 30u);
    EXPECT_FALSE(edited.enable) << "a disabled event stays disabled";
    ASSERT_NE(edited.action, nullptr);
    EXPECT_NE(edited.action, stored.action) << "its own copy";
    // The pointers differ, so the contents are compared by description.
    EXPECT_EQ(edited.action->GetDescription(), stored.action->GetDescription());
}

TEST_F(StatEventEditor, UnknownStatisticsShowInRedAndCancelChangesNothing) {
    StatisticEvent stored;
    stored.name = L"Old module";
    stored.statPid = kGone;
    stored.threshold = 3.0;
    StatEventDlg dialog(frame.get(), "Edit Statistic Event", &stored, Source());
    // The field shows the message in place of a name, while the form keeps the statistic's
    // identity.
    EXPECT_EQ(dialog.GetStatisticField()->GetValue(), "The module this statistic belongs to is not enabled");
    EXPECT_EQ(dialog.GetStatisticField()->GetBackgroundColour(), wxColour(255, 92, 92));
    const int answer = Run(dialog, [&] {
        guitest::Settle();
        guitest::SaveScreenshot(&dialog, "events_statistic_event_unknown_module");
        // Changes a value before Cancel, so that an edit going straight into the stored event
        // would be seen: 3.0 would have become 99.0.
        dialog.GetThresholdSpin()->SetValue(99.0);
        guitest::PressButton(&dialog, wxID_CANCEL);
    });
    EXPECT_EQ(answer, wxID_CANCEL);
    EXPECT_EQ(stored.threshold, 3.0);
    EXPECT_EQ(stored.statPid, kGone);

    // Still savable as it is.
    const int saved = Run(dialog, [&] { guitest::PressButton(&dialog, wxID_OK); });
    // The same dialog was shown a second time, which works because ending a modal loop hides a
    // dialog without destroying it. OK asks that a statistic is chosen, not that the registry
    // knows it.
    EXPECT_EQ(saved, wxID_OK);
}

TEST_F(StatEventEditor, WithoutAMonitorThereIsNothingToPickAndOwnActionsNeedOne) {
    // A registry source that returns null is how the dialog sees that no monitor runs.
    StatEventDlg dialog(frame.get(), "Create Statistic Event", nullptr, [] { return nullptr; });
    const int answer = Run(dialog, [&] {
        wxString message;
        wxTEST_DIALOG(guitest::PressButton(&dialog, StatEventDlg::ID_PICK), guitest::MessageAnswer(&message));
        EXPECT_EQ(message, "There are no statistics to pick from before monitoring has started.");
        // The message takes the place of the picker and nothing gets chosen.
        EXPECT_FALSE(dialog.GetForm().HasStatistic());
        // "Own Action" without an action of its own is refused.
        dialog.SetStatistic(kPackets);
        EXPECT_EQ(dialog.GetStatisticField()->GetValue(),
                  "The module this statistic belongs to is not enabled");
        // The kind is switched to own while no action has been set, and the statistic is already
        // there, so the action is the only thing left to refuse.
        filtertest::Choose(dialog.GetActionPicker()->GetKindChoice(), ACTION_KIND_OWN);
        EXPECT_EQ(filtertest::PressOkRefused(dialog), "Please set action!");
        // With no action wanted, the missing one no longer matters and OK goes through.
        filtertest::Choose(dialog.GetActionPicker()->GetKindChoice(), ACTION_KIND_NONE);
        guitest::PressButton(&dialog, wxID_OK);
    });
    ASSERT_EQ(answer, wxID_OK);
    StatisticEvent made;
    dialog.GetStatisticEvent(made);
    EXPECT_EQ(made.actionKind, ACTION_KIND_NONE);
    // The identity is kept as it was set, though without a registry it had no name to show.
    EXPECT_EQ(made.statPid, kPackets);
}

// The whole road: an event made through the editor and the picker over the live
// monitor's registry, saved, read by the next engine, raised by frames on a test
// veth pair and listed by the monitor page's event log.
TEST(StatEventLive, AnEventMadeInTheDialogsIsRaisedAndLogged) {
    ShellTestEngine engine;
    // Declares veth and adapter for the rest of the test, or skips the test.
    LIVE_VETH_OR_SKIP(veth, adapter);
    IMonitorObj& monitor = ShellTestEngine::Monitor();
    guitest::TestFrame frame(wxSize(1000, 500), "statistic event");
    // Has to come before the dialog: it offers the running monitor's statistics, and without a
    // monitor the pick button gives just a message.
    ASSERT_TRUE(monitor.Start(adapter, true));

    // More than 2 packets in total, for 1 second, answered by no action.
    StatisticEvent made;
    {
        // No registry source is passed, unlike in the tests above, so the dialog uses the live
        // monitor's.
        StatEventDlg dialog(frame.get(), "Create Statistic Event", nullptr);
        const int answer = filtertest::RunModal(
            dialog,
            [&] {
                guitest::PressButton(&dialog, StatEventDlg::ID_PICK);
                EXPECT_EQ(dialog.GetStatisticField()->GetValue(), "Physical Layer>>General>>Total Packets");
                // Counted in total rather than per second, the packets keep the condition true
                // once more than two have arrived, however slowly the rest come.
                filtertest::Choose(dialog.GetSampleChoice(), 1);
                dialog.GetThresholdSpin()->SetValue(2.0);
                dialog.GetDurationSpin()->SetValue(1);
                filtertest::Choose(dialog.GetActionPicker()->GetKindChoice(), ACTION_KIND_NONE);
                guitest::PressButton(&dialog, wxID_OK);
            },
            [](wxDialog& shown) {
                auto* picker = dynamic_cast<StatisticDlg*>(&shown);
                ASSERT_NE(picker, nullptr);
                picker->GetSearchField()->SetValue(
                    "Net/Transport");  // past the application layer's "Total Packets"
                // Each search goes on from the match before it. The three steps lead past the
                // earlier "Total Packets" to the physical layer and then to the one inside it; the
                // lower case of the last search shows that case doesn't matter.
                picker->FindNext();
                picker->GetSearchField()->SetValue("Physical Layer");
                picker->FindNext();
                picker->GetSearchField()->SetValue("total packets");
                picker->FindNext();
                guitest::PressButton(picker, wxID_OK);
            });
        ASSERT_EQ(answer, wxID_OK);
        // Taken out before the block ends and the dialog goes with it. The monitor is stopped
        // after that, so no dialog is left using its registry.
        dialog.GetStatisticEvent(made);
    }
    // A name of its own lets the log row be recognised below, where it appears as the description.
    made.name = L"Traffic on the test link";
    ASSERT_TRUE(IModuleRoot::GetConfigManager()->GetStatEventConfig()->AddEvent(made));

    // The engine reads its events when it is built: the next start.
    monitor.Stop();
    ASSERT_TRUE(monitor.Start(adapter, true));
    // Fetched after the second start, since the engine of the first start was built before the
    // event was saved.
    IVaEngine* live = monitor.GetVaEngine();
    ASSERT_NE(live, nullptr);
    // The list names the statistic in the engine of the new start.
    EXPECT_EQ(StatEventListModel::ConditionText(made, StatEventDlg::MonitorRegistry()),
              "Physical Layer>>General>>Total Packets > 2 for 1 seconds");
    {
        MonitorPageContext page("::monitor", PAGE_MONITOR, live, nullptr);
        page.SetMonitorObj(&monitor);
        // The frame is the parent and so owns the panel; there is no delete here. The panel works
        // on page, which is a local of this block.
        auto* view = new EventPanel(frame.get(), &page);
        frame.Fill(view);
        EventLogModel& model = *view->GetLogPanel()->GetModel();
        bool raised = false;
        // One burst of five frames already exceeds the threshold of 2, but the condition must also
        // last for a second. Hence up to 20 rounds of sending and waiting, which end as soon as
        // the event is listed.
        for (int round = 0; round < 20 && !raised; ++round) {
            ASSERT_EQ(veth.Send(5, 100), 5);
            raised = guitest::PumpUntil(
                [&] {
                    // Each poll refreshes the page before counting, so that the log has taken in
                    // new events by the time its rows are counted.
                    page.Refresh(true);
                    return model.GetCount() > 0;
                });
        }
        ASSERT_TRUE(raised) << "the statistic event was not raised";
        // Row 0 exists, as the wait above succeeds only with at least one row in the model.
        const EventLog* record = model.Rows().Row(0);
        EXPECT_EQ(record->description, L"Traffic on the test link");
        EXPECT_EQ(record->type, static_cast<uint32_t>(EVENT_STATISTIC));
        EXPECT_EQ(record->layer, static_cast<uint32_t>(LAYER_PHYSICAL));
        guitest::SaveScreenshot(frame.get(), "events_log_statistic_event_live");
        // Destroys the panel while page and the engine are still alive. Left to the frame's
        // destructor, it would outlast both.
        frame->DestroyChildren();
    }
    monitor.Stop();
}

}  // namespace
