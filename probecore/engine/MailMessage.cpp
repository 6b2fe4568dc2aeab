/*
 * Turns a subject, a body and a list of recipients into the text of one mail, ready to follow the
 * DATA command of an SMTP dialogue. Write streams the headers first, then the encoded body;
 * FormatDate supplies the date, and both texts pass through the same Base64 helper. Nothing is
 * cached, so each Write stamps the current time anew.
 */
#include "probecore/engine/MailMessage.h"

#include <cstdio>
#include <cstdlib>

#include <wx/string.h>

#include "basekit/VaeUtil.h"

namespace {

// English whatever the locale: mail dates are not localised.
const char* const kDays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                               "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

// Base64 body lines are at most this long.
constexpr size_t kLineLength = 76;

std::string Base64OfUtf8(const std::wstring& text) {
    const std::string bytes = wxString(text).utf8_string();
    return VaeUtil::B64Encode(reinterpret_cast<const uint8_t*>(bytes.data()),
                              static_cast<uint32_t>(bytes.size()));
}

}  // namespace

MailMessage::MailMessage(const std::wstring& subject, const std::wstring& body, const std::string& from)
    : m_subject(subject), m_body(body), m_from(from) {}

std::string MailMessage::GetRecipient(size_t index) const {
    return index < m_recipients.size() ? m_recipients[index] : std::string();
}

std::string MailMessage::FormatDate(time_t when) {
    std::tm local{};
    localtime_r(&when, &local);
    // The sign is printed apart from the digits, since dividing a negative offset would put a
    // minus into both hours and minutes. For -12600 s, offset is -210 and minutes 210, giving
    // "-0330".
    const long offset = local.tm_gmtoff / 60;  // whole minutes east of UTC
    const long minutes = std::labs(offset);
    char text[64];
    std::snprintf(text, sizeof(text), "%s, %02d %s %04d %02d:%02d:%02d %c%02ld%02ld",
                  kDays[local.tm_wday % 7], local.tm_mday, kMonths[local.tm_mon % 12], local.tm_year + 1900,
                  local.tm_hour, local.tm_min, local.tm_sec, offset >= 0 ? '+' : '-', minutes / 60,
                  minutes % 60);
    return text;
}

bool MailMessage::Write(std::ostream& out) const {
    out << "Date: " << FormatDate(std::time(nullptr)) << "\r\n";
    out << "From: " << m_from << "\r\n";
    out << "To: ";
    for (size_t i = 0; i < m_recipients.size(); ++i) {
        // The space after the line break marks the next line as a continuation of the To header.
        out << (i > 0 ? ",\r\n " : "") << m_recipients[i];
    }
    out << "\r\n";
    out << "Subject: =?UTF-8?B?" << Base64OfUtf8(m_subject) << "?=\r\n";
    out << "MIME-Version: 1.0\r\n";
    out << "Content-Type: text/plain; charset=\"UTF-8\"\r\n";
    out << "Content-Transfer-Encoding: base64\r\n\r\n";
    const std::string body = Base64OfUtf8(m_body);
    // 100 characters give lines of 76 and 24; an empty body gives none. Base64 has no full stop,
    // so no body line can pass for the end-of-data line.
    for (size_t at = 0; at < body.size(); at += kLineLength) {
        out << body.substr(at, kLineLength) << "\r\n";
    }
    out << "\r\n.\r\n";
    return true;
}
