/*
 * Sends mail through SmtpSession to servers run by the test and checks both the result and what
 * arrived. Each case sets the server and mostly a login, calls Send and reads GetLastError, which
 * is empty after a success and names the failing step otherwise. MailServer takes whole
 * deliveries, and its stored mail is compared with SampleMessage. FaultServer misbehaves in the
 * way its mode names, and its transcript shows how far the client came. The last two tests cover
 * sends that fail before any dialogue.
 */
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>

#include "ActionTestSupport.h"
#include "probecore/engine/MailMessage.h"
#include "probecore/engine/SmtpSession.h"

using namespace actiontest;

namespace {

MailMessage SampleMessage() {
    // The dash in the subject is not ASCII, so the header has to survive encoding and decoding.
    // The tests compare these texts literally: change both together.
    MailMessage message(L"Tarvine: Packet event – Port scan", L"Description: Port scan\r\nSource port: 80\r\n",
                        "probe@example.org");
    message.AddRecipient("noc@example.org");
    return message;
}

TEST(SmtpSessionTest, DeliversToARealServerWithAndWithoutLogin) {
    // hello and login are lines expected in the stored mail. EHLO is expected only in the row that
    // logs in, HELO in the others.
    const struct {
        const char* account;
        const char* password;
        const char* hello;
        const char* login;
    } kCases[] = {
        {"", "", "HELLO: HELO tarvine", "LOGIN: \n"},
        {"probe", "", "HELLO: HELO tarvine", "LOGIN: \n"},  // both are needed to log in
        {"probe", "s3cret pass", "HELLO: EHLO tarvine", "LOGIN: probe\n"},
    };
    for (const auto& row : kCases) {
        SCOPED_TRACE(row.account + std::string("/") + row.password);
        // Without login the server asks for none; with both it requires AUTH LOGIN.
        const bool login = *row.account != '\0' && *row.password != '\0';
        // In the second row the server gets no account while the session still has one, which
        // shows that an account alone starts no login.
        MailServer server(login ? row.account : "", login ? row.password : "");
        SmtpSession session;
        session.SetServer("127.0.0.1", 25);
        session.SetLogin(row.account, row.password);
        const MailMessage message = SampleMessage();
        ASSERT_TRUE(session.Send(&message)) << session.GetLastError();
        EXPECT_EQ(session.GetLastError(), "");
        const std::string mail = server.Mail(1);
        EXPECT_TRUE(Contains(mail, row.hello)) << mail;
        EXPECT_TRUE(Contains(mail, row.login)) << mail;
        // Both envelope lines are in one string, so their order is checked too.
        EXPECT_TRUE(Contains(mail, "MAIL FROM: probe@example.org\nRCPT TO: noc@example.org\n")) << mail;
        // As a mail reader decodes them.
        EXPECT_TRUE(Contains(mail, "SUBJECT: Tarvine: Packet event – Port scan\n")) << mail;
        EXPECT_TRUE(Contains(mail, "BODY:\nDescription: Port scan\r\nSource port: 80\r\n")) << mail;
        // These are the headers inside the message, with its own CRLF line ends, as opposed to the
        // envelope above.
        EXPECT_TRUE(Contains(mail, "\nFrom: probe@example.org\r\nTo: noc@example.org\r\n")) << mail;
    }
}

TEST(SmtpSessionTest, AWrongPasswordIsRefused) {
    MailServer server("probe", "right");
    SmtpSession session;
    session.SetServer("localhost", 25);
    session.SetLogin("probe", "wrong");
    const MailMessage message = SampleMessage();
    EXPECT_FALSE(session.Send(&message));
    // 535 is the SMTP reply for failed authentication. The error has to carry the server's reply
    // as well as the step it answered.
    EXPECT_TRUE(Contains(session.GetLastError(), "535")) << session.GetLastError();
    EXPECT_TRUE(Contains(session.GetLastError(), "in reply to the password")) << session.GetLastError();
    EXPECT_FALSE(server.HasMail(1));
}

// Each fault gives a clear failure (or, for awkward but valid servers, success) and
// never a hang; what the client sent shows where the dialogue stopped.
TEST(SmtpSessionTest, FaultServers) {
    // login decides whether the session gets a password, and sent is the result expected of Send.
    // In ehlo500 the client falls back to HELO and goes straight on to MAIL FROM, although a login
    // is set.
    const struct {
        const char* mode;
        bool login;
        bool sent;
        const char* error;
        // Matched as one piece, so no other line may come between them. Where the piece ends in
        // the end mark, it also proves that the client sent nothing more: after rcpt550 not even
        // QUIT.
        const char* sentLines;  // the client's lines, in order
    } kCases[] = {
        {"split", true, true, "",
         "EHLO tarvine\nAUTH LOGIN\ncHJvYmU=\nczNjcmV0\nMAIL FROM:<probe@example.org>\nRCPT TO:<noc@example.org>\n"
         "DATA\n"},
        {"merge", false, true, "", "HELO tarvine\nMAIL FROM:<probe@example.org>\n"},
        {"ehlo500", true, true, "", "EHLO tarvine\nHELO tarvine\nMAIL FROM:<probe@example.org>\n"},
        {"greet554", false, false, "\"554 5.3.2 no service here\" in reply to the connection", ""},
        {"auth535", true, false, "\"535 5.7.8 Authentication credentials invalid\" in reply to the password",
         "AUTH LOGIN\ncHJvYmU=\nczNjcmV0\n---\n"},
        {"rcpt550", false, false, "\"550 5.1.1 no such user\" in reply to RCPT TO:<noc@example.org>",
         "RCPT TO:<noc@example.org>\n---\n"},
        {"data554", false, false, "\"554 5.5.1 no valid recipients\" in reply to DATA", "DATA\n---\n"},
        {"reject550", false, false, "\"550 5.7.1 message refused\" in reply to the message", ".\nQUIT\n---\n"},
        {"close", false, false, "HELO tarvine", "HELO tarvine\n"},
        {"silent", false, false, "no answer within 300 ms to the connection", ""},
    };
    for (const auto& row : kCases) {
        SCOPED_TRACE(row.mode);
        FaultServer server(row.mode);
        SmtpSession session;
        session.SetServer("127.0.0.1", static_cast<uint16_t>(server.Port()));
        // The account is set in every row; the empty password is what turns the login off.
        session.SetLogin("probe", row.login ? "s3cret" : "");
        // Short only where the server is meant to be silent: a loaded machine may be slow.
        session.SetTimeout(std::string(row.mode) == "silent" ? 300 : 10000);
        const MailMessage message = SampleMessage();
        EXPECT_EQ(session.Send(&message), row.sent) << session.GetLastError();
        EXPECT_TRUE(Contains(session.GetLastError(), row.error)) << session.GetLastError();
        // An error text must be there exactly when Send failed. This is the check that counts for
        // the successful rows, whose expected text is empty.
        EXPECT_EQ(row.sent, session.GetLastError().empty());
        // The rows greet554 and silent expect no lines, so their transcript is not examined.
        if (*row.sentLines != '\0') {
            // The transcript is written as the server reads: wait for the end mark.
            ASSERT_TRUE(WaitUntil([&] { return Contains(server.Transcript(), "---\n"); }));
            EXPECT_TRUE(Contains(server.Transcript(), row.sentLines)) << server.Transcript();
        }
        if (std::string(row.mode) == "rcpt550") {
            EXPECT_FALSE(Contains(server.Transcript(), "DATA"));
        }
    }
}

TEST(SmtpSessionTest, RefusedBeforeConnecting) {
    // One working server serves all rows, on the port they use, so a connection made by any of
    // them could show in the transcript at the end.
    FaultServer server("split");
    const struct {
        const char* name;
        std::string server;
        std::string from;
        // The receiver row has a bare line feed, the other bad values CR LF: either would end a
        // line of the dialogue or of the headers.
        std::string to;
        std::wstring subject;
    } kCases[] = {
        {"server", "127.0.0.1\r\nRSET", "a@b", "c@d", L"s"},
        {"sender", "127.0.0.1", "a@b>\r\nRCPT TO:<evil@x", "c@d", L"s"},
        {"receiver", "127.0.0.1", "a@b", "c@d>\nDATA", L"s"},
        {"subject", "127.0.0.1", "a@b", "c@d", L"line\r\nBcc: evil@x"},
        {"no receiver", "127.0.0.1", "a@b", "", L"s"},
    };
    for (const auto& row : kCases) {
        SCOPED_TRACE(row.name);
        MailMessage message(row.subject, L"body", row.from);
        // An empty entry means that no receiver is added at all, not one with an empty address.
        if (!row.to.empty()) {
            message.AddRecipient(row.to);
        }
        SmtpSession session;
        session.SetServer(row.server, static_cast<uint16_t>(server.Port()));
        EXPECT_FALSE(session.Send(&message));
        EXPECT_FALSE(session.GetLastError().empty());
    }
    EXPECT_EQ(server.Transcript(), "");  // nothing ever connected
}

TEST(SmtpSessionTest, NoServerListening) {
    EnterPrivateNetwork();  // a name lookup then reaches no resolver
    // A port that was just free: nothing listens on it.
    const int probe = socket(AF_INET, SOCK_STREAM, 0);
    // Zeroed, so the port is 0 and bind picks a free one; getsockname then reads back which.
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof(address);
    ASSERT_EQ(bind(probe, reinterpret_cast<sockaddr*>(&address), size), 0);
    getsockname(probe, reinterpret_cast<sockaddr*>(&address), &size);
    close(probe);

    // Opened before Send, because the session's error is general and the cause is looked for in
    // the log.
    LogCapture log;
    SmtpSession session;
    // The socket address holds the port in network order, while SetServer takes the plain number,
    // as in the 25 used elsewhere.
    session.SetServer("127.0.0.1", ntohs(address.sin_port));
    const MailMessage message = SampleMessage();
    EXPECT_FALSE(session.Send(&message));
    EXPECT_EQ(session.GetLastError(), "Connect to server failed.");
    EXPECT_TRUE(Contains(log.Text(), "Connection refused")) << log.Text();

    // The .invalid domain is reserved and never resolves. The session that has just failed is used
    // again, and a failed lookup has to give the same error as a refused connection.
    session.SetServer("no-such-host.invalid", 25);
    EXPECT_FALSE(session.Send(&message));
    EXPECT_EQ(session.GetLastError(), "Connect to server failed.");
}

}  // namespace
