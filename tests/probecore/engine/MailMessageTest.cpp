/*
 * Checks the text a mail message is sent as: the Date header in zones east and west of UTC, then
 * the headers and Base64 body written to a stream, down to the closing line with a single dot. The
 * time zone belongs to the whole process, so a scoped guard sets it and puts the old one back. The
 * expected Base64 is the same UTF-8 text encoded in one piece.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <sstream>
#include <string>

#include <wx/string.h>

#include "basekit/VaeUtil.h"
#include "probecore/engine/MailMessage.h"

namespace {

// Restores the time zone of the test process.
class ZoneGuard {
public:
    // The old value is copied before setenv, which may invalidate getenv's pointer; m_had keeps an
    // unset TZ apart from an empty one. tzset makes the C library take up the change.
    explicit ZoneGuard(const char* zone) {
        const char* old = std::getenv("TZ");
        m_had = old != nullptr;
        m_old = m_had ? old : "";
        setenv("TZ", zone, 1);
        tzset();
    }
    ~ZoneGuard() {
        m_had ? setenv("TZ", m_old.c_str(), 1) : unsetenv("TZ");
        tzset();
    }

private:
    bool m_had;
    std::string m_old;
};

std::string Base64(const std::string& text) {
    return VaeUtil::B64Encode(reinterpret_cast<const uint8_t*>(text.data()), static_cast<uint32_t>(text.size()));
}

// A POSIX TZ offset is what must be added to local time to reach UTC, so its sign is the reverse
// of the header's: IST-5:30 gives 14:40:54 + 5:30 = 20:10:54 and +0530.
TEST(MailMessageTest, DateInEnglishWithTheZoneOffset) {
    const time_t when = 1797086454;  // Sat, 12 Dec 2026 14:40:54 UTC
    const struct {
        const char* zone;
        const char* date;
    } kCases[] = {
        {"UTC0", "Sat, 12 Dec 2026 14:40:54 +0000"},
        {"IST-5:30", "Sat, 12 Dec 2026 20:10:54 +0530"},
        {"NPT-5:45", "Sat, 12 Dec 2026 20:25:54 +0545"},
        {"BRT3", "Sat, 12 Dec 2026 11:40:54 -0300"},
        {"NST3:30", "Sat, 12 Dec 2026 11:10:54 -0330"},
        {"LINT-14", "Sun, 13 Dec 2026 04:40:54 +1400"},
    };
    setlocale(LC_TIME, "C.UTF-8");
    for (const auto& row : kCases) {
        SCOPED_TRACE(row.zone);
        ZoneGuard zone(row.zone);
        EXPECT_EQ(MailMessage::FormatDate(when), row.date);
    }
}

TEST(MailMessageTest, WritesHeadersAndAWrappedBase64Body) {
    std::wstring body;
    for (int i = 0; i < 20; ++i) {
        // Ten lines of 20 UTF-8 bytes and ten of 21 make 410 bytes, so 548 Base64 characters,
        // which need at least 8 lines of 76.
        body += L"Zeile " + std::to_wstring(i) + L" – äöü\r\n";
    }
    MailMessage message(L"Tarvine: Packet event – Port scan 端口", body, "probe@example.org");
    message.AddRecipient("noc@example.org");
    message.AddRecipient("ops@example.org");
    EXPECT_EQ(message.GetRecipient(1), "ops@example.org");
    EXPECT_EQ(message.GetRecipient(2), "");

    std::ostringstream out;
    ZoneGuard zone("UTC0");
    EXPECT_TRUE(message.Write(out));
    const std::string text = out.str();

    const size_t headersEnd = text.find("\r\n\r\n");
    ASSERT_NE(headersEnd, std::string::npos);
    const std::string headers = text.substr(0, headersEnd + 2);
    ASSERT_EQ(headers.rfind("Date: ", 0), 0u);
    // Date is cut off here; only its zone offset is checked, further down.
    const std::string afterDate = headers.substr(headers.find("\r\n") + 2);
    EXPECT_EQ(afterDate,
              "From: probe@example.org\r\n"
              "To: noc@example.org,\r\n ops@example.org\r\n"
              "Subject: =?UTF-8?B?" +
                  Base64("Tarvine: Packet event – Port scan 端口") +
                  "?=\r\n"
                  "MIME-Version: 1.0\r\n"
                  "Content-Type: text/plain; charset=\"UTF-8\"\r\n"
                  "Content-Transfer-Encoding: base64\r\n");
    EXPECT_NE(headers.find(" +0000\r\n"), std::string::npos);

    // The body: Base64 lines of at most 76 characters, then an empty line and ".".
    const std::string tail = "\r\n\r\n.\r\n";
    ASSERT_GE(text.size(), headersEnd + 4 + tail.size());
    EXPECT_EQ(text.substr(text.size() - tail.size()), tail);
    std::string encoded;
    // The + 2 keeps the line end that opens tail, so the last Base64 line also ends in \r, as the
    // loop requires.
    std::istringstream lines(text.substr(headersEnd + 4, text.size() - headersEnd - 4 - tail.size() + 2));
    std::string line;
    int count = 0;
    while (std::getline(lines, line)) {
        ASSERT_FALSE(line.empty());
        ASSERT_EQ(line.back(), '\r');
        line.pop_back();
        EXPECT_LE(line.size(), 76u);
        encoded += line;
        ++count;
    }
    EXPECT_GT(count, 1);
    EXPECT_EQ(encoded, Base64(wxString(body).utf8_string()));
}

TEST(MailMessageTest, AnEmptyBodyStillEndsTheData) {
    MailMessage message(L"", L"", "a@b");
    message.AddRecipient("c@d");
    std::ostringstream out;
    message.Write(out);
    const std::string text = out.str();
    EXPECT_NE(text.find("Subject: =?UTF-8?B?" "?=\r\n"), std::string::npos);
    const std::string end = "Content-Transfer-Encoding: base64\r\n\r\n\r\n.\r\n";
    ASSERT_GE(text.size(), end.size());
    EXPECT_EQ(text.substr(text.size() - end.size()), end);
}

}  // namespace
