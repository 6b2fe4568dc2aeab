#pragma once

#include <cstdint>
#include <string>

#include "probecore/include/ProbeCoreExport.h"

class MailMessage;

// A small SMTP client for one mail: greeting, EHLO with AUTH LOGIN when an account
// and a password are set (HELO otherwise, or when EHLO is not understood), MAIL FROM,
// RCPT TO, DATA, the message and QUIT. Plain TCP over IPv4, no encryption.
// Replies are read whole (multi-line ones included) however the server splits or
// merges its writes. Every step waits at most the step time-out, and gives up early
// when the action thread running it is asked to stop. Lives for one Send, on one thread.
class PROBECORE_API SmtpSession {
public:
    SmtpSession() = default;
    ~SmtpSession();
    SmtpSession(const SmtpSession&) = delete;
    SmtpSession& operator=(const SmtpSession&) = delete;

    // server: host name or dotted address.
    void SetServer(const std::string& server, uint16_t port);
    // Both non-empty: log in with AUTH LOGIN.
    void SetLogin(const std::string& account, const std::string& password);
    // The longest wait of one step (connecting, one reply, one write); 30 s by default.
    void SetTimeout(int milliseconds) { m_timeoutMs = milliseconds; }

    // Sends message; true when the server accepted it. A failure leaves its reason,
    // with the server's reply when there is one, in GetLastError. A line break in
    // the server, the sender, a recipient or the subject is refused before connecting.
    bool Send(const MailMessage* message);
    const std::string& GetLastError() const { return m_lastError; }

private:
    // The reply the dialogue waits for next; Finished once the message is answered.
    enum class Step { Greeting, Ehlo, Login, Account, Password, Helo, Sender, Recipient, Data, Message, Finished };

    bool Connect();
    void Close();
    // One whole reply into code (0 when it has none) and text, CR LF between lines.
    bool ReadReply(int& code, std::string& text);
    bool Write(const std::string& text);
    bool Command(Step next, const std::string& command);
    bool OnReply(int code, const std::string& text);
    bool Fail(const std::string& what, const std::string& reply = std::string());
    // Waits until fd is ready for events; false (with the reason) on time-out or stop.
    bool WaitFor(short events, long long deadlineMs);

    std::string m_server;
    uint16_t m_port = 25;
    std::string m_account;
    std::string m_password;
    int m_timeoutMs = 30000;

    const MailMessage* m_message = nullptr;  // not owned, during Send
    int m_socket = -1;
    Step m_step = Step::Greeting;
    size_t m_recipient = 0;  // next recipient to announce
    std::string m_input;     // received, not yet taken as a reply
    std::string m_lastCommand;
    std::string m_lastError;
};
