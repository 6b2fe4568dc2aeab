// main() of every GUI test program: wx is started once with a real display
// (xvfb-run, or one of the displays ctest shares out) and every test builds its
// windows on it. Each test gets a fresh folder that HOME and the XDG folders point
// into, so nothing of the user's and nothing of another test is read or written.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <unistd.h>
#include <wx/app.h>
#include <wx/filename.h>
#include <wx/init.h>
#include <wx/log.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "gui/base/BitmapCache.h"
#include "gui/base/ProgramKitServices.h"
#include "gui/base/ResourceArchive.h"
#include "gui/contributes/tooltips.h"
#include "gui/kit/HelpAccess.h"
#include "gui/kit/NativeToolkit.h"
#include "gui/kit/OneLineTextCtrl.h"
#include "gui/shell/ViewFolderList.h"
#include "tests/gui/support/GuiTestKit.h"
#include "tests/gui/support/ScreenSize.h"
#include "tests/gui/support/ToolkitComplaints.h"

namespace guitest {
void SetTestHome(const std::string& folder);
}

namespace {

// Registers what the program's start-up registers and releases at exit what the
// program releases in its OnExit, before the toolkit goes.
class GuiTestApp : public wxApp {
public:
    bool OnInit() override {
        // Toolkit errors go to stderr: a message box nobody answers would hold a
        // failing test until the time-out instead of letting it fail.
        delete wxLog::SetActiveTarget(new wxLogStderr);
        InitResourceHandlers();
        InstallProgramKitServices();
        KeepFrameSizesOfHiddenWindowsOut();
        ShowTreeTooltipsThroughTheDoor();
        KeepOneLineFieldsAtTheirHeight();
        RegisterViewFolders();
        return true;
    }
    int OnExit() override {
        CloseHelpController();
        BitmapCache::Destroy();
        return wxApp::OnExit();
    }
};

GuiTestApp* g_app = nullptr;

// Every test's home: the toolkit keeps the folders it found first (its list of recent
// files, its settings) and writes there later, after the test that made them removed
// its home; all are removed again once the toolkit is done.
std::vector<std::string> g_homes;

void RemoveTestHomes() {
    if (std::getenv("TARVINE_KEEP_TEST_HOME") != nullptr) {
        return;
    }
    for (const std::string& home : g_homes) {
        std::error_code error;
        std::filesystem::remove_all(home, error);
    }
}

// Gives each test its own HOME and XDG folders, and gives the process its
// application object back when a test built (and destroyed) another one.
class TestListener : public testing::EmptyTestEventListener {
    void OnTestStart(const testing::TestInfo&) override {
        char pattern[] = "/tmp/tarvine-guitest-XXXXXX";
        const char* made = mkdtemp(pattern);
        ASSERT_NE(made, nullptr) << "cannot make a test folder";
        const std::string home = std::string(made) + "/";
        g_homes.push_back(home);
        setenv("HOME", home.c_str(), 1);
        setenv("XDG_CONFIG_HOME", (home + ".config").c_str(), 1);
        setenv("XDG_STATE_HOME", (home + ".local/state").c_str(), 1);
        setenv("XDG_DATA_HOME", (home + ".local/share").c_str(), 1);
        setenv("XDG_CACHE_HOME", (home + ".cache").c_str(), 1);
        guitest::SetTestHome(home);
    }
    void OnTestEnd(const testing::TestInfo&) override {
        // End events reach the listeners last appended first: the failure is
        // counted before the test's result is printed.
        guitest::ExpectNoToolkitComplaint();
        const std::string home = guitest::TestHome();
        if (!home.empty() && std::getenv("TARVINE_KEEP_TEST_HOME") == nullptr) {
            wxFileName::Rmdir(home, wxPATH_RMDIR_RECURSIVE);
        }
        guitest::SetTestHome(std::string());
        if (wxApp::GetInstance() != g_app) {
            wxApp::SetInstance(g_app);
            // The toolkit's idle source ran the other application's idle while it
            // was the instance and went, but this one still holds its number: it
            // would wake up idle no more, and remove the source again at exit
            // ("Source ID N was not found"). Its idle run to the end forgets it.
            for (int round = 0; round < 100 && g_app->DoIdle(); ++round) {
            }
        }
    }
};

// One display, one mouse: a test program holds its display's lock while it runs,
// so the pointer moves and clicks of one never land in another's windows. ctest
// shares out the displays of its resource spec (.ci/gui-displays) as
// "CTEST_RESOURCE_GROUP_0_DISPLAY=id:<number>,slots:1" (a desktop) or
// "CTEST_RESOURCE_GROUP_0_BARE=..." (no window manager); without one, every
// program takes DISPLAY and they run in turn. The lock goes with the process. A
// test's child (tests/support/ChildRun.h) runs on the display its parent holds
// and waits for: kDisplayHeldVariable set.
void TakeDisplay() {
    const char* given = std::getenv("CTEST_RESOURCE_GROUP_0_DISPLAY");
    if (given == nullptr) {
        given = std::getenv("CTEST_RESOURCE_GROUP_0_BARE");
    }
    if (given != nullptr) {
        const std::string group = given;
        const std::string::size_type id = group.find("id:");
        if (id != std::string::npos) {
            const std::string number = group.substr(id + 3, group.find(',', id) - id - 3);
            setenv("DISPLAY", (":" + number).c_str(), 1);
        }
    }
    if (std::getenv(guitest::kDisplayHeldVariable) != nullptr) {
        return;
    }
    const char* display = std::getenv("DISPLAY");
    std::string lock = "/tmp/tarvine-gui-display-";
    for (const char* c = display != nullptr ? display : ""; *c != 0; ++c) {
        lock += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
    }
    const int fd = open((lock + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    if (fd >= 0) {
        fchmod(fd, 0666);
        while (flock(fd, LOCK_EX) != 0 && errno == EINTR) {
        }
    }
}

}  // namespace

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    // Discovery (--gtest_list_tests) needs no display.
    if (testing::GTEST_FLAG(list_tests)) {
        return RUN_ALL_TESTS();
    }
    // Before wx starts any thread: the watcher is forked.
    guitest::FailOnToolkitComplaints();
    TakeDisplay();
    // A desktop whose screen can be larger starts each program on a user's screen,
    // whatever a test that ended early left it at.
    guitest::SetScreenSizeBeforeToolkit(guitest::kUsersScreen);
    g_app = new GuiTestApp();
    wxApp::SetInstance(g_app);
    if (!wxEntryStart(argc, argv) || !g_app->CallOnInit()) {
        fprintf(stderr, "cannot start wx: is there a display (xvfb-run -a)?\n");
        return 1;
    }
    guitest::NoticeToolkitWindows();
    testing::UnitTest::GetInstance()->listeners().Append(new TestListener);
    // A toolkit assertion fails the test instead of opening a dialog nobody answers.
    wxSetAssertHandler([](const wxString& file, int line, const wxString& func, const wxString& cond,
                          const wxString& msg) {
        ADD_FAILURE_AT(file.utf8_str(), line) << "wx assertion " << cond << " in " << func << ": " << msg;
    });
    const int result = RUN_ALL_TESTS();
    g_app->OnExit();
    wxEntryCleanup();
    RemoveTestHomes();
    return guitest::CountToolkitComplaintsAtExit() == 0 ? result : 1;
}
