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
#include <string>
#include <vector>

namespace guitest {

namespace {

// What the toolkit writes for a fault of ours: GLib's criticals of the toolkit's
// domains (a failed assertion: a widget given less than its minimum size, a call on
// a widget already destroyed), pixman's report of an invalid rectangle and cairo's
// drawing failures as GTK reports them. Warnings (a size asked below a minimum
// while measuring) still reach stderr but fail nothing: the toolkit gives them for
// its own measuring passes too, now and then, and a test that fails now and then
// proves nothing.
const char* const kComplaints[] = {"Gtk-CRITICAL **",          "Gdk-CRITICAL **",  "GLib-GObject-CRITICAL",
                                   "GLib-CRITICAL **",         "Pango-CRITICAL **", "Invalid rectangle passed",
                                   "drawing failure"};

// Criticals not mended yet, with where they come from, each allowed only in the
// tests whose full name contains test ("" for any: those that come now and then,
// wherever the window they come from is opened).
struct Allowed {
    const char* test;
    const char* message;
};
const Allowed kAllowed[] = {
    // wxHtmlHelpController::CreateHelpWindow shows wx's own help frame, whose
    // notebook pages' lists are allocated before its first layout.
    {"Help", "gtk_box_gadget_distribute: assertion 'size >= 0' failed in GtkScrollbar"},
    // The GTK file chooser of an open, save, import or export, answered and
    // destroyed at once by the test, still has its tree view asked for its selection
    // afterwards (now and then).
    {"", "assertion 'GTK_IS_TREE_VIEW (tree_view)' failed"},
    {"", "assertion 'GTK_IS_TREE_SELECTION (selection)' failed"},
    // Its path bar's icon query, still running when the test destroys it, ends on
    // an image already gone (GTK's own, now and then).
    {"", "gtk_image_set_from_gicon: assertion 'GTK_IS_IMAGE (image)' failed"},
    // wx removes a main loop source of its own twice (now and then, as pages close).
    {"", "was not found when attempting to remove it"},
};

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

void ExpectNoToolkitComplaint() {
    if (g_reply < 0) {
        return;
    }
    const uint64_t number = ++g_marks;
    std::cerr.flush();
    fflush(stderr);
    const std::string mark = kMarkStart + std::to_string(number) + kMarkEnd;
    WriteAll(STDERR_FILENO, mark.data(), mark.size());
    // Generous: under valgrind the watcher runs many times slower than here.
    const testing::TestInfo* test = testing::UnitTest::GetInstance()->current_test_info();
    const std::string name =
        test != nullptr ? std::string(test->test_suite_name()) + "." + test->name() : std::string();
    for (const std::string& fault : ReadAnswer(number, std::chrono::seconds(20))) {
        const bool allowed = std::any_of(std::begin(kAllowed), std::end(kAllowed), [&](const Allowed& a) {
            return name.find(a.test) != std::string::npos && fault.find(a.message) != std::string::npos;
        });
        if (!allowed) {
            ADD_FAILURE() << "the toolkit reported: " << fault;
        }
    }
}

}  // namespace guitest
