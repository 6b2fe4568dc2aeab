// The toolkit's own complaints fail the test that caused them. GTK logs them
// structured, through the one log writer GLib allows, which wx has taken: they can
// only be read where they land, on stderr. So stderr becomes a pipe read by a
// watcher process forked at start, which passes every line on to the real stderr
// and keeps the complaint lines. A process and not a thread: when the test program
// crashes or a sanitizer ends it, the watcher still reads the pipe to its end, so
// no report is lost; it exits when the last writer (the program and any child it
// started) has gone.
//
// At each test's end the program writes a numbered mark to stderr; the watcher,
// reaching it, has passed on everything written before and answers on a reply pipe
// with the complaints seen since the last mark, then the mark's number.
#include "tests/gui/support/ToolkitComplaints.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <poll.h>
#include <signal.h>
#include <sys/types.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <iterator>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace guitest {

namespace {

// What the toolkit writes for a fault of ours: GLib's criticals and warnings of
// the toolkit's domains (a failed assertion: a call on a widget already destroyed;
// an invalid cast, a size below a widget's minimum, a negative content width),
// pixman's report of an invalid rectangle and cairo's drawing failures as GTK
// reports them.
const char* const kComplaints[] = {"Gtk-CRITICAL **",       "Gdk-CRITICAL **",          "GLib-GObject-CRITICAL",
                                   "GLib-CRITICAL **",      "Pango-CRITICAL **",        "Gtk-WARNING **",
                                   "Gdk-WARNING **",        "GLib-GObject-WARNING **",  "Pango-WARNING **",
                                   "Invalid rectangle passed", "drawing failure"};

// The toolkit's own windows whose complaints are the toolkit's faults, not ours.
enum class Window { FileChooser };

const char* WindowName(Window window) {
    switch (window) {
        case Window::FileChooser: return "a file chooser";
    }
    return "";
}

// A complaint allowed in a test where window was made, and in the test after it
// (a chooser's work ends after its test, now and then); message is the complaint
// after its domain and time, whole.
struct Allowed {
    Window window;
    const char* message;
};
const Allowed kAllowed[] = {
    // The GTK file chooser of an open, save, import or export, answered and
    // destroyed at once by the test, still has its tree view asked for its model
    // and selection afterwards, from a main loop source of its own (now and then).
    {Window::FileChooser, "gtk_tree_view_get_selection: assertion 'GTK_IS_TREE_VIEW (tree_view)' failed"},
    {Window::FileChooser, "gtk_tree_view_get_model: assertion 'GTK_IS_TREE_VIEW (tree_view)' failed"},
    {Window::FileChooser, "gtk_tree_selection_get_selected: assertion 'GTK_IS_TREE_SELECTION (selection)' failed"},
    {Window::FileChooser, "gtk_tree_selection_get_mode: assertion 'GTK_IS_TREE_SELECTION (selection)' failed"},
    {Window::FileChooser, "gtk_tree_selection_unselect_all: assertion 'GTK_IS_TREE_SELECTION (selection)' failed"},
    // Its folder's list, loaded on a timeout of its own that outlives it, sets the
    // tree view's model, columns and search column on a view already gone (under
    // load, now and then).
    {Window::FileChooser, "gtk_tree_view_set_model: assertion 'GTK_IS_TREE_VIEW (tree_view)' failed"},
    {Window::FileChooser, "gtk_tree_view_columns_autosize: assertion 'GTK_IS_TREE_VIEW (tree_view)' failed"},
    {Window::FileChooser, "gtk_tree_view_set_search_column: assertion 'GTK_IS_TREE_VIEW (tree_view)' failed"},
    {Window::FileChooser, "gtk_tree_view_column_get_title: assertion 'GTK_IS_TREE_VIEW_COLUMN (tree_column)' failed"},
    {Window::FileChooser, "gtk_tree_view_column_set_title: assertion 'GTK_IS_TREE_VIEW_COLUMN (tree_column)' failed"},
    {Window::FileChooser, "gtk_tree_view_column_get_visible: assertion 'GTK_IS_TREE_VIEW_COLUMN (tree_column)' failed"},
    {Window::FileChooser, "gtk_tree_view_column_set_expand: assertion 'GTK_IS_TREE_VIEW_COLUMN (tree_column)' failed"},
    {Window::FileChooser,
     "gtk_tree_view_column_set_sort_column_id: assertion 'GTK_IS_TREE_VIEW_COLUMN (tree_column)' failed"},
    // Its path bar's icon query, still running when the test destroys it, ends on
    // an image already gone.
    {Window::FileChooser, "gtk_image_set_from_gicon: assertion 'GTK_IS_IMAGE (image)' failed"},
};

// The windows of kAllowed made in the running test and in the one before it.
std::set<Window> g_madeNow;
std::set<Window> g_madeBefore;

// Every widget's "parent-set" passes here: a file chooser's widget is put into its
// dialog as the dialog is made, shown or not (a test's answer to a file dialog
// never shows it).
gboolean NoticeToolkitWindow(GSignalInvocationHint*, guint count, const GValue* values, gpointer) {
    if (count > 0 && G_VALUE_HOLDS_OBJECT(&values[0]) && GTK_IS_FILE_CHOOSER_WIDGET(g_value_get_object(&values[0]))) {
        g_madeNow.insert(Window::FileChooser);
    }
    return TRUE;
}

// The message of a complaint line: after "<domain>-<LEVEL> **: <time>: ", or the
// whole line.
std::string MessageOf(const std::string& line) {
    const size_t stars = line.find(" **: ");
    if (stars == std::string::npos) {
        return line;
    }
    std::string rest = line.substr(stars + 5);
    const size_t colon = rest.find(": ");
    if (colon != std::string::npos && colon == 12 && rest[2] == ':' && rest[5] == ':' && rest[8] == '.') {
        rest.erase(0, colon + 2);
    }
    return rest;
}

// The mark ends with a newline, so the line before it is passed on whole.
constexpr char kMarkStart[] = "\x1etarvine-test-end:";
constexpr char kMarkEnd[] = "\x1e\n";

bool IsComplaint(const std::string& line) {
    for (const char* complaint : kComplaints) {
        if (line.find(complaint) != std::string::npos) {
            return true;
        }
    }
    return false;
}

void WriteAll(int fd, const char* data, size_t size) {
    while (size > 0) {
        const ssize_t n = write(fd, data, size);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            return;  // nobody reads any more: nothing to pass on to
        }
        data += n;
        size -= size_t(n);
    }
}

// The watcher process: never returns.
[[noreturn]] void Watch(int input, int realStderr, int reply) {
    // A Ctrl-C or a time-out ends the program; the watcher ends when the pipe does.
    signal(SIGINT, SIG_IGN);
    signal(SIGTERM, SIG_IGN);
    signal(SIGHUP, SIG_IGN);
    signal(SIGPIPE, SIG_IGN);
    // Holding the program's stdout open would keep whoever reads it (ctest) waiting.
    const int nothing = open("/dev/null", O_RDWR);
    if (nothing >= 0) {
        dup2(nothing, STDIN_FILENO);
        dup2(nothing, STDOUT_FILENO);
        dup2(realStderr, STDERR_FILENO);
        close(nothing);
    }
    std::string line;
    std::string answer;
    char buffer[8192];
    for (;;) {
        const ssize_t n = read(input, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            break;
        }
        for (ssize_t i = 0; i < n; ++i) {
            line += buffer[i];
            if (buffer[i] != '\n') {
                continue;
            }
            const size_t mark = line.find(kMarkStart);
            if (mark != std::string::npos && line.size() >= mark + sizeof kMarkStart - 1 + sizeof kMarkEnd - 1 &&
                line.compare(line.size() - (sizeof kMarkEnd - 1), sizeof kMarkEnd - 1, kMarkEnd) == 0) {
                // The text before the mark is the start of a line still open.
                const std::string number = line.substr(mark + sizeof kMarkStart - 1,
                                                       line.size() - mark - (sizeof kMarkStart - 1) - (sizeof kMarkEnd - 1));
                line.erase(mark);
                answer += "E" + number + "\n";
                WriteAll(reply, answer.data(), answer.size());
                answer.clear();
                continue;
            }
            WriteAll(realStderr, line.data(), line.size());
            if (IsComplaint(line)) {
                answer += "C" + line;
            }
            line.clear();
        }
    }
    WriteAll(realStderr, line.data(), line.size());
    _exit(0);
}

int g_reply = -1;       // the reply pipe's reading end, -1 without a watcher
uint64_t g_marks = 0;   // marks written
std::string g_pending;  // reply text read but not yet taken

// Reads the reply pipe until the answer to mark number, at most timeout.
std::vector<std::string> ReadAnswer(uint64_t number, std::chrono::milliseconds timeout) {
    std::vector<std::string> faults;
    const std::string end = "E" + std::to_string(number) + "\n";
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        // Whole lines first: complaints, and answers to earlier marks that came late.
        size_t eol;
        while ((eol = g_pending.find('\n')) != std::string::npos) {
            const std::string item = g_pending.substr(0, eol + 1);
            g_pending.erase(0, eol + 1);
            if (item == end) {
                return faults;
            }
            if (item[0] == 'C') {
                faults.push_back(item.substr(1, item.size() - 2));
            }
        }
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            faults.push_back("(no answer from the stderr watcher within " + std::to_string(timeout.count()) +
                             " ms; its complaints count for a later test)");
            return faults;
        }
        pollfd ready{g_reply, POLLIN, 0};
        const int polled = poll(&ready, 1, int(left.count()));
        if (polled < 0 && errno == EINTR) {
            continue;
        }
        if (polled <= 0) {
            continue;  // the deadline decides
        }
        char buffer[4096];
        const ssize_t n = read(g_reply, buffer, sizeof buffer);
        if (n <= 0) {
            faults.push_back("(the stderr watcher has gone)");
            close(g_reply);
            g_reply = -1;
            return faults;
        }
        g_pending.append(buffer, size_t(n));
    }
}

}  // namespace

void FailOnToolkitComplaints() {
    int input[2];
    int reply[2];
    if (pipe2(input, O_CLOEXEC) != 0) {
        return;
    }
    if (pipe2(reply, O_CLOEXEC) != 0) {
        close(input[0]);
        close(input[1]);
        return;
    }
    const int realStderr = fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 3);
    fflush(stderr);
    const pid_t watcher = realStderr < 0 ? -1 : fork();
    if (watcher == 0) {
        close(input[1]);
        close(reply[0]);
        Watch(input[0], realStderr, reply[1]);
    }
    close(input[0]);
    close(reply[1]);
    if (realStderr >= 0) {
        close(realStderr);
    }
    // dup2 clears close-on-exec: programs the tests start write through the watcher too.
    if (watcher < 0 || dup2(input[1], STDERR_FILENO) < 0) {
        close(input[1]);
        close(reply[0]);
        return;
    }
    close(input[1]);
    g_reply = reply[0];
}

namespace {

// The complaints written to stderr since the last call that no allowance covers;
// the allowed ones counted in allowedNow by window and message.
std::vector<std::string> TakeComplaints(std::map<std::string, int>& allowedNow) {
    std::vector<std::string> refused;
    if (g_reply < 0) {
        return refused;
    }
    const uint64_t number = ++g_marks;
    std::cerr.flush();
    fflush(stderr);
    const std::string mark = kMarkStart + std::to_string(number) + kMarkEnd;
    WriteAll(STDERR_FILENO, mark.data(), mark.size());
    // Generous: under valgrind the watcher runs many times slower than here.
    std::set<Window> made = g_madeNow;
    made.insert(g_madeBefore.begin(), g_madeBefore.end());
    for (const std::string& fault : ReadAnswer(number, std::chrono::seconds(20))) {
        const std::string message = MessageOf(fault);
        const Allowed* allowed = nullptr;
        for (const Allowed& a : kAllowed) {
            if (made.count(a.window) != 0 && message == a.message) {
                allowed = &a;
            }
        }
        if (allowed == nullptr) {
            refused.push_back(fault);
        } else {
            ++allowedNow[std::string(WindowName(allowed->window)) + ": " + message];
        }
    }
    g_madeBefore = std::move(g_madeNow);
    g_madeNow.clear();
    return refused;
}

}  // namespace

void ExpectNoToolkitComplaint() {
    const testing::TestInfo* test = testing::UnitTest::GetInstance()->current_test_info();
    const std::string name =
        test != nullptr ? std::string(test->test_suite_name()) + "." + test->name() : std::string();
    std::map<std::string, int> allowedNow;
    for (const std::string& fault : TakeComplaints(allowedNow)) {
        ADD_FAILURE() << "the toolkit reported: " << fault;
    }
    // Said in each test, so that a growing number is seen.
    for (const auto& [what, times] : allowedNow) {
        std::cout << "[ ALLOWED  ] " << name << ": " << times << " x from " << what << std::endl;
    }
}

int CountToolkitComplaintsAtExit() {
    std::map<std::string, int> allowedNow;
    const std::vector<std::string> refused = TakeComplaints(allowedNow);
    for (const std::string& fault : refused) {
        std::cout << "[  FAILED  ] at exit, the toolkit reported: " << fault << std::endl;
    }
    for (const auto& [what, times] : allowedNow) {
        std::cout << "[ ALLOWED  ] at exit: " << times << " x from " << what << std::endl;
    }
    return static_cast<int>(refused.size());
}

void NoticeToolkitWindows() {
    static bool installed = false;
    if (installed) {
        return;
    }
    installed = true;
    g_type_class_unref(g_type_class_ref(GTK_TYPE_WIDGET));
    g_signal_add_emission_hook(g_signal_lookup("parent-set", GTK_TYPE_WIDGET), 0, NoticeToolkitWindow, nullptr,
                               nullptr);
}

}  // namespace guitest
