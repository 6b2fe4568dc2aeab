#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <cstdio>
#include <iterator>
#include <sstream>
#include <string>
#include <thread>

#include "ActionTestSupport.h"
#include "probecore/engine/ChildProcess.h"
#include "probecore/engine/ThreadDoAction.h"
#include "probecore/include/ActionExecute.h"
#include "probecore/include/EventLog.h"

using namespace actiontest;

namespace {

EventLog ExecuteSampleRecord() {
    EventLog record;
    record.severity = 8;
    record.type = EVENT_PACKET;
    record.layer = LAYER_APPLICATION;
    const uint8_t source[] = {192, 168, 1, 20};
    record.srcAddress = Address(Address::IPV4, source);
    record.srcPort = 49152;
    record.description = L"He said \"hi\"; rm -rf / & $(reboot)";
    return record;
}

// The arguments the helper script received, one a line; "" until it has run.
std::string RunScript(const std::wstring& argumentTemplate, const EventLog* record, const TempDir& dir) {
    const std::string out = dir.Path() + "args.txt";
    const std::wstring command = wxString::FromUTF8(HelperPath("record_args.sh") + " " + out).ToStdWstring();
    ActionExecute action(command.c_str(), argumentTemplate.c_str());
    EXPECT_TRUE(action.DoAction(record));
    return WaitUntil([&] { return Exists(out); }) ? ReadFile(out) : std::string();
}

TEST(ActionExecuteTest, EachTemplateWordIsFilledIntoOneArgument) {
    const EventLog record = ExecuteSampleRecord();
    const EventLog empty;
    const struct {
        const wchar_t* pattern;
        const EventLog* record;
        const char* arguments;
    } kCases[] = {
        {L"", &record, ""},
        {L"%h %p", &record, "192.168.1.20\n49152\n"},
        {L"%h %p", &empty, "N/A\nN/A\n"},
        {L"  %H\t%P  ", &record, "N/A\nN/A\n"},
        // Event texts never split, join or escape arguments: no shell sees them.
        {L"-t tarvine %d", &record, "-t\ntarvine\nHe said \"hi\"; rm -rf / & $(reboot)\n"},
        {L"\"%T event\" %l %s", &record, "Packet event\nApplication Layer\nSevere\n"},
        {L"\"\" \\\"quoted\\\"", &record, "\n\"quoted\"\n"},
        {L"%d", nullptr, "%d\n"},
    };
    for (const auto& row : kCases) {
        SCOPED_TRACE(wxString(row.pattern).utf8_string());
        TempDir dir;
        EXPECT_EQ(RunScript(row.pattern, row.record, dir), row.arguments);
    }
}

TEST(ActionExecuteTest, AProgramThatCannotStartFailsWithALogLine) {
    const struct {
        const wchar_t* command;
        const char* logged;
    } kCases[] = {
        {L"/nonexistent/tarvine-program", "Can't execute \"/nonexistent/tarvine-program\": No such file or directory"},
        {L"tarvine-no-such-program-on-path", "No such file or directory"},
        {L"", "Can't execute \"\": no program given"},
        {L"  ", "no program given"},
    };
    for (const auto& row : kCases) {
        SCOPED_TRACE(wxString(row.command).utf8_string());
        LogCapture log;
        ActionExecute action(row.command, L"%d");
        EXPECT_FALSE(action.DoAction(nullptr));
        EXPECT_NE(log.Text().find(row.logged), std::string::npos) << log.Text();
    }
}

// The sleeping program of a test: its pid appears in pidFile once it runs.
std::wstring ExecuteTestSleeper(const std::string& pidFile) {
    return wxString::FromUTF8("/bin/sh -c \"echo $$ > " + pidFile + ".part; mv " + pidFile + ".part " + pidFile +
                              "; exec sleep 60\"")
        .ToStdWstring();
}

pid_t ExecuteTestWaitForPid(const std::string& pidFile) {
    return WaitUntil([&] { return Exists(pidFile); }) ? std::stoi(ReadFile(pidFile)) : -1;
}

// On an action thread a program holds the queue until it has ended.
TEST(ActionExecuteTest, TheActionThreadWaitsForEachProgram) {
    TempDir dir;
    const std::string pidFile = dir.Path() + "pid";
    const std::string out = dir.Path() + "args.txt";
    const std::wstring recorder = wxString::FromUTF8(HelperPath("record_args.sh") + " " + out).ToStdWstring();
    ThreadDoAction thread(4);
    ASSERT_TRUE(thread.Start());
    const EventLog record = ExecuteSampleRecord();
    ASSERT_TRUE(thread.Enqueue(std::make_shared<ActionExecute>(ExecuteTestSleeper(pidFile).c_str(), L""), &record));
    ASSERT_TRUE(thread.Enqueue(std::make_shared<ActionExecute>(recorder.c_str(), L"%p"), &record));
    const pid_t sleeping = ExecuteTestWaitForPid(pidFile);
    ASSERT_GT(sleeping, 0);
    // The next program has not started while the first sleeps; it starts once it ends.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_FALSE(Exists(out));
    kill(sleeping, SIGKILL);
    ASSERT_TRUE(WaitUntil([&] { return Exists(out); }));
    EXPECT_EQ(ReadFile(out), "49152\n");
    EXPECT_TRUE(WaitUntil([] { return ChildProcess::GetUnreapedCount() == 0; }));
    EXPECT_EQ(ZombieChildren(), 0);
}

// A program that runs long keeps the queue full: the requests that come meanwhile
// are dropped, and the log tells each burst once, with the number dropped, when
// the queue moves again; the requests queued before it still run. A drop of its
// own is a burst too.
TEST(ActionExecuteTest, RequestsAFullQueueDropsAreLoggedOnceABurst) {
    const int kBursts[] = {10, 1, 37};
    TempDir dir;
    LogCapture log;
    const auto told = [&] {
        std::vector<std::string> lines;
        std::istringstream text(log.Text());
        for (std::string line; std::getline(text, line);) {
            if (Contains(line, "Action queue full")) {
                lines.push_back(line.substr(line.find("Action queue full")));
            }
        }
        return lines;
    };
    const auto recorder = [&](const std::string& name) {
        const std::wstring command = wxString::FromUTF8(HelperPath("record_args.sh") + " " + dir.Path() + name).ToStdWstring();
        return std::make_shared<ActionExecute>(command.c_str(), L"%p");
    };
    ThreadDoAction thread(3);
    ASSERT_TRUE(thread.Start());
    const EventLog record = ExecuteSampleRecord();
    std::vector<std::string> expected;
    for (size_t burst = 0; burst < std::size(kBursts); ++burst) {
        SCOPED_TRACE(burst);
        const std::string pidFile = dir.Path() + "pid" + std::to_string(burst);
        ASSERT_TRUE(thread.Enqueue(std::make_shared<ActionExecute>(ExecuteTestSleeper(pidFile).c_str(), L""), &record));
        const pid_t sleeping = ExecuteTestWaitForPid(pidFile);
        ASSERT_GT(sleeping, 0);
        const std::string first = "ran" + std::to_string(burst) + "a";
        const std::string second = "ran" + std::to_string(burst) + "b";
        ASSERT_TRUE(thread.Enqueue(recorder(first), &record));
        ASSERT_TRUE(thread.Enqueue(recorder(second), &record));
        for (int i = 0; i < kBursts[burst]; ++i) {
            EXPECT_FALSE(thread.Enqueue(recorder("dropped"), &record));
        }
        // Nothing is told while the burst may go on.
        EXPECT_EQ(told(), expected);
        kill(sleeping, SIGKILL);
        ASSERT_TRUE(WaitUntil([&] { return Exists(dir.Path() + first) && Exists(dir.Path() + second); }));
        expected.push_back("Action queue full: " + std::to_string(kBursts[burst]) + " action request(s) dropped");
        ASSERT_TRUE(WaitUntil([&] { return told().size() >= expected.size(); }));
        EXPECT_EQ(told(), expected);
    }
    // A burst the stop ends is told by the stop.
    const std::string pidFile = dir.Path() + "pid-last";
    ASSERT_TRUE(thread.Enqueue(std::make_shared<ActionExecute>(ExecuteTestSleeper(pidFile).c_str(), L""), &record));
    const pid_t sleeping = ExecuteTestWaitForPid(pidFile);
    ASSERT_GT(sleeping, 0);
    ASSERT_TRUE(thread.Enqueue(recorder("queued"), &record));
    ASSERT_TRUE(thread.Enqueue(recorder("queued"), &record));
    for (int i = 0; i < 4; ++i) {
        EXPECT_FALSE(thread.Enqueue(recorder("dropped"), &record));
    }
    EXPECT_EQ(told(), expected);
    thread.Stop();
    expected.push_back("Action queue full: 4 action request(s) dropped");
    EXPECT_EQ(told(), expected);
    thread.Stop();
    EXPECT_EQ(told(), expected);
    kill(sleeping, SIGKILL);
    EXPECT_FALSE(Exists(dir.Path() + "dropped"));
    EXPECT_FALSE(Exists(dir.Path() + "queued"));
    EXPECT_TRUE(WaitUntil([] { return ChildProcess::GetUnreapedCount() == 0; }));
}

// Stopping the action thread ends the wait at once, not the user's program; the
// program is reaped once it ends.
TEST(ActionExecuteTest, StopLeavesARunningProgramToTheReaper) {
    TempDir dir;
    const std::string pidFile = dir.Path() + "pid";
    pid_t sleeping = -1;
    {
        ThreadDoAction thread(4);
        ASSERT_TRUE(thread.Start());
        const EventLog record = ExecuteSampleRecord();
        ASSERT_TRUE(thread.Enqueue(std::make_shared<ActionExecute>(ExecuteTestSleeper(pidFile).c_str(), L""), &record));
        sleeping = ExecuteTestWaitForPid(pidFile);
        ASSERT_GT(sleeping, 0);
        thread.Stop();  // returns although the program sleeps on
    }
    EXPECT_EQ(kill(sleeping, 0), 0);
    EXPECT_EQ(ChildProcess::GetUnreapedCount(), 1u);
    kill(sleeping, SIGKILL);
    EXPECT_TRUE(WaitUntil([] { return ChildProcess::GetUnreapedCount() == 0; }));
    EXPECT_NE(kill(sleeping, 0), 0);  // gone, not a zombie
    EXPECT_EQ(ZombieChildren(), 0);
}

// Outside an action thread (an editor's test) DoAction returns once the program has
// started, and the program is still reaped.
TEST(ActionExecuteTest, ATestRunDoesNotWaitAndIsReaped) {
    TempDir dir;
    const std::string pidFile = dir.Path() + "pid";
    ActionExecute action(ExecuteTestSleeper(pidFile).c_str(), L"");
    EXPECT_TRUE(action.DoAction(nullptr));
    const pid_t sleeping = ExecuteTestWaitForPid(pidFile);
    ASSERT_GT(sleeping, 0);
    EXPECT_EQ(kill(sleeping, 0), 0);
    kill(sleeping, SIGKILL);
    EXPECT_TRUE(WaitUntil([] { return ChildProcess::GetUnreapedCount() == 0; }));
    EXPECT_EQ(ZombieChildren(), 0);
}

// A program starts with a clean signal state, even from a thread that blocks or
// ignores signals (the action thread inherits its creator's mask).
TEST(ActionExecuteTest, AProgramStartsWithNoSignalBlockedOrIgnored) {
    TempDir dir;
    const std::string out = dir.Path() + "status";
    const std::wstring command = wxString::FromUTF8("/bin/sh -c \"grep -E '^Sig(Blk|Ign)' /proc/self/status > " +
                                                    out + ".part; mv " + out + ".part " + out + "\"")
                                     .ToStdWstring();
    sigset_t blocked;
    sigset_t before;
    sigemptyset(&blocked);
    sigaddset(&blocked, SIGTERM);
    sigaddset(&blocked, SIGUSR1);
    ASSERT_EQ(pthread_sigmask(SIG_BLOCK, &blocked, &before), 0);
    struct sigaction ignore {};
    struct sigaction previous {};
    ignore.sa_handler = SIG_IGN;
    sigaction(SIGUSR2, &ignore, &previous);
    {
        ThreadDoAction thread(2);  // made here: its thread blocks the same signals
        ASSERT_TRUE(thread.Start());
        ASSERT_TRUE(thread.Enqueue(std::make_shared<ActionExecute>(command.c_str(), L""), nullptr));
        ASSERT_TRUE(WaitUntil([&] { return Exists(out); }));
    }
    sigaction(SIGUSR2, &previous, nullptr);
    pthread_sigmask(SIG_SETMASK, &before, nullptr);
    // The standard signals (1 to 31); the C library keeps real-time ones of its own.
    const std::string status = ReadFile(out);
    unsigned long long blockedMask = ~0ull;
    unsigned long long ignoredMask = ~0ull;
    ASSERT_EQ(std::sscanf(status.c_str(), "SigBlk:\t%llx\nSigIgn:\t%llx", &blockedMask, &ignoredMask), 2) << status;
    EXPECT_EQ(blockedMask & 0x7fffffffull, 0u) << status;
    EXPECT_EQ(ignoredMask & 0x7fffffffull, 0u) << status;
}

TEST(ChildProcessTest, SplitWords) {
    const struct {
        const wchar_t* text;
        std::vector<std::wstring> words;
    } kCases[] = {
        {L"", {}},
        {L"   ", {}},
        {L"/usr/bin/logger -t x", {L"/usr/bin/logger", L"-t", L"x"}},
        {L"\"/opt/My App/run\" a\tb", {L"/opt/My App/run", L"a", L"b"}},
        {L"a\"b c\"d", {L"ab cd"}},
        {L"\"\"", {L""}},
        {L"say \\\"hi\\\"", {L"say", L"\"hi\""}},
        {L"back\\slash", {L"back\\slash"}},
        {L"\"unclosed quote", {L"unclosed quote"}},
    };
    for (const auto& row : kCases) {
        SCOPED_TRACE(wxString(row.text).utf8_string());
        EXPECT_EQ(ChildProcess::SplitWords(row.text), row.words);
    }
}

}  // namespace
