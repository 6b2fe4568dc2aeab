#pragma once

#include <ctime>
#include <ostream>
#include <string>
#include <vector>

#include "probecore/include/ProbeCoreExport.h"

// One plain-text mail: a UTF-8 subject as one encoded word and a Base64 UTF-8 body.
// Texts are taken as given; SmtpSession refuses line breaks where they would reach
// the dialogue.
class PROBECORE_API MailMessage {
public:
    MailMessage(const std::wstring& subject, const std::wstring& body, const std::string& from);

    void AddRecipient(const std::string& recipient) { m_recipients.push_back(recipient); }
    // The empty text past the end.
    std::string GetRecipient(size_t index) const;
    size_t GetRecipientCount() const { return m_recipients.size(); }
    const std::string& GetFrom() const { return m_from; }
    const std::wstring& GetSubject() const { return m_subject; }

    // Writes the header block (Date now, From, To, Subject, MIME headers), an empty
    // line, the body in Base64 lines of 76 characters and the end-of-data line, every
    // line ended by CR LF. Always true.
    bool Write(std::ostream& out) const;

    // "Sat, 12 Dec 2026 14:40:54 +0000": local time with English names and the local
    // zone's offset from UTC.
    static std::string FormatDate(time_t when);

private:
    std::wstring m_subject;
    std::wstring m_body;
    std::vector<std::string> m_recipients;
    std::string m_from;
};
