/*
 * Checks how an event record is turned into text: the placeholders that a template may hold, what
 * stands in for absent values, and the names given to type, layer and severity numbers. Format
 * passes a record and a wide template through the formatter and returns UTF-8, which the cases
 * compare with narrow literals. The fixture supplies one fully filled record under a fixed time
 * zone, while the cases for absent values and for names build their own.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <string>

#include <wx/string.h>

#include "probecore/include/ActionSound.h"
#include "probecore/include/EventLog.h"

namespace {

// Opens the formatting that actions use to their templates.
class Formatter : public ActionSound {
public:
    using ActionBase::FormatEventLog;
};

std::string Format(const EventLog* record, const std::wstring& pattern) {
    return wxString(Formatter::FormatEventLog(record, pattern)).utf8_string();
}

Address Ipv4(uint8_t a, uint8_t b, uint8_t c, uint8_t d) {
    const uint8_t bytes[] = {a, b, c, d};
    return Address(Address::IPV4, bytes);
}

class FormatEventLogTest : public ::testing::Test {
protected:
    void SetUp() override {
        // %t is expected in UTC, so the zone is pinned and tzset makes the C library take it up
        // before anything is formatted.
        setenv("TZ", "UTC", 1);
        tzset();
        m_record.severity = 4;
        m_record.type = EVENT_PACKET;
        m_record.layer = LAYER_NET;
        // Nanoseconds since 1970; %t shows whole seconds, so the .123456789 must not appear in the
        // text.
        m_record.timestamp = 1797086454'123456789ull;  // 2026-12-12 14:40:54.123 UTC
        m_record.srcAddress = Ipv4(192, 168, 0, 1);
        m_record.dstAddress = Ipv4(10, 0, 0, 2);
        m_record.srcPort = 1234;
        m_record.dstPort = 80;
        // The dash and the ü are outside ASCII, so %d also covers the conversion from wide text to
        // UTF-8.
        m_record.description = L"Port scan – ü";
    }
    EventLog m_record;
};

// Letters are case-sensitive (%h is the source, %H the destination). An unknown pair is consumed
// whole: in "%%d" the first two characters are copied together, which leaves a plain "d" and not a
// %d to expand.
TEST_F(FormatEventLogTest, Placeholders) {
    const struct {
        const wchar_t* pattern;
        const char* text;
    } kCases[] = {
        {L"%d", "Port scan – ü"},
        {L"%t", "2026-12-12 14:40:54"},
        {L"%s", "Major"},
        {L"%H", "10.0.0.2"},
        {L"%P", "80"},
        {L"%h", "192.168.0.1"},
        {L"%p", "1234"},
        {L"%T", "Packet"},
        {L"%l", "Net/Transport Layer"},
        {L"[%h:%p -> %H:%P] %T/%l %s: %d.", "[192.168.0.1:1234 -> 10.0.0.2:80] Packet/Net/Transport Layer Major: "
                                            "Port scan – ü."},
        // Anything else is copied as it stands; there is no escape for "%".
        {L"%x %D %", "%x %D %"},
        {L"%%d", "%%d"},
        {L"100%%", "100%%"},
        {L"50% off", "50% off"},
        {L"", ""},
        {L"no placeholder", "no placeholder"},
    };
    for (const auto& row : kCases) {
        SCOPED_TRACE(wxString(row.pattern).utf8_string());
        EXPECT_EQ(Format(&m_record, row.pattern), row.text);
    }
}

TEST_F(FormatEventLogTest, MissingAddressesAndPortsReadNotAvailable) {
    EventLog empty;
    EXPECT_EQ(Format(&empty, L"%h %p %H %P"), "N/A N/A N/A N/A");

    // A frame that is not IPv4 gives MAC addresses and no ports.
    const uint8_t mac[] = {0x00, 0x1a, 0x2b, 0x3c, 0x4d, 0x5e};
    EventLog link;
    link.srcAddress = Address(Address::MAC, mac);
    EXPECT_EQ(Format(&link, L"%h:%p"), "00:1a:2b:3c:4d:5e:N/A");
}

// Unlike an empty record, which gives N/A for addresses and ports, a null one expands nothing.
TEST_F(FormatEventLogTest, NullRecordLeavesTheTemplate) {
    EXPECT_EQ(Format(nullptr, L"%d at %t"), "%d at %t");
}

TEST(EventLogTest, Names) {
    const struct {
        uint32_t value;
        const char* type;
        const char* layer;
        const char* severity;
    } kCases[] = {
        {0, "Packet", "Application Layer", ""},
        {1, "Statistic", "Net/Transport Layer", "Informational"},
        {2, "Advanced", "Physical Layer", "Minor"},
        {3, "Advanced", "Physical Layer", "Informational"},  // the lowest bit names it
        {4, "Advanced", "Physical Layer", "Major"},
        {8, "Advanced", "Physical Layer", "Severe"},
        {16, "Advanced", "Physical Layer", ""},
    };
    for (const auto& row : kCases) {
        SCOPED_TRACE(row.value);
        EventLog record;
        // One number feeds three separate lookups. Type and layer go by the whole value, so 3 is
        // "Advanced" just as 2 is; severity goes by bits, so 3 (1 + 2) reads as 1,
        // "Informational", and 16 has no named bit and gives an empty string.
        record.type = record.layer = record.severity = row.value;
        EXPECT_EQ(record.GetTypeName().utf8_string(), row.type);
        EXPECT_EQ(record.GetLayerName().utf8_string(), row.layer);
        EXPECT_EQ(record.GetSeverityName().utf8_string(), row.severity);
    }
}

}  // namespace
