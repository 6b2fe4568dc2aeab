/*
 * Runs the e-mail action against servers that the tests start on loopback port 25, and checks the
 * mail that arrives, the log text and how long a stop takes. One sample event and one subject
 * template feed the tests, so expected subjects and bodies can be literal strings. The first two
 * tests call DoAction directly and read the mail back from the server. The last two queue actions
 * on a ThreadDoAction, where the outcome shows in the log, in a file written by a helper script,
 * or in how soon Stop returns. Servers are set up before an action aimed at them is run or queued.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <string>

#include "ActionTestSupport.h"
#include "probecore/engine/ThreadDoAction.h"
#include "probecore/include/ActionEmail.h"
#include "probecore/include/ActionExecute.h"
#include "probecore/include/EventLog.h"

using namespace actiontest;

namespace {

// The expected bodies below spell out these values, so a change here has to be made there too:
// severity 4 appears as "Major", for example, and LAYER_NET as "Net/Transport Layer".
EventLog SampleRecord() {
    EventLog record;
    record.severity = 4;
    record.type = EVENT_PACKET;
    record.layer = LAYER_NET;
    // Nanoseconds since the epoch: 1797086454 s is 20799 days and 52854 s, which gives 2026-12-12
    // 14:40:54 in UTC.
    record.timestamp = 1797086454'000000000ull;
    const uint8_t source[] = {192, 168, 1, 20};
    const uint8_t destination[] = {10, 0, 0, 1};
    record.srcAddress = Address(Address::IPV4, source);
    record.dstAddress = Address(Address::IPV4, destination);
    record.srcPort = 49152;
    record.dstPort = 25;
    record.description = L"Mail to the outside – ü";
    return record;
}

// Leaving out account and password gives a mail without a login. In the subject, %T becomes the
// event type and %d its description, so the sample event yields "Packet event" followed by its
// text.
std::shared_ptr<ActionEmail> Mail(const wchar_t* server, const wchar_t* account = L"", const wchar_t* password = L"") {
    auto action = std::make_shared<ActionEmail>();
    action->SetParameters(server, account, password, L"noc@example.org", L"probe@example.org",
                          L"Tarvine: %T event – %d");
    return action;
}

// The e-mail action on port 25 of the test's own network, as configured.
TEST(ActionEmailTest, MailsTheEventToTheServerOnPort25) {
    // The body shows local time, so the zone is pinned and tzset makes the C library take it up;
    // elsewhere the expected 14:40:54 would be off by the machine's offset.
    setenv("TZ", "UTC", 1);
    tzset();
    for (const bool login : {false, true}) {
        SCOPED_TRACE(login);
        MailServer server(login ? "probe" : "", login ? "pässword" : "");
        const EventLog record = SampleRecord();
        // The two rounds also differ in how the server is given: by host name with the login, by
        // numeric address without.
        auto action = login ? Mail(L"localhost", L"probe", L"pässword") : Mail(L"127.0.0.1");
        ASSERT_TRUE(action->DoAction(&record));
        const std::string mail = server.Mail(1);
        EXPECT_TRUE(Contains(mail, "SUBJECT: Tarvine: Packet event – Mail to the outside – ü\n")) << mail;
        EXPECT_TRUE(Contains(mail,
                             "BODY:\n"
                             "Description: Mail to the outside – ü\r\n"
                             "Time: 2026-12-12 14:40:54\r\n"
                             "Severity: Major\r\n"
                             "Destination host: 10.0.0.1\r\n"
                             "Destination port: 25\r\n"
                             "Source host: 192.168.1.20\r\n"
                             "Source port: 49152\r\n"
                             "Type: Packet\r\n"
                             "Layer: Net/Transport Layer\r\n"))
            << mail;
        EXPECT_TRUE(Contains(mail, login ? "LOGIN: probe\n" : "LOGIN: \n")) << mail;
    }
}

// An event name from an imported file with line breaks and a direction override: the
// mail shows them written out, so they add no line to the mail and reorder nothing.
TEST(ActionEmailTest, ControlsInTheEventNameAreWrittenOut) {
    setenv("TZ", "UTC", 1);
    tzset();
    MailServer server("", "");
    EventLog record = SampleRecord();
    // The text after the line break imitates a body line. Written out, it stays inside the
    // description.
    record.description = L"scan\r\nSeverity: none\u202e\x1b[2J";
    ASSERT_TRUE(Mail(L"127.0.0.1")->DoAction(&record));
    const std::string mail = server.Mail(1);
    EXPECT_TRUE(Contains(mail, "SUBJECT: Tarvine: Packet event \xE2\x80\x93 scan\\r\\nSeverity: none\\u202e\\x1b[2J\n"))
        << mail;
    // Matching the Time line directly after the description shows that no forged Severity line
    // came between them.
    EXPECT_TRUE(Contains(mail,
                         "BODY:\n"
                         "Description: scan\\r\\nSeverity: none\\u202e\\x1b[2J\r\n"
                         "Time: 2026-12-12 14:40:54\r\n"))
        << mail;
}

// Failing mails are logged with the server's answer; the actions after them still run.
TEST(ActionEmailTest, FailuresAreLoggedAndLaterActionsRun) {
    ASSERT_TRUE(EnterPrivateNetwork());
    MailServer good;                               // 127.0.0.1:25
    FaultServer closing("close", 25, "127.0.0.2");  // hangs up
    FaultServer refusing("rcpt550", 25, "127.0.0.3");
    TempDir dir;
    const std::string out = dir.Path() + "args.txt";
    const std::wstring recorder = wxString::FromUTF8(HelperPath("record_args.sh") + " " + out).ToStdWstring();

    LogCapture log;
    // Declared after the servers, the directory and the log capture, so it is destroyed before
    // them.
    ThreadDoAction thread(10);
    ASSERT_TRUE(thread.Start());
    const EventLog record = SampleRecord();
    // One failure each: a hang-up, a refused recipient, an address where this test starts no
    // server, and an empty server name.
    for (const wchar_t* server : {L"127.0.0.2", L"127.0.0.3", L"127.0.0.4", L""}) {
        ASSERT_TRUE(thread.Enqueue(Mail(server), &record));
    }
    ASSERT_TRUE(thread.Enqueue(std::make_shared<ActionExecute>(recorder.c_str(), L"%h"), &record));
    ASSERT_TRUE(thread.Enqueue(Mail(L"127.0.0.1"), &record));

    // The good mail was queued last, so its arrival is awaited before the log is read for the
    // failures queued ahead of it.
    EXPECT_FALSE(good.Mail(1).empty());
    ASSERT_TRUE(WaitUntil([&] { return Exists(out); }));
    EXPECT_EQ(ReadFile(out), "192.168.1.20\n");
    const std::string logged = log.Text();
    EXPECT_TRUE(Contains(logged, "Mail to noc@example.org through 127.0.0.2 failed: ")) << logged;
    EXPECT_TRUE(Contains(logged, "Mail to noc@example.org through 127.0.0.3 failed: \"550 5.1.1 no such user\" "
                                 "in reply to RCPT TO:<noc@example.org>"))
        << logged;
    EXPECT_TRUE(Contains(logged, "Mail to noc@example.org through 127.0.0.4 failed: Connect to server failed."))
        << logged;
    // The two spaces are intended: the empty server name stands between them.
    EXPECT_TRUE(Contains(logged, "Mail to noc@example.org through  failed: ")) << logged;
}

// Stopping the action thread while a mail waits on a silent server ends the wait:
// shut-down never sits out the 30 s step time-out.
TEST(ActionEmailTest, StopEndsAMailWaitingOnASilentServer) {
    ASSERT_TRUE(EnterPrivateNetwork());
    FaultServer silent("silent", 25, "127.0.0.1");
    ThreadDoAction thread(2);
    ASSERT_TRUE(thread.Start());
    const EventLog record = SampleRecord();
    ASSERT_TRUE(thread.Enqueue(Mail(L"127.0.0.1"), &record));
    // Gives the thread time to take up the mail and reach the wait; a Stop that came sooner might
    // not interrupt anything.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    const auto start = std::chrono::steady_clock::now();
    thread.Stop();
    // Ten seconds leaves room for a slow machine yet stays well below the 30 s time-out, so
    // sitting that out would fail here.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
}

}  // namespace
