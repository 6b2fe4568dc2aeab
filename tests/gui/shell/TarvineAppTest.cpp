#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>
#include <wx/app.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/display.h>
#include <wx/frame.h>
#include <wx/modalhook.h>
#include <wx/scrolwin.h>
#include <wx/stattext.h>
#include <wx/msgdlg.h>
#include <wx/snglinst.h>
#include <wx/splash.h>
#include <wx/toplevel.h>
#include <wx/treectrl.h>
#include <wx/weakref.h>

#include <cstdio>
#include <fstream>
#include <memory>
#include <sstream>
#include <vector>

#include "gui/kit/MessageDialogEx.h"
#include "gui/shell/AdapterDlg.h"
#include "gui/shell/MainFrame.h"
#include "gui/shell/TarvineApp.h"
#include "probecore/include/INameTable.h"
#include "tests/gui/shell/ShellTestKit.h"
#include "tests/gui/support/ScreenSize.h"
#include "tests/gui/shell/VethPair.h"

namespace {

// The program's start-up on the test's own folder. Not the running wxApp
// instance: only its start-up and exit code run.
class TestApp : public TarvineApp {
protected:
    wxString GetProgramDir() const override { return ShellTestEngine::Folder(); }
};

// Skips the test on an engine library without its monitor.
#define SKIP_APP_WITHOUT_MONITOR()                   \
    {                                                \
        ShellTestEngine probe;                       \
        SKIP_WITHOUT_MONITOR();                      \
    }

// Stores the adapter settings as a previous run would have left them.
void Configure(const std::string& name, int type, bool promiscuous) {
    IModuleRoot::Initialize(ShellTestEngine::Folder());
    IGeneralConfig* general = IModuleRoot::GetConfigManager()->GetGeneralConfig();
    general->SetAdapterName(name);
    general->SetAdapterType(type);
    general->SetPromiscuousMode(promiscuous);
    IModuleRoot::RealseInstance();  // writes the changed settings
}

struct Stored {
    std::string name;
    int type;
    bool promiscuous;
};

// The adapter settings as the next run reads them.
Stored ReadBack() {
    IModuleRoot::Initialize(ShellTestEngine::Folder());
    IGeneralConfig* general = IModuleRoot::GetConfigManager()->GetGeneralConfig();
    Stored stored{general->GetAdapterName(), general->GetAdapterType(), general->GetPromiscuousMode()};
    IModuleRoot::RealseInstance();
    return stored;
}

void ExpectStored(const std::string& name, int type, bool promiscuous) {
    const Stored stored = ReadBack();
    EXPECT_EQ(stored.name, name);
    EXPECT_EQ(stored.type, type);
    EXPECT_EQ(stored.promiscuous, promiscuous);
}

// Fails the test on any modal dialog.
class NoDialog : public guitest::ModalAnswer {
public:
    NoDialog()
        : guitest::ModalAnswer([](wxDialog& dialog) {
              ADD_FAILURE() << "unexpected dialog " << dialog.GetTitle();
              dialog.EndModal(wxID_CANCEL);
          }) {}
};

// Whether the engine enumerates the adapter of that name.
bool Lists(const std::string& name) {
    IModuleRoot::Initialize(ShellTestEngine::Folder());
    const bool listed = ListedAdapter(name).name == name;
    IModuleRoot::RealseInstance();
    return listed;
}

int CountSplashes() {
    int n = 0;
    for (wxWindow* top : wxTopLevelWindows) {
        n += dynamic_cast<wxSplashScreen*>(top) != nullptr && !top->IsBeingDeleted();
    }
    return n;
}

// Closes the main frame as the user would and runs the program's exit.
void CloseAndExit(TestApp& app) {
    wxWeakRef<wxWindow> frame(app.GetTopWindow());
    ASSERT_TRUE(frame);
    frame->Close();
    EXPECT_TRUE(guitest::PumpUntil([&] { return !frame; }));
    EXPECT_EQ(app.OnExit(), 0);
}

TEST(TarvineApp, LoopbackStartsWithoutAnyQuestion) {
    SKIP_APP_WITHOUT_MONITOR();
    Configure("Loopback adapter", AdapterInfo::LOOPBACK, true);
    TestApp app;
    NoDialog none;
    ASSERT_TRUE(app.OnInit());
    EXPECT_EQ(none.Count(), 0);
    auto* frame = dynamic_cast<MainFrame*>(app.GetTopWindow());
    ASSERT_NE(frame, nullptr);
    EXPECT_TRUE(frame->IsShown());
    EXPECT_EQ(frame->GetTitle(), "Tarvine - Tarvine loopback adapter");
    EXPECT_EQ(GetConfigManager(), IModuleRoot::GetConfigManager());
    EXPECT_EQ(CountSplashes(), 0);
    CloseAndExit(app);
    // START and END, in that order, and END last.
    const std::string log = ReadLog();
    const size_t start = log.find("----------------- START -----------------");
    const size_t end = log.rfind("------------------ END ------------------");
    ASSERT_NE(start, std::string::npos) << log;
    ASSERT_NE(end, std::string::npos) << log;
    EXPECT_LT(start, end);
    EXPECT_EQ(GetConfigManager(), nullptr);
}

TEST(TarvineApp, ConfiguredAdapterThatIsPresentStartsWithoutTheDialog) {
    SKIP_APP_WITHOUT_MONITOR();
    VethPair veth;
    if (!veth.Ok()) {
        GTEST_SKIP() << veth.Why();
    }
    Configure(veth.Name(), AdapterInfo::NETWORK, false);
    if (!Lists(veth.Name())) {
        GTEST_SKIP() << "the capture library does not list " << veth.Name();
    }
    TestApp app;
    NoDialog none;
    ASSERT_TRUE(app.OnInit());
    EXPECT_EQ(none.Count(), 0);
    EXPECT_TRUE(app.GetTopWindow()->GetLabel().StartsWith("Tarvine - ")) << app.GetTopWindow()->GetLabel();
    CloseAndExit(app);
    ExpectStored(veth.Name(), AdapterInfo::NETWORK, false);
}

TEST(TarvineApp, AdapterChosenInTheDialogIsStored) {
    SKIP_APP_WITHOUT_MONITOR();
    Configure("no-such-adapter", AdapterInfo::NETWORK, true);
    TestApp app;
    int dialogs = 0;
    guitest::ModalAnswer choose([&](wxDialog& dialog) {
        ++dialogs;
        ASSERT_NE(dynamic_cast<AdapterDlg*>(&dialog), nullptr);
        EXPECT_EQ(dialog.GetTitle(), "Open Adapter");
        EXPECT_EQ(dialog.GetParent(), nullptr);
        // The splash is closed while the user chooses.
        EXPECT_EQ(CountSplashes(), 0);
        auto* tree = guitest::FindChild<wxTreeCtrl>(&dialog);
        wxTreeItemIdValue cookie;
        wxTreeItemId item = tree->GetFirstChild(tree->GetRootItem(), cookie);
        item = tree->GetNextChild(tree->GetRootItem(), cookie);  // after the group: loopback
        tree->SelectItem(item);
        dynamic_cast<wxCheckBox*>(dialog.FindWindow(ID_ADAPTER_PROMISCUOUS))->SetValue(false);
        guitest::PressButton(&dialog, wxID_OK);
    });
    ASSERT_TRUE(app.OnInit());
    EXPECT_EQ(dialogs, 1);
    EXPECT_EQ(app.GetTopWindow()->GetLabel(), "Tarvine - Tarvine loopback adapter");
    CloseAndExit(app);
    ExpectStored("Loopback adapter", AdapterInfo::LOOPBACK, false);
}

TEST(TarvineApp, CancellingTheAdapterChoiceEndsStartUp) {
    SKIP_APP_WITHOUT_MONITOR();
    Configure("no-such-adapter", AdapterInfo::NETWORK, true);
    TestApp app;
    guitest::ModalAnswer cancel([](wxDialog& dialog) { guitest::PressButton(&dialog, wxID_CANCEL); });
    EXPECT_FALSE(app.OnInit());
    EXPECT_EQ(cancel.Count(), 1);
    EXPECT_EQ(app.GetTopWindow(), nullptr);
    EXPECT_EQ(GetConfigManager(), nullptr);
    guitest::Settle();
    EXPECT_EQ(CountSplashes(), 0);
    const std::string log = ReadLog();
    EXPECT_NE(log.find("----------------- START -----------------"), std::string::npos);
    EXPECT_EQ(log.find("------------------ END ------------------"), std::string::npos);
    // The configuration is left as it was.
    EXPECT_EQ(ReadBack().name, "no-such-adapter");
}

// Answers every modal dialog without showing it: a message box is kept and
// answered OK, any other dialog (the adapter question) is cancelled.
class MessageThenCancel : public wxModalDialogHook {
public:
    MessageThenCancel() { Register(); }
    ~MessageThenCancel() override { Unregister(); }
    std::vector<wxString> messages;
    std::vector<wxString> captions;
    int others = 0;

protected:
    int Enter(wxDialog* dialog) override {
        if (auto* box = dynamic_cast<MessageDialogEx*>(dialog)) {
            messages.push_back(box->GetMessage());
            captions.push_back(box->GetTitle());
            return wxID_OK;
        }
        ++others;
        return wxID_CANCEL;
    }
    void Exit(wxDialog*) override {}
};

// A damaged general.xml used to start as a first start (the adapter question)
// without a word; only the log said where the old file went, and only once saved.
TEST(TarvineApp, DamagedSettingsAreNamedAtStart) {
    SKIP_APP_WITHOUT_MONITOR();
    Configure("Loopback adapter", AdapterInfo::LOOPBACK, true);
    const std::string path = ShellTestEngine::Folder() + "config/general.xml";
    const std::string damaged = "<?xml damaged by the test " + std::to_string(getpid());
    std::ofstream(path, std::ios::binary | std::ios::trunc) << damaged;
    {
        TestApp app;
        MessageThenCancel answers;
        EXPECT_FALSE(app.OnInit());  // the adapter question, cancelled
        ASSERT_EQ(answers.messages.size(), 1u);
        EXPECT_EQ(answers.captions[0], "Tarvine");
        EXPECT_EQ(answers.others, 1);
        const wxString& message = answers.messages[0];
        EXPECT_TRUE(message.Contains(wxString::FromUTF8(path) + "\n")) << message;
        // With the reason, under its name.
        EXPECT_TRUE(message.Contains(wxString::FromUTF8(path) + "\nIt is damaged at line 1: ")) << message;
        // The named backup holds the file's bytes.
        const int at = message.Find(" kept as ");
        ASSERT_NE(at, wxNOT_FOUND) << message;
        const std::string backup = message.Mid(at + 9).BeforeLast('.').utf8_string();
        EXPECT_EQ(backup.rfind(path + ".bak", 0), 0u) << backup;
        std::ifstream in(backup, std::ios::binary);
        std::stringstream kept;
        kept << in.rdbuf();
        EXPECT_EQ(kept.str(), damaged);
    }
    // A clean start says nothing.
    Configure("Loopback adapter", AdapterInfo::LOOPBACK, true);
    TestApp app;
    NoDialog none;
    ASSERT_TRUE(app.OnInit());
    EXPECT_EQ(none.Count(), 0);
    CloseAndExit(app);
}

// The start box said "kept aside when the settings are next saved" of a file whose
// bytes no name was free for, and a save could never keep: it promised what could not
// be done. Files read with entries left out were only logged. The box now says of
// each file what was done with it, and nothing more.
TEST(TarvineApp, StartBoxSaysWhatWasLeftOutAndPromisesNoBackupItCouldNotMake) {
    IConfigManager::UnreadFile damaged("/cfg/general.xml", "/cfg/general.xml.bak", "It is damaged at line 1: x.");
    IConfigManager::UnreadFile notKept("/cfg/filter.xml", "", "It is not a regular file.");
    notKept.keepError = "cannot copy it: Read-only file system";
    IConfigManager::UnreadFile partly("/cfg/nametable.xml", "/cfg/nametable.xml.bak",
                                      "1 entry was left out, as its import would leave it out.");
    partly.leftOut = 1;
    const wxString text = TarvineApp::UnreadSettingsText({damaged, notKept, partly});
    const wxString unread = "These files could not be read, so Tarvine starts without them";
    const wxString left = "Tarvine read these files without some of their entries:";
    EXPECT_TRUE(text.StartsWith(unread)) << text;
    const int at = text.Find(left);
    ASSERT_NE(at, wxNOT_FOUND) << text;
    EXPECT_TRUE(text.Mid(at).Contains(
        "/cfg/nametable.xml\n1 entry was left out, as its import would leave it out.\n"
        "Its contents are kept as /cfg/nametable.xml.bak."))
        << text;
    EXPECT_FALSE(text.Mid(at).Contains("general.xml")) << "each file under its own heading";
    EXPECT_TRUE(text.Contains("/cfg/general.xml\nIt is damaged at line 1: x.\nIts contents are kept as "
                              "/cfg/general.xml.bak."))
        << text;
    EXPECT_TRUE(text.Contains("/cfg/filter.xml\nIt is not a regular file.\nIts contents could not be kept aside "
                              "(cannot copy it: Read-only file system). Tarvine leaves the file as it is and "
                              "does not save these settings over it."))
        << text;
    EXPECT_FALSE(text.Contains("when the settings are next saved")) << text;
    // Only left-out files: the box has no "could not be read" heading.
    EXPECT_TRUE(TarvineApp::UnreadSettingsText({partly}).StartsWith(left));
    // The entries named, one a line, then how many more were left out.
    partly.leftOut = 3;
    partly.leftOutEntries = {"\"10.0.0.1\": its editor refuses it.", "\"10.0.0.2\": the list was full."};
    EXPECT_TRUE(TarvineApp::UnreadSettingsText({partly}).Contains(
        wxString::FromUTF8("/cfg/nametable.xml\n1 entry was left out, as its import would leave it out.\n"
                           "\u2022 \"10.0.0.1\": its editor refuses it.\n\u2022 \"10.0.0.2\": the list was full.\n"
                           "And 1 more entry.\nIts contents are kept as /cfg/nametable.xml.bak.")))
        << TarvineApp::UnreadSettingsText({partly});
    EXPECT_TRUE(TarvineApp::UnreadSettingsText({}).empty());
}

// A name table holding "gateway" and "gateway " loaded both without a word. The start
// names the file, says that an entry was left out and where the file's bytes are.
TEST(TarvineApp, SettingsReadWithEntriesLeftOutAreNamedAtStart) {
    SKIP_APP_WITHOUT_MONITOR();
    Configure("Loopback adapter", AdapterInfo::LOOPBACK, true);
    const std::string path = ShellTestEngine::Folder() + "config/nametable.xml";
    {
        IModuleRoot::Initialize(ShellTestEngine::Folder());
        INameTable* table = IModuleRoot::GetConfigManager()->GetNameTable();
        ASSERT_EQ(table->AddEntry(ENTRY_NAME_IP, {L"10.0.0.1", L"gateway", 0}, false), RESULT_OK);
        ASSERT_EQ(table->AddEntry(ENTRY_NAME_IP, {L"10.0.0.2", L"gateway ", 0}, false), RESULT_OK);
        IModuleRoot::RealseInstance();
    }
    std::stringstream written;
    written << std::ifstream(path, std::ios::binary).rdbuf();
    ASSERT_NE(written.str().find("gateway "), std::string::npos);
    {
        TestApp app;
        MessageThenCancel answers;
        ASSERT_TRUE(app.OnInit());  // the loopback adapter, remembered: no question
        ASSERT_EQ(answers.messages.size(), 1u);
        EXPECT_EQ(answers.others, 0);
        const wxString& message = answers.messages[0];
        EXPECT_TRUE(message.Contains("Tarvine read these files without some of their entries:")) << message;
        EXPECT_TRUE(message.Contains(wxString::FromUTF8(path) + "\n1 entry was left out")) << message;
        EXPECT_TRUE(message.Contains("\"10.0.0.2\": its editor refuses it.")) << message;
        EXPECT_TRUE(message.Contains("Its contents are kept as " + wxString::FromUTF8(path) + ".bak")) << message;
        std::stringstream kept;
        kept << std::ifstream(path + ".bak", std::ios::binary).rdbuf();
        EXPECT_EQ(kept.str(), written.str());
        std::stringstream now;
        now << std::ifstream(path, std::ios::binary).rdbuf();
        EXPECT_EQ(now.str(), written.str()) << "the file itself is unchanged";
        CloseAndExit(app);
    }
    std::remove(path.c_str());
    std::remove((path + ".bak").c_str());
}

// The start box of a name table with entries left out was wider than a 1280-pixel
// screen and cut its reason mid-word ("...or a valu"), and it only counted what it left
// out. It fits the screen with its lines wrapped, and names the first entries left out
// of each file, with why, and how many more there are.
TEST(TarvineApp, AStartBoxOfEntriesLeftOutFitsTheScreenAndNamesThem) {
    SKIP_APP_WITHOUT_MONITOR();
    Configure("Loopback adapter", AdapterInfo::LOOPBACK, true);
    const std::string config = ShellTestEngine::Folder() + "config/";
    {
        IModuleRoot::Initialize(ShellTestEngine::Folder());
        INameTable* table = IModuleRoot::GetConfigManager()->GetNameTable();
        ASSERT_EQ(table->AddEntry(ENTRY_NAME_IP, {L"10.0.0.1", L"one", 0}, false), RESULT_OK);
        ASSERT_EQ(table->AddEntry(ENTRY_NAME_IP, {L"10.0.0.2", L"two", 0}, false), RESULT_OK);
        ASSERT_EQ(table->AddEntry(ENTRY_NAME_IP, {L"10.0.0.99", L"two again", 0}, false), RESULT_OK);
        // Names the editor refuses (blank at the end; the third a tag sequence that is
        // no flag), which the table still stores.
        for (int i = 1; i <= 6; ++i) {
            const std::wstring name = i == 3 ? L"\U0001F3F4\U000E0078\U000E0079\U000E007F" : L"gateway ";
            ASSERT_EQ(table->AddEntry(ENTRY_NAME_IP, {L"10.0.1." + std::to_wstring(i), name, 0}, false), RESULT_OK);
        }
        // A flag of a phone's emoji keyboard, which the load used to leave out.
        const std::wstring flag = L"\U0001F3F4\U000E0067\U000E0062\U000E0065\U000E006E\U000E0067\U000E007F";
        ASSERT_EQ(table->AddEntry(ENTRY_NAME_IP, {L"10.0.2.1", flag, 0}, true), RESULT_OK);
        IModuleRoot::RealseInstance();
    }
    std::stringstream written;
    written << std::ifstream(config + "nametable.xml", std::ios::binary).rdbuf();
    std::string bytes = written.str();
    const size_t again = bytes.find("10.0.0.99");
    ASSERT_NE(again, std::string::npos);
    bytes.replace(again, 9, "10.0.0.2");  // the third entry repeats the second's address
    std::ofstream(config + "nametable.xml", std::ios::binary | std::ios::trunc) << bytes;
    std::ofstream(config + "wellknownip.xml", std::ios::binary | std::ios::trunc)
        << "<wellknownip><ip entry='192.0.2.1'/><ip entry='192.0.2.2' name='Doc'/></wellknownip>";
    TestApp app;
    int boxes = 0;
    guitest::ModalAnswer answer([&](wxDialog& dialog) {
        auto* box = dynamic_cast<MessageDialogEx*>(&dialog);
        ASSERT_NE(box, nullptr);
        ++boxes;
        guitest::WaitUntilPlaced(box);
        guitest::SaveScreenshot(box, "start_box_entries_left_out");
        const wxRect screen = wxDisplay(0u).GetGeometry();
        const wxRect rect = box->GetScreenRect();
        EXPECT_TRUE(screen.Contains(rect)) << rect.x << "," << rect.y << " " << rect.width << "x" << rect.height;
        for (const std::string& cut : guitest::LayoutFaults(box)) {
            ADD_FAILURE() << cut;
        }
        // The whole text lies inside the box: no line runs past its edge.
        auto* text = guitest::FindChild<wxStaticText>(box);
        ASSERT_NE(text, nullptr);
        EXPECT_TRUE(box->GetScreenRect().Contains(text->GetScreenRect()));
        const wxString message = box->GetMessage();
        for (const char* named :
             {"\"10.0.0.2\": a later entry has the same name or address.", "\"10.0.1.1\": its editor refuses it.",
              "\"10.0.1.4\": its editor refuses it.", "And 2 more entries.", "\"192.0.2.1\": it has no name.",
              "\"10.0.1.3\": its editor refuses it: its name holds a character that shows as nothing or moves the "
              "text (U+E0078 at position 2)."}) {
            EXPECT_TRUE(message.Contains(named)) << named << " in\n" << message;
        }
        EXPECT_FALSE(message.Contains("\"10.0.1.5\"")) << "five entries of a file are named";
        guitest::PressButton(box, wxID_OK);
    });
    ASSERT_TRUE(app.OnInit());  // the loopback adapter, remembered: no question
    EXPECT_EQ(boxes, 1);
    // Every entry the name table lists is found: "one" too.
    INameTable* table = IModuleRoot::GetConfigManager()->GetNameTable();
    EXPECT_EQ(table->GetName(ENTRY_NAME_IP, L"10.0.0.1"), L"one");
    EXPECT_EQ(table->GetName(ENTRY_NAME_IP, L"10.0.0.2"), L"two again");
    EXPECT_EQ(table->GetName(ENTRY_NAME_IP, L"10.0.2.1"),
              L"\U0001F3F4\U000E0067\U000E0062\U000E0065\U000E006E\U000E0067\U000E007F");
    CloseAndExit(app);
    for (const char* name : {"nametable.xml", "nametable.xml.bak", "wellknownip.xml"}) {
        std::remove((config + name).c_str());
    }
}

TEST(TarvineApp, SecondInstanceIsRefused) {
    SKIP_APP_WITHOUT_MONITOR();
    Configure("Loopback adapter", AdapterInfo::LOOPBACK, true);
    // The first instance: another process holding the guard in the same home.
    int ready[2];
    int release[2];
    ASSERT_EQ(pipe(ready), 0);
    ASSERT_EQ(pipe(release), 0);
    const pid_t first = fork();
    ASSERT_GE(first, 0);
    if (first == 0) {
        // The child uses nothing of the toolkit but the guard's lock file.
        wxSingleInstanceChecker guard("AGYMYUU_16914020");
        const char byte = guard.IsAnotherRunning() ? 'n' : 'y';
        (void)!write(ready[1], &byte, 1);
        char wait;
        (void)!read(release[0], &wait, 1);
        _exit(0);
    }
    char byte = 0;
    ASSERT_EQ(read(ready[0], &byte, 1), 1);
    EXPECT_EQ(byte, 'y');

    TestApp app;
    wxTEST_DIALOG(EXPECT_FALSE(app.OnInit()), ExpectMessage("Another program instance is already running, aborting."));
    EXPECT_EQ(app.GetTopWindow(), nullptr);
    // Nothing is logged: the engine was never started.
    EXPECT_EQ(ReadLog().find("----------------- START -----------------"), std::string::npos);

    (void)!write(release[1], "x", 1);
    int status = 0;
    waitpid(first, &status, 0);
    for (int fd : {ready[0], ready[1], release[0], release[1]}) {
        close(fd);
    }

    // Once the first has gone, the program starts.
    TestApp second;
    EXPECT_TRUE(second.OnInit());
    CloseAndExit(second);
}

// With many damaged settings files at once the start box was taller than the
// screen: its last entries and its OK button could be neither seen nor scrolled to.
// It stays on the screen, OK on it, and its text scrolls to the last entry.
TEST(TarvineApp, ABoxOfManyDamagedFilesStaysOnTheScreenWithOkAndItsLastEntry) {
    SKIP_APP_WITHOUT_MONITOR();
    Configure("Loopback adapter", AdapterInfo::LOOPBACK, true);
    const char* const names[] = {"general.xml",       "dissect.xml",         "protocol.xml",
                                 "graph.xml",         "filter.xml",          "nametable.xml",
                                 "eventsetting.xml",  "advancedevent.xml",   "statisticevent.xml",
                                 "packetevent.xml",   "component.xml",       "wellknownip.xml",
                                 "vendorcode.xml"};
    for (const char* name : names) {
        std::ofstream(ShellTestEngine::Folder() + "config/" + name, std::ios::binary | std::ios::trunc)
            << "<?xml damaged by the test";
    }
    TestApp app;
    int boxes = 0;
    guitest::ModalAnswer answer([&](wxDialog& dialog) {
        auto* box = dynamic_cast<MessageDialogEx*>(&dialog);
        if (box == nullptr) {
            dialog.EndModal(wxID_CANCEL);  // the adapter question
            return;
        }
        ++boxes;
        guitest::WaitUntilPlaced(box);
        guitest::SaveScreenshot(box, "start_box_many_files");
        const wxRect screen = wxDisplay(0u).GetGeometry();
        const wxRect rect = box->GetScreenRect();
        EXPECT_TRUE(screen.Contains(rect)) << rect.x << "," << rect.y << " " << rect.width << "x" << rect.height;
        auto* ok = dynamic_cast<wxButton*>(box->FindWindow(wxID_OK));
        ASSERT_NE(ok, nullptr);
        EXPECT_TRUE(screen.Contains(ok->GetScreenRect())) << "OK is off the screen";
        EXPECT_TRUE(box->GetClientRect().Contains(wxRect(box->ScreenToClient(ok->GetScreenPosition()), ok->GetSize())))
            << "OK lies outside the box";
        for (const std::string& cut : guitest::LayoutFaults(box)) {
            ADD_FAILURE() << cut;
        }
        // The text's window scrolls to its last line.
        auto* area = guitest::FindChild<wxScrolledWindow>(box);
        ASSERT_NE(area, nullptr);
        auto* text = guitest::FindChild<wxStaticText>(area);
        ASSERT_NE(text, nullptr);
        EXPECT_TRUE(box->GetMessage().Contains("vendorcode.xml") || box->GetMessage().Contains("packetevent.xml"));
        area->Scroll(0, area->GetVirtualSize().y);
        guitest::Settle();
        const wxRect shown(area->GetScreenPosition(), area->GetClientSize());
        const wxRect textRect = text->GetScreenRect();
        EXPECT_GE(shown.GetBottom() + 1, textRect.GetBottom() + 1 - area->GetCharHeight())
            << "the last line cannot be scrolled to";
        guitest::PressButton(box, wxID_OK);
    });
    EXPECT_FALSE(app.OnInit());  // the adapter question, cancelled
    EXPECT_EQ(boxes, 1);
}

}  // namespace

namespace {

// Every settings file damaged, the vendor table too, and the well-known addresses
// read with seven entries left out: each file named with what was done
// with it, the left-out ones with five of their entries and how many more.
void WriteEveryFileTheStartBoxLists() {
    const char* const damaged[] = {"general.xml",      "dissect.xml",        "protocol.xml",
                                   "graph.xml",        "filter.xml",         "nametable.xml",
                                   "eventsetting.xml", "advancedevent.xml",  "statisticevent.xml",
                                   "packetevent.xml",  "component.xml",      "vendorcode.xml"};
    for (const char* name : damaged) {
        std::ofstream(ShellTestEngine::Folder() + "config/" + name, std::ios::binary | std::ios::trunc)
            << "<?xml damaged by the test";
    }
    std::ofstream known(ShellTestEngine::Folder() + "config/wellknownip.xml", std::ios::binary | std::ios::trunc);
    known << "<wellknownip>";
    for (int i = 1; i <= 7; ++i) {
        known << "<ip entry='192.0.2." << i << "'/>";
    }
    known << "<ip entry='192.0.2.100' name='Doc'/></wellknownip>";
}

}  // namespace

// The start box listing many files stood 799-833 pixels tall on an 800-pixel
// screen with the window manager's frame, placed at y 20: its OK button cut or
// below the screen. Its size was measured before the frame came: it is the first
// window of its kind the program shows, so each screen users have is a suite of
// its own, run in a process of its own. With the most it lists, the framed box lies
// on the screen, OK wholly inside it, and the text scrolls to its last line.
class FirstStartBox : public testing::TestWithParam<wxSize> {};

TEST_P(FirstStartBox, TheFramedBoxAndItsOkStayOnTheScreenWhateverItLists) {
    SKIP_APP_WITHOUT_MONITOR();
    {
        const wxSize size = GetParam();
        const std::string name = std::to_string(size.x) + "x" + std::to_string(size.y);
        SCOPED_TRACE(name);
        guitest::ScreenOfSize screenSize(size);
        if (!screenSize.Resizable()) {
            GTEST_SKIP() << "the display cannot show " << name;
        }
        Configure("Loopback adapter", AdapterInfo::LOOPBACK, true);
        WriteEveryFileTheStartBoxLists();
        // The program's start-up is the application while it runs; the test
        // program's is given back after, for the screen's size to be waited on.
        auto* tests = static_cast<wxApp*>(wxApp::GetInstance());
        auto app = std::make_unique<TestApp>();
        int boxes = 0;
        guitest::ModalAnswer answer([&](wxDialog& dialog) {
            auto* box = dynamic_cast<MessageDialogEx*>(&dialog);
            if (box == nullptr) {
                dialog.EndModal(wxID_CANCEL);  // the adapter question
                return;
            }
            ++boxes;
            guitest::WaitUntilPlaced(box);
            guitest::Settle();
            // The box fits itself once it is on screen; the window manager gives it
            // that size in its own time.
            guitest::WaitUntilServerHasItsSize(box);
            guitest::SaveScreen("start_box_largest_" + name);
            const wxRect screen(wxPoint(0, 0), size);
            const wxRect framed = guitest::FramedScreenRect(box);
            EXPECT_TRUE(screen.Contains(framed))
                << "framed box at " << framed.x << "," << framed.y << " " << framed.width << "x" << framed.height;
            auto* ok = dynamic_cast<wxButton*>(box->FindWindow(wxID_OK));
            ASSERT_NE(ok, nullptr);
            const wxRect okRect(ok->ClientToScreen(wxPoint(0, 0)), ok->GetSize());
            EXPECT_TRUE(screen.Contains(okRect)) << "OK at " << okRect.y << ", " << okRect.height << " tall";
            EXPECT_TRUE(framed.Contains(okRect)) << "OK lies outside the box";
            for (const std::string& cut : guitest::LayoutFaults(box)) {
                ADD_FAILURE() << cut;
            }
            const wxString message = box->GetMessage();
            EXPECT_TRUE(message.Contains("component.xml")) << message;
            EXPECT_TRUE(message.Contains("\"192.0.2.5\": it has no name.")) << message;
            EXPECT_TRUE(message.Contains("And 2 more entries.")) << message;
            auto* area = guitest::FindChild<wxScrolledWindow>(box);
            ASSERT_NE(area, nullptr) << "the list does not scroll";
            auto* text = guitest::FindChild<wxStaticText>(area);
            ASSERT_NE(text, nullptr);
            area->Scroll(0, area->GetVirtualSize().y);
            guitest::Settle();
            const wxRect shown(area->GetScreenPosition(), area->GetClientSize());
            EXPECT_GE(shown.GetBottom() + 1, text->GetScreenRect().GetBottom() + 1 - area->GetCharHeight())
                << "the last line cannot be scrolled to";
            guitest::PressButton(box, wxID_OK);
        });
        EXPECT_FALSE(app->OnInit());  // the adapter question a damaged general.xml brings, cancelled
        EXPECT_EQ(boxes, 1);
        app.reset();
        wxApp::SetInstance(tests);
        for (int round = 0; round < 100 && tests->DoIdle(); ++round) {
        }
    }
}

INSTANTIATE_TEST_SUITE_P(At1280x800, FirstStartBox, testing::Values(wxSize(1280, 800)));
INSTANTIATE_TEST_SUITE_P(At1600x1000, FirstStartBox, testing::Values(wxSize(1600, 1000)));
