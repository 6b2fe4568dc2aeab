/*
 * Sends one mail through a dialogue driven by the server's replies. Send checks the input and
 * connects, then takes one reply at a time from ReadReply and passes it to OnReply, which picks
 * the next command from m_step and the reply code. The socket does not block, so connecting,
 * reading and writing all wait in WaitFor, where time-outs and stop requests are noticed. Failures
 * go through Fail, which keeps the reason and returns false, and that false ends the dialogue.
 */
#include "probecore/engine/SmtpSession.h"

#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <sstream>

#include "basekit/VaeLogger.h"
#include "basekit/VaeUtil.h"
#include "probecore/engine/MailMessage.h"
#include "probecore/engine/ThreadDoAction.h"

namespace {

// The name the client gives for itself in EHLO and HELO.
constexpr char kGreetingName[] = "tarvine";
// A longer reply is not SMTP: the dialogue ends rather than buffer it.
constexpr size_t kMaxReply = 64 * 1024;
// Waits are cut into slices this long to notice a stop of the action thread.
constexpr int kSliceMs = 100;
constexpr size_t kReadSize = 2048;

// Taken from the steady clock, so that setting the system time neither shortens nor stretches a
// deadline.
long long NowMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

bool HasLineBreak(const std::string& text) {
    // The explicit length 3 keeps the NUL in the set; without it the literal would end before the
    // NUL.
    return text.find_first_of(std::string("\r\n\0", 3)) != std::string::npos;
}

std::string Base64(const std::string& text) {
    return VaeUtil::B64Encode(reinterpret_cast<const uint8_t*>(text.data()), static_cast<uint32_t>(text.size()));
}

// A reply as one log-safe line.
std::string Printable(const std::string& text) {
    std::string line;
    for (const char c : text) {
        if (c == '\n') {
            line += " / ";
        } else {
            line += static_cast<unsigned char>(c) < 0x20 ? '?' : c;
        }
    }
    return line;
}

// Reads the leading digits, at most six so that the int can't overflow: "250 OK" gives 250, and a
// text that starts with another character gives 0.
int ReplyCode(const std::string& text) {
    int code = 0;
    for (size_t i = 0; i < text.size() && i < 6 && std::isdigit(static_cast<unsigned char>(text[i])); ++i) {
        code = code * 10 + (text[i] - '0');
    }
    return code;
}

}  // namespace

SmtpSession::~SmtpSession() {
    Close();
}

void SmtpSession::SetServer(const std::string& server, uint16_t port) {
    m_server = server;
    m_port = port;
}

void SmtpSession::SetLogin(const std::string& account, const std::string& password) {
    m_account = account;
    m_password = password;
}

bool SmtpSession::Send(const MailMessage* message) {
    m_lastError.clear();
    if (message == nullptr || message->GetRecipientCount() == 0) {
        return Fail("no recipient");
    }
    // The sender and the recipients are put into command lines, where a line break would end the
    // command early and make the server read the rest as another one.
    bool lineBreak = HasLineBreak(m_server) || HasLineBreak(message->GetFrom()) ||
                     message->GetSubject().find_first_of(L"\r\n") != std::wstring::npos;
    for (size_t i = 0; i < message->GetRecipientCount(); ++i) {
        lineBreak = lineBreak || HasLineBreak(message->GetRecipient(i));
    }
    if (lineBreak) {
        return Fail("a line break in the server, the sender, a recipient or the subject");
    }
    // Borrowed for this call only: OnReply reads the message through the pointer, which is cleared
    // before Send returns.
    m_message = message;
    m_step = Step::Greeting;
    m_recipient = 0;
    m_input.clear();
    // Stands in for a command until the first one is sent, so that a failure while waiting for the
    // greeting has something to name.
    m_lastCommand = "the connection";
    bool sent = false;
    if (!Connect()) {
        m_lastError = "Connect to server failed.";
    } else {
        int code = 0;
        std::string reply;
        // A true from OnReply means only that the dialogue goes on; the mail counts as sent once
        // the step has also become Finished.
        while (ReadReply(code, reply) && OnReply(code, reply)) {
            if (m_step == Step::Finished) {
                sent = true;
                break;
            }
        }
    }
    Close();
    m_message = nullptr;
    return sent;
}

bool SmtpSession::Connect() {
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    const std::string service = std::to_string(m_port);
    const int result = getaddrinfo(m_server.c_str(), service.c_str(), &hints, &found);
    if (result != 0) {
        VaeLogger::AddLineV("SMTP: can't resolve %s: %s", m_server.c_str(), gai_strerror(result));
        return false;
    }
    std::string reason;
    for (addrinfo* address = found; address != nullptr; address = address->ai_next) {
        // Non-blocking, so that connect returns at once and the wait for it can be cut short by a
        // stop.
        m_socket = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        if (m_socket < 0) {
            reason = std::strerror(errno);
            break;
        }
        if (connect(m_socket, address->ai_addr, address->ai_addrlen) == 0) {
            break;
        }
        if (errno == EINPROGRESS && WaitFor(POLLOUT, NowMs() + m_timeoutMs)) {
            // Readiness for writing only says that the attempt has ended; SO_ERROR tells whether
            // it succeeded (0) or why it failed.
            int error = 0;
            socklen_t size = sizeof(error);
            getsockopt(m_socket, SOL_SOCKET, SO_ERROR, &error, &size);
            if (error == 0) {
                break;
            }
            reason = std::strerror(error);
        } else if (errno != EINPROGRESS) {
            reason = std::strerror(errno);
        } else {
            reason = m_lastError;
        }
        Close();
    }
    freeaddrinfo(found);
    // Close has set m_socket back to -1 after each failed address, so a descriptor still held here
    // is a connected one.
    if (m_socket < 0) {
        VaeLogger::AddLineV("SMTP: can't connect to %s port %u: %s", m_server.c_str(), m_port, reason.c_str());
        return false;
    }
    return true;
}

void SmtpSession::Close() {
    if (m_socket >= 0) {
        close(m_socket);
        m_socket = -1;
    }
}

bool SmtpSession::WaitFor(short events, long long deadlineMs) {
    for (;;) {
        if (ThreadDoAction::StopRequested()) {
            return Fail("stopped while waiting for " + m_lastCommand);
        }
        const long long left = deadlineMs - NowMs();
        if (left <= 0) {
            // 30000 reads "30 s" and 1500 reads "1500 ms".
            const std::string limit = m_timeoutMs % 1000 == 0 ? std::to_string(m_timeoutMs / 1000) + " s"
                                                               : std::to_string(m_timeoutMs) + " ms";
            return Fail("no answer within " + limit + " to " + m_lastCommand);
        }
        pollfd watch{m_socket, events, 0};
        // A slice that runs out, or a signal, leads to another round that tests the stop and the
        // deadline again. A positive result may also mean an error or a hang-up, which the
        // caller's next socket call reports.
        const int ready = poll(&watch, 1, static_cast<int>(std::min<long long>(left, kSliceMs)));
        if (ready > 0) {
            return true;
        }
        if (ready < 0 && errno != EINTR) {
            return Fail(std::string("poll: ") + std::strerror(errno));
        }
    }
}

bool SmtpSession::ReadReply(int& code, std::string& text) {
    // Set once for the whole reply, so a server that sends it in small pieces doesn't gain time
    // with each piece.
    const long long deadline = NowMs() + m_timeoutMs;
    for (;;) {
        // A reply ends with its first line that is not "ddd-...": a continued line.
        std::string lines;
        // The buffer is searched before any read, as the last read may have brought this reply
        // too. "250-a" followed by "250 b" gives code 250 and both lines joined by a line feed.
        // Nothing is erased until the final line is there, so a partial reply is scanned again
        // from its start after the next read.
        for (size_t start = 0, end; (end = m_input.find('\n', start)) != std::string::npos; start = end + 1) {
            std::string line = m_input.substr(start, end - start);
            if (!line.empty() && line.back() == '\r') {
                line.pop_back();
            }
            lines += (start == 0 ? "" : "\n") + line;
            const bool continued = line.size() >= 4 && line[3] == '-' &&
                                   std::all_of(line.begin(), line.begin() + 3, [](char c) {
                                       return std::isdigit(static_cast<unsigned char>(c));
                                   });
            if (!continued) {
                m_input.erase(0, end + 1);
                code = ReplyCode(lines);
                text = lines;
                return true;
            }
        }
        // Reached only while no whole reply is buffered, so this bounds an unfinished one.
        if (m_input.size() > kMaxReply) {
            return Fail("a reply longer than " + std::to_string(kMaxReply) + " bytes to " + m_lastCommand);
        }
        if (!WaitFor(POLLIN, deadline)) {
            return false;
        }
        char buffer[kReadSize];
        const ssize_t got = recv(m_socket, buffer, sizeof(buffer), 0);
        if (got > 0) {
            m_input.append(buffer, static_cast<size_t>(got));
        } else if (got == 0) {
            return Fail("the server closed the connection after " + m_lastCommand);
        } else if (errno != EINTR && errno != EAGAIN && errno != EWOULDBLOCK) {
            return Fail("reading the reply to " + m_lastCommand + ": " + std::strerror(errno));
        }
    }
}

bool SmtpSession::Write(const std::string& text) {
    const long long deadline = NowMs() + m_timeoutMs;
    for (size_t done = 0; done < text.size();) {
        // One call may take only part of the text, hence the running offset. MSG_NOSIGNAL turns a
        // connection closed by the server into an EPIPE error instead of a SIGPIPE, which would by
        // default end the process.
        const ssize_t put = send(m_socket, text.data() + done, text.size() - done, MSG_NOSIGNAL);
        if (put > 0) {
            done += static_cast<size_t>(put);
        } else if (put < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            if (!WaitFor(POLLOUT, deadline)) {
                return false;
            }
        } else if (put < 0 && errno != EINTR) {
            return Fail("sending " + m_lastCommand + ": " + std::strerror(errno));
        }
    }
    return true;
}

bool SmtpSession::Command(Step next, const std::string& command) {
    // The step names the reply that is awaited, so it moves on together with the command that asks
    // for that reply.
    m_step = next;
    // Credentials are never named in a failure.
    m_lastCommand = next == Step::Account ? "the account" : next == Step::Password ? "the password" : command;
    return Write(command + "\r\n");
}

bool SmtpSession::Fail(const std::string& what, const std::string& reply) {
    // A refused recipient reads: "550 unknown" in reply to RCPT TO:<a@b>. Without a reply, what
    // stands alone.
    m_lastError = reply.empty() ? what : "\"" + Printable(reply) + "\" in reply to " + what;
    return false;
}

// Handles one reply in the current step. Without a login the steps run Helo, Sender, Recipient,
// Data, Message; with one, Ehlo, Login, Account and Password take the place of Helo. Returning
// true without a new command leaves the step as it is, and Send reads another reply.
bool SmtpSession::OnReply(int code, const std::string& text) {
    // 4xx and 5xx replies are refusals.
    const bool refused = code >= 400 && code < 600;
    const std::string from = "MAIL FROM:<" + m_message->GetFrom() + ">";
    switch (m_step) {
        case Step::Greeting:
            if (code == 220) {
                const bool login = !m_account.empty() && !m_password.empty();
                return login ? Command(Step::Ehlo, std::string("EHLO ") + kGreetingName)
                             : Command(Step::Helo, std::string("HELO ") + kGreetingName);
            }
            // Another code is not the greeting yet: keep waiting for it.
            return refused ? Fail(m_lastCommand, text) : true;
        case Step::Ehlo:
            if (code == 250) {
                return Command(Step::Login, "AUTH LOGIN");
            }
            // The HELO step goes straight on to MAIL FROM, so this path has no login.
            if (code == 500) {
                return Command(Step::Helo, std::string("HELO ") + kGreetingName);
            }
            return Fail(m_lastCommand, text);
        case Step::Login:
            return code == 334 ? Command(Step::Account, Base64(m_account)) : Fail(m_lastCommand, text);
        case Step::Account:
            return code == 334 ? Command(Step::Password, Base64(m_password)) : Fail(m_lastCommand, text);
        case Step::Password:
            return code == 235 ? Command(Step::Sender, from) : Fail(m_lastCommand, text);
        case Step::Helo:
            if (code == 250) {
                return Command(Step::Sender, from);
            }
            return refused ? Fail(m_lastCommand, text) : true;
        case Step::Sender:
            if (code != 250) {
                return Fail(m_lastCommand, text);
            }
            // Recipient 0 exists because Send refuses a message without any. With three
            // recipients, 0 is announced here, the replies to 0 and 1 announce 1 and 2, and the
            // reply to 2 finds m_recipient at 3 and leads to DATA.
            m_recipient = 1;
            return Command(Step::Recipient, "RCPT TO:<" + m_message->GetRecipient(0) + ">");
        case Step::Recipient:
            // 251 also accepts the recipient: the server will forward the mail. Any other code
            // ends the dialogue before DATA, so one refused recipient stops the mail for all of
            // them.
            if (code != 250 && code != 251) {
                return Fail(m_lastCommand, text);
            }
            if (m_recipient < m_message->GetRecipientCount()) {
                return Command(Step::Recipient, "RCPT TO:<" + m_message->GetRecipient(m_recipient++) + ">");
            }
            return Command(Step::Data, "DATA");
        case Step::Data: {
            if (code != 354) {
                return Fail(m_lastCommand, text);
            }
            std::ostringstream message;
            // Nothing is added to the text afterwards, so it has to bring the closing line with a
            // single dot, for which the server waits before it answers.
            m_message->Write(message);
            m_step = Step::Message;
            m_lastCommand = "the message";
            return Write(message.str());
        }
        case Step::Message: {
            // QUIT also after a refused message; its reply is not read.
            m_step = Step::Finished;
            // Kept because QUIT replaces m_lastCommand. Fail runs after the write, so the refusal
            // of the message stays the reported reason even if QUIT could not be sent.
            const std::string message = m_lastCommand;
            m_lastCommand = "QUIT";
            const bool quit = Write("QUIT\r\n");
            return code == 250 ? quit : Fail(message, text);
        }
        // Send leaves its loop as soon as this step is set, so no reply is handled in it.
        case Step::Finished:
            break;
    }
    return false;
}
