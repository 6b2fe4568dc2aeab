// The event manager over the real packet event configuration in the test's
// folder: add, edit, duplicate, delete, enable in place, search, import, export.
#include <gtest/gtest.h>
#include <wx/aui/auibook.h>
#include <wx/bmpcbox.h>
#include <wx/ffile.h>
#include <wx/file.h>
#include <wx/filename.h>
#include <wx/textctrl.h>

#include <string>
#include <vector>

#include "gui/events/EventFrame.h"
#include "gui/events/PktEventListModel.h"
#include "gui/kit/DataViewCtrlEx.h"
#include "gui/kit/EditToolBar.h"
#include "gui/kit/MessagePanel.h"
#include "probecore/include/IGeneralConfig.h"
#include "tests/gui/events/EventsTestSupport.h"

namespace {

using eventtest::EditorAnswers;
using eventtest::Event;
using eventtest::Events;
using eventtest::StoredNames;
using Names = std::vector<std::wstring>;

// Fixture for the packet page: three stored events, in this order, so that row 0 is "DNS query",
// row 1 the disabled "Port scan" with severity 8, and row 2 "ssh" with severity 4. Tests select
// rows by these indexes until a sort or an edit of the list changes them.
class EventManager : public eventtest::ManagerTest {
protected:
    // The events go into the store before the window opens, because the list copies the rows when
    // it is built and does not follow later direct changes to the store.
    EventManager() {
        for (const PacketEvent& event : {Event(L"DNS query"), Event(L"Port scan", false, 8), Event(L"ssh", true, 4)}) {
            Events().AddEvent(event);
        }
        Open(EventFrame::PAGE_PACKET);
    }

    PktEventListModel* Model() const { return m_window->GetPacketModel(); }
    // The names in the order the list shows them, with its search and sort applied. StoredNames()
    // reads the configuration instead, so comparing the two shows whether the list is up to date.
    Names Shown() const { return Model()->GetRows(); }
    bool NoticeShown() const { return m_window->GetMessagePanel()->IsShown(); }
    // Finds an event by its exact name and returns null when there is none. The pointer belongs to
    // the store and may dangle once the event is deleted, so tests look the name up again after
    // each command.
    const PacketEvent* Stored(const std::wstring& name) const {
        for (const PacketEvent* event : Events().GetEvents()) {
            if (event->name == name) {
                return event;
            }
        }
        return nullptr;
    }
};

TEST_F(EventManager, OpensOncePerProgramAndListsThePacketEvents) {
    // A second Show() has to hand back the window that is already open, not build another one.
    EXPECT_EQ(EventFrame::Show(m_frame.get()), m_window.get());
    EXPECT_EQ(m_window->GetTitle(), "Event Manager");
    EXPECT_EQ(Shown(), (Names{L"DNS query", L"Port scan", L"ssh"}));
    EXPECT_FALSE(NoticeShown());
    // Nothing is selected yet, so the commands that need a selection are off, while exporting all
    // needs none.
    EXPECT_FALSE(Enabled(ID_EDIT_EDIT));
    EXPECT_FALSE(Enabled(ID_EDIT_EXPORT_SELECTED));
    EXPECT_TRUE(Enabled(ID_EDIT_EXPORT_ALL));
    wxVariant value;
    Model()->GetValueByRow(value, 1, 0);
    EXPECT_FALSE(value.GetBool());
    Model()->GetValueByRow(value, 1, 2);
    // The severity cell carries an icon together with its text, so it has to be unpacked before
    // the text can be compared. Severity 8 of "Port scan" reads "Severe".
    wxDataViewIconText severity;
    severity << value;
    EXPECT_EQ(severity.GetText(), "Severe");
    guitest::Settle();
    guitest::SaveScreenshot(m_window, "events_event_manager");

    // Each page's own list answers the toolbar.
    m_window->GetNotebook()->SetSelection(EventFrame::PAGE_STATISTIC);
    EXPECT_EQ(m_window->GetCurrentModel(), m_window->GetModel(EventFrame::PAGE_STATISTIC));
    EXPECT_TRUE(Enabled(ID_EDIT_IMPORT));
    EXPECT_TRUE(Enabled(ID_EDIT_EXPORT_ALL));
}

// A same-name refusal reopens the editor with the input kept; the list then shows
// the new event and the notice.
TEST_F(EventManager, AddsThroughTheEditorAndReopensItOnARefusal) {
    // One handler answers each opening of the editor, in order. The answers must exist before
    // AddEvent() is called, since the editor opens within that call.
    EditorAnswers answers({[](PktEventDlg& editor) {
                               editor.GetNameText()->SetValue("ssh");
                               // The test owns this rule and keeps it alive until the handler
                               // returns, which is after OK was pressed.
                               std::unique_ptr<RuleData> rule(eventtest::PortRule("22"));
                               editor.GetRuleEditor().setRules({rule.get()});
                               editor.GetSeverityBox()->SetSelection(2);
                               guitest::PressButton(&editor, wxID_OK);
                           },
                           [](PktEventDlg& editor) {
                               EXPECT_EQ(editor.GetNameText()->GetValue(), "ssh");
                               EXPECT_EQ(editor.GetSeverityBox()->GetSelection(), 2);
                               EXPECT_EQ(editor.GetRuleEditor().ruleCount(), 1);
                               // Only the name changes here. The rule and the severity come from
                               // the first round, so the stored event proves that the refused
                               // input was carried over.
                               editor.GetNameText()->SetValue("telnet");
                               guitest::PressButton(&editor, wxID_OK);
                           }});
    m_window->AddEvent(EventFrame::ID_ADD_PACKET);
    EXPECT_EQ(answers.titles, (std::vector<wxString>{"Create Packet Event", "Create Packet Event"}));
    EXPECT_EQ(answers.Messages(), (std::vector<wxString>{"The event with the same name already exists!"}));
    EXPECT_EQ(Shown(), (Names{L"DNS query", L"Port scan", L"ssh", L"telnet"}));
    // Entry 2 of the severity box is stored as the value 4, not as its index.
    EXPECT_EQ(Stored(L"telnet")->severity, 4u);
    EXPECT_TRUE(NoticeShown());
}

TEST_F(EventManager, DuplicateEnablesTheCopyAndEditKeepsTheState) {
    Select({1});
    EXPECT_TRUE(Enabled(ID_EDIT_DUPLICATE));
    {
        // The block ends these answers before the next set is made, so each set serves one command
        // only.
        EditorAnswers answers({[](PktEventDlg& editor) {
            EXPECT_EQ(editor.GetNameText()->GetValue(), "Port scan (copy)");
            guitest::PressButton(&editor, wxID_OK);
        }});
        Command(ID_EDIT_DUPLICATE);
        EXPECT_EQ(answers.Used(), 1u);
    }
    ASSERT_NE(Stored(L"Port scan (copy)"), nullptr);
    // The source is disabled, yet its copy comes out enabled. The severity 8 is taken over
    // unchanged.
    EXPECT_TRUE(Stored(L"Port scan (copy)")->enable);
    EXPECT_EQ(Stored(L"Port scan (copy)")->severity, 8u);

    // The copy was appended at the end, so row 1 is still "Port scan".
    Select({1});
    {
        EditorAnswers answers({[](PktEventDlg& editor) {
            editor.GetNameText()->SetValue("Port sweep");
            guitest::PressButton(&editor, wxID_OK);
        }});
        Command(ID_EDIT_EDIT);
        EXPECT_EQ(answers.titles, (std::vector<wxString>{"Edit Packet Event"}));
    }
    ASSERT_NE(Stored(L"Port sweep"), nullptr);
    EXPECT_FALSE(Stored(L"Port sweep")->enable);
    // A rename must replace the stored event, not leave the old name beside the new one.
    EXPECT_EQ(Stored(L"Port scan"), nullptr);

    // Cancel changes nothing.
    Select({0});
    {
        EditorAnswers answers({[](PktEventDlg& editor) {
            editor.GetNameText()->SetValue("changed");
            guitest::PressButton(&editor, wxID_CANCEL);
        }});
        Command(ID_EDIT_EDIT);
    }
    // The order matters too: the edited event kept its place at index 1, and the copy stands last.
    EXPECT_EQ(StoredNames(), (Names{L"DNS query", L"Port sweep", L"ssh", L"Port scan (copy)"}));
}

TEST_F(EventManager, EnablesInPlaceSearchesSortsAndDeletes) {
    EXPECT_TRUE(Model()->SetValueByRow(wxVariant(true), 1, 0));
    EXPECT_TRUE(Stored(L"Port scan")->enable);
    EXPECT_TRUE(NoticeShown());
    // Only the check box in column 0 is tried with success; the same value for the name column is
    // refused.
    EXPECT_FALSE(Model()->SetValueByRow(wxVariant(true), 1, 1));

    Model()->SetFilterText("dns");  // case-sensitive
    EXPECT_EQ(Shown(), Names{});
    Model()->SetFilterText("DNS");
    EXPECT_EQ(Shown(), (Names{L"DNS query"}));
    Command(ID_EDIT_DISABLE_ALL);  // every event, also the hidden ones
    for (const PacketEvent* event : Events().GetEvents()) {
        EXPECT_FALSE(event->enable) << wxString(event->name);
    }
    Model()->SetFilterText("");
    EXPECT_TRUE(Model()->Sort(2, false));  // by the severity's name
    EXPECT_EQ(Shown(), (Names{L"DNS query", L"ssh", L"Port scan"}));
    // A header click sorts the column largest first; the sort holds over a rebuild.
    List()->GetColumn(2)->SetSortOrder(true);
    // The new direction was set on the column itself, so Resort() has to read it from there. The
    // result is the exact reverse of the order above.
    Model()->Resort();
    EXPECT_EQ(Shown(), (Names{L"Port scan", L"ssh", L"DNS query"}));
    // Rereading the store alone would give the stored order, "DNS query", "Port scan", "ssh", so
    // the rebuild has to apply the sort again.
    Model()->Rebuild();
    EXPECT_EQ(Shown(), (Names{L"Port scan", L"ssh", L"DNS query"}));

    GetConfigManager()->GetGeneralConfig()->EnableWarning(9, false);
    // Rows count in the sorted view: 0 is "Port scan" and 2 is "DNS query", which leaves "ssh".
    // Taken as stored positions, the same rows would leave "Port scan".
    Select({0, 2});
    Command(ID_EDIT_DELETE);
    EXPECT_EQ(StoredNames(), (Names{L"ssh"}));
    EXPECT_EQ(Shown(), (Names{L"ssh"}));
}

TEST_F(EventManager, ExportsAndImportsPacketEventFiles) {
    GetConfigManager()->GetGeneralConfig()->EnableWarning(11, false);
    const wxString folder = guitest::TestHome();
    Select({0, 2});
    // With true, only the selected rows are written, here "DNS query" and "ssh"; false below
    // writes every event.
    m_window->ExportTo(folder + "two", true);  // gets its extension
    ASSERT_TRUE(wxFileExists(folder + "two.pevt"));
    m_window->ExportTo(folder + "all.pevt", false);

    GetConfigManager()->GetGeneralConfig()->EnableWarning(9, false);
    Select({0, 1, 2});
    Command(ID_EDIT_DELETE);
    EXPECT_EQ(Shown(), Names{});
    m_window->ImportFrom(folder + "two.pevt");
    EXPECT_EQ(StoredNames(), (Names{L"DNS query", L"ssh"}));
    m_window->ImportFrom(folder + "all.pevt");  // replaces the two, adds the third
    // Replaced events keep their places and a new one is appended, so "Port scan" comes last
    // although it was second when exported.
    EXPECT_EQ(StoredNames(), (Names{L"DNS query", L"ssh", L"Port scan"}));
    EXPECT_FALSE(Stored(L"Port scan")->enable);
    EXPECT_EQ(Shown(), StoredNames());

    // A damaged file is refused and changes nothing.
    wxFFile damaged(folder + "damaged.pevt", "w");
    wxString all;
    wxFFile(folder + "all.pevt").ReadAll(&all);
    // Half of a valid file breaks off before its end, which the import has to notice.
    damaged.Write(all.Left(all.length() / 2));
    // Closing flushes the buffered text; otherwise the import could read an empty file.
    damaged.Close();
    // The earlier imports changed the store. The flag is cleared so that the check at the end
    // speaks for the refused import alone.
    Events().SetNeedSave(false);
    wxString message;
    wxTEST_DIALOG(m_window->ImportFrom(folder + "damaged.pevt"), guitest::MessageAnswer(&message));
    // The box names the file, the line and what is wrong.
    EXPECT_TRUE(message.StartsWith("Import event failed!\n\n\"" + folder + "damaged.pevt\" is damaged at line "))
        << message;
    EXPECT_EQ(StoredNames(), (Names{L"DNS query", L"ssh", L"Port scan"}));
    EXPECT_FALSE(Events().IsNeedSave());
}

// Events deleted and added behind the list (an import, another window) while it
// shows them: until the rows are read again, the row of a deleted event shows
// nothing (its record is gone), the others their own event.
TEST_F(EventManager, TheRowOfAnEventDeletedBehindTheListShowsNothing) {
    ASSERT_EQ(Shown(), (Names{L"DNS query", L"Port scan", L"ssh"}));
    ASSERT_TRUE(Events().DeleteEvent(L"DNS query"));
    ASSERT_TRUE(Events().DeleteEvent(L"Port scan"));
    // The new event may be given the memory of a deleted one, and rows 0 and 1 must not show it
    // even then.
    ASSERT_TRUE(Events().AddEvent(Event(L"a new event in place of the old")));
    const struct {
        unsigned row;
        unsigned column;
        wxString text;
    } cases[] = {{0, 1, ""}, {0, 2, ""}, {1, 1, ""}, {1, 3, ""}, {2, 1, "ssh"}};
    for (const auto& c : cases) {
        wxVariant value;
        Model()->GetValueByRow(value, c.row, c.column);
        // A null value and an empty string both count as showing nothing.
        wxString text = value.IsNull() ? wxString() : value.GetString();
        if (c.column == 2 && !value.IsNull()) {
            wxDataViewIconText severity;
            severity << value;
            text = severity.GetText();
        }
        EXPECT_EQ(text, c.text) << "row " << c.row << ", column " << c.column;
    }
    // Painting reads the same stale rows, so it has to cope with them as well.
    guitest::Settle();  // the window paints the rows
    Model()->Rebuild();
    EXPECT_EQ(Shown(), (Names{L"ssh", L"a new event in place of the old"}));
}

// An import used to store events whose names the editor refuses, and to read a
// file of any size on the window's thread.
TEST_F(EventManager, AnImportRefusesWhatTheEditorRefusesAndFilesFarTooLarge) {
    GetConfigManager()->GetGeneralConfig()->EnableWarning(11, false);
    const wxString folder = guitest::TestHome();
    // The store itself takes this name, which is how an export can come to hold an event that the
    // editor refuses.
    ASSERT_TRUE(Events().AddEvent(Event(L"bell\a")));
    ASSERT_TRUE(Events().AddEvent(Event(L"new one")));
    m_window->ExportTo(folder + "mixed.pevt", false);
    {
        // The writer keeps to XML 1.0 (U+FFFD for the bell): put the bell back, as a
        // file written by hand or by an older version holds it.
        wxFile file(folder + "mixed.pevt");
        wxString text;
        ASSERT_TRUE(file.ReadAll(&text, wxConvUTF8));
        file.Close();
        // Exactly one replacement shows that the bell was the only character the writer had
        // exchanged.
        ASSERT_EQ(text.Replace(wxString(wxUniChar(0xFFFD)), "\a"), 1u);
        // The temporary file object closes at the end of this statement, so the text is complete
        // on disk before the import reads it.
        ASSERT_TRUE(wxFile(folder + "mixed.pevt", wxFile::write).Write(text, wxConvUTF8));
    }
    ASSERT_TRUE(Events().DeleteEvent(L"bell\a"));
    ASSERT_TRUE(Events().DeleteEvent(L"new one"));
    const Names before = StoredNames();

    wxString message;
    wxTEST_DIALOG(m_window->ImportFrom(folder + "mixed.pevt"), guitest::MessageAnswer(&message));
    EXPECT_TRUE(message.StartsWith("1 entry of the file was refused: its editor would not take it"))
        << message;
    Names expected = before;
    // One bad entry does not reject the file: the three known events stay in place, "new one" is
    // appended, and only the bell entry is missing.
    expected.push_back(L"new one");
    EXPECT_EQ(StoredNames(), expected);

    wxFFile huge(folder + "huge.pevt", "w");
    // Seeking to the limit and writing one byte makes the file kMaxImportBytes + 1 bytes long, the
    // smallest size over the limit, without writing the bytes before it.
    ASSERT_EQ(fseeko(huge.fp(), off_t(IPktEventConfig::kMaxImportBytes), SEEK_SET), 0);
    huge.Write(" ", 1);
    huge.Close();
    Events().SetNeedSave(false);
    // Cleared so that the text of the previous box cannot satisfy the checks below.
    message.clear();
    wxTEST_DIALOG(m_window->ImportFrom(folder + "huge.pevt"), guitest::MessageAnswer(&message));
    EXPECT_TRUE(message.StartsWith("Import event failed!\n\n")) << message;
    EXPECT_TRUE(message.Contains("is too large to import")) << message;
    EXPECT_EQ(StoredNames(), expected);
    EXPECT_FALSE(Events().IsNeedSave());
}

// At the limit, an import says how many it added and that the rest was left out.
TEST_F(EventManager, AnImportAtTheLimitSaysWhatItLeftOut) {
    GetConfigManager()->GetGeneralConfig()->EnableWarning(11, false);
    const wxString folder = guitest::TestHome();
    m_window->ExportTo(folder + "three.pevt", false);
    // Starts from the three events of the fixture, so 496 fillers bring the store to 499.
    for (int i = 0; Events().GetEvents().size() < 499; ++i) {
        ASSERT_TRUE(Events().AddEvent(Event(L"filler " + std::to_wstring(i))));
    }
    ASSERT_TRUE(Events().DeleteEvent(L"ssh"));
    ASSERT_TRUE(Events().DeleteEvent(L"Port scan"));  // 497 left: room for two
    ASSERT_TRUE(Events().AddEvent(Event(L"one more")));
    wxString message;
    // "DNS query" is still stored and takes no new place. "Port scan" and "ssh" are new, so 498
    // events grow to 500.
    wxTEST_DIALOG(m_window->ImportFrom(folder + "three.pevt"), guitest::MessageAnswer(&message));
    EXPECT_EQ(Events().GetEvents().size(), 500u);
    EXPECT_EQ(message,
              "2 events were added. The list is full (500 events): the other new events of the file were left out.");

    // A full list refuses a new event; the editor reopens and Cancel leaves all as it was.
    EditorAnswers answers({[](PktEventDlg& editor) {
                               std::unique_ptr<RuleData> rule(eventtest::PortRule("22"));
                               editor.GetRuleEditor().setRules({rule.get()});
                               guitest::PressButton(&editor, wxID_OK);
                           },
                           [](PktEventDlg& editor) {
                               // The rule entered before the refusal is still in the reopened
                               // editor.
                               EXPECT_EQ(editor.GetRuleEditor().ruleCount(), 1);
                               guitest::PressButton(&editor, wxID_CANCEL);
                           }});
    m_window->AddEvent(EventFrame::ID_ADD_PACKET);
    EXPECT_EQ(answers.Messages(), (std::vector<wxString>{"Too many events (should not more than 500)!"}));
    EXPECT_EQ(Events().GetEvents().size(), 500u);
}

}  // namespace
