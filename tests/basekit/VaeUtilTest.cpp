#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "basekit/VaeUtil.h"

namespace {

// RFC 1071 section 3 worked example: the eight bytes sum to 0xddf2.
const std::vector<uint8_t> kRfcBytes = {0x00, 0x01, 0xf2, 0x03, 0xf4, 0xf5, 0xf6, 0xf7};

// An IPv4 header whose checksum field holds its right value 0xb861.
const std::vector<uint8_t> kIpHeader = {0x45, 0x00, 0x00, 0x73, 0x00, 0x00, 0x40, 0x00, 0x40, 0x11,
                                        0xb8, 0x61, 0xc0, 0xa8, 0x00, 0x01, 0xc0, 0xa8, 0x00, 0xc7};

TEST(VaeUtilCheckSum, RfcExamples) {
    EXPECT_EQ(VaeUtil::CalcCheckSum(kRfcBytes.data(), 8), 0x220d);
    std::vector<uint8_t> withSum = kRfcBytes;
    withSum.insert(withSum.end(), {0x22, 0x0d});
    EXPECT_EQ(VaeUtil::CalcCheckSum(withSum.data(), 10), 0);
    EXPECT_EQ(VaeUtil::CalcCheckSum(kIpHeader.data(), 20), 0);
    // An odd last byte counts as the high half of a word padded with zero.
    const uint8_t odd[] = {0x12, 0x34, 0x56};
    EXPECT_EQ(VaeUtil::CalcCheckSum(odd, 3), static_cast<uint16_t>(~(0x1234 + 0x5600)));
    EXPECT_EQ(VaeUtil::CalcCheckSum(nullptr, 0), 0xffff);
}

TEST(VaeUtilCheckSum, EverySplitIntoThreePiecesMatchesContiguous) {
    std::vector<uint8_t> bytes(21);
    for (size_t i = 0; i < bytes.size(); ++i) {
        bytes[i] = static_cast<uint8_t>(0xf1 - i * 37);
    }
    const uint32_t n = static_cast<uint32_t>(bytes.size());
    const uint16_t whole = VaeUtil::CalcCheckSum(bytes.data(), n);
    for (uint32_t a = 0; a <= n; ++a) {
        for (uint32_t b = a; b <= n; ++b) {
            const vec_t pieces[] = {{bytes.data(), a}, {bytes.data() + a, b - a}, {bytes.data() + b, n - b}};
            EXPECT_EQ(VaeUtil::CalcCheckSum(pieces, 3), whole) << "split at " << a << " and " << b;
        }
    }
    // Empty and null pieces change nothing.
    const vec_t withEmpty[] = {
        {bytes.data(), 5}, {nullptr, 0}, {bytes.data() + 5, 0}, {bytes.data() + 5, n - 5}};
    EXPECT_EQ(VaeUtil::CalcCheckSum(withEmpty, 4), whole);
    EXPECT_EQ(VaeUtil::CalcCheckSum(static_cast<const vec_t*>(nullptr), 3), 0xffff);
}

TEST(VaeUtilCheckSum, WideSumsMatchWordByWordAtEveryLengthAndAlignment) {
    // Words of all ones and carries out of every position; the sum runs eight bytes
    // at a time, so lengths and starts cover every remainder.
    std::vector<uint8_t> bytes(300);
    uint32_t seed = 12345;
    for (size_t i = 0; i < bytes.size(); ++i) {
        seed = seed * 1103515245 + 12345;
        bytes[i] = i < 64 ? 0xff : static_cast<uint8_t>(seed >> 16);
    }
    for (uint32_t start = 0; start < 8; ++start) {
        for (uint32_t length = 0; length + start <= bytes.size(); ++length) {
            uint64_t sum = 0;
            for (uint32_t i = 0; i < length; i += 2) {
                sum += uint32_t(bytes[start + i]) << 8 | (i + 1 < length ? bytes[start + i + 1] : 0);
            }
            while (sum >> 16) {
                sum = (sum & 0xffff) + (sum >> 16);
            }
            ASSERT_EQ(VaeUtil::CalcCheckSum(bytes.data() + start, length), static_cast<uint16_t>(~sum))
                << "start " << start << " length " << length;
        }
    }
}

TEST(VaeUtilCheckSum, ShouldBeGivesTheRightFieldForAnyStoredValue) {
    for (uint16_t stored : {0x0000, 0x0001, 0x1234, 0xb860, 0xb861, 0xb862, 0xfffe, 0xffff}) {
        std::vector<uint8_t> header = kIpHeader;
        header[10] = static_cast<uint8_t>(stored >> 8);
        header[11] = static_cast<uint8_t>(stored);
        const uint16_t computed = VaeUtil::CalcCheckSum(header.data(), 20);
        EXPECT_EQ(VaeUtil::CheckSumShouldBe(stored, computed), 0xb861) << "stored " << stored;
    }
}

struct LineCase {
    std::string text;
    std::vector<int> lengths;  // successive results, ending with -1
};

TEST(VaeUtilGetLine, SuccessiveLinesAlwaysProgress) {
    const LineCase cases[] = {
        {"GET / HTTP/1.1\r\nHost: a\r\n\r\nbody", {14, 7, 0, 4, -1}},
        {"a\nb", {1, 1, -1}},
        {"unterminated", {12, -1}},
        {"", {-1}},
        {"\r\n", {0, -1}},
        {"\n\n", {0, 0, -1}},
        {"x\r\r\n", {2, -1}},
    };
    for (const LineCase& c : cases) {
        const auto length = static_cast<uint32_t>(c.text.size());
        uint32_t position = 0;
        std::vector<int> got;
        for (int guard = 0; guard < 20; ++guard) {
            const uint32_t before = position;
            const int n = VaeUtil::GetLine(c.text.data(), length, position);
            got.push_back(n);
            if (n < 0) {
                EXPECT_EQ(position, before) << c.text;
                break;
            }
            EXPECT_GT(position, before) << c.text;
            EXPECT_LE(position, length) << c.text;
        }
        EXPECT_EQ(got, c.lengths) << "text: " << c.text;
    }
    uint32_t past = 100;
    EXPECT_EQ(VaeUtil::GetLine("abc", 3, past), -1);
    EXPECT_EQ(past, 100u);
}

// A DNS message: 12 header bytes, then names laid out for the cases below.
std::vector<uint8_t> DnsMessage(const std::string& body) {
    std::vector<uint8_t> message(12, 0);
    message.insert(message.end(), body.begin(), body.end());
    return message;
}

struct NameCase {
    const char* what;
    std::string body;  // after the 12-byte header
    uint32_t offset;
    int occupied;  // -1: failure
    std::string name;
};

TEST(VaeUtilGetDomainName, Table) {
    const std::string www = std::string("\x03www\x04shop\x04test\x00", 15);  // at 12; "shop" at 16
    const std::string label63(63, 'a');
    const std::string label61(61, 'b');
    const std::string max255 =
        "\x3f" + label63 + "\x3f" + label63 + "\x3f" + label63 + "\x3d" + label61 + std::string(1, '\0');
    const std::string over255 = "\x3f" + label63 + "\x3f" + label63 + "\x3f" + label63 + "\x3e" + label61 +
                                "b" + std::string(1, '\0');
    const std::string dots255 = "\x3f" + std::string(63, '.') + "\x3f" + std::string(63, '.') + "\x3f" +
                                std::string(63, '.') + "\x3d" + std::string(61, '.') + std::string(1, '\0');
    const auto Escaped = [](const std::string& dots) {
        std::string text;
        for (const char c : dots) {
            text += std::string("\\") + c;
        }
        return text;
    };
    const NameCase cases[] = {
        {"plain", www, 12, 15, "www.shop.test"},
        {"root", std::string(1, '\0'), 12, 1, ""},
        {"pointer only", www + "\xc0\x0c", 27, 2, "www.shop.test"},
        {"label then pointer",
         www + "\x03"
               "cdn\xc0\x10",
         27, 6, "cdn.shop.test"},
        {"chain of pointers", www + "\xc0\x0c\xc0\x1b", 29, 2, "www.shop.test"},
        {"255 bytes on the wire", max255, 12, 255,
         max255.substr(1, 63) + "." + label63 + "." + label63 + "." + label61},
        {"256 bytes on the wire", over255, 12, -1, ""},
        {"pointer to itself", "\xc0\x0c", 12, -1, ""},
        {"two pointers in a loop", "\xc0\x0e\xc0\x0c", 12, -1, ""},
        {"label looping back",
         "\x01"
         "a\xc0\x0c",
         12, -1, ""},
        {"pointer past the end",
         "\x01"
         "a\xc0\xff",
         12, -1, ""},
        {"pointer cut short",
         "\x01"
         "a\xc0",
         12, -1, ""},
        {"label past the end",
         "\x05"
         "ab",
         12, -1, ""},
        {"no terminator",
         "\x01"
         "a",
         12, -1, ""},
        {"reserved 0x40 label",
         "\x41"
         "a",
         12, -1, ""},
        {"reserved 0x80 label",
         "\x81"
         "a",
         12, -1, ""},
        {"offset past the end", www, 200, -1, ""},
        // The labels "www.bank" + "com" used to read as "www" + "bank" + "com".
        {"a dot inside a label", std::string("\x08www.bank\x03" "com\x00", 14), 12, 14, "www\\.bank.com"},
        {"a backslash ending a label", std::string("\x02" "a\\\x01" "b\x00", 6), 12, 6, "a\\\\.b"},
        {"a backslash inside a label", std::string("\x03" "a\\b\x00", 5), 12, 5, "a\\b"},
        {"a backslash before a dot", std::string("\x03" "a\\.\x00", 5), 12, 5, "a\\\\\\."},
        {"255 wire bytes of dots", dots255, 12, 255,
         Escaped(std::string(63, '.')) + "." + Escaped(std::string(63, '.')) + "." + Escaped(std::string(63, '.')) +
             "." + Escaped(std::string(61, '.'))},
    };
    for (const NameCase& c : cases) {
        const std::vector<uint8_t> message = DnsMessage(c.body);
        std::string out = "kept:";
        const int occupied =
            VaeUtil::GetDomainName(message.data(), static_cast<uint32_t>(message.size()), c.offset, out);
        EXPECT_EQ(occupied, c.occupied) << c.what;
        EXPECT_EQ(out, "kept:" + c.name) << c.what;
    }
}

TEST(VaeUtilGetDomainName, NeverReadsPastTheGivenLength) {
    // The same name cut at every length: each is refused and nothing beyond the cut is read
    // (the sanitizer sees the exact-size copies).
    const std::vector<uint8_t> full = DnsMessage(std::string("\x03www\x04shop\x04test\x00\xc0\x0c", 17));
    for (size_t cut = 12; cut < full.size(); ++cut) {
        if (cut == 27) {
            continue;  // the first name is complete here
        }
        const std::vector<uint8_t> part(full.begin(), full.begin() + static_cast<long>(cut));
        std::string out;
        EXPECT_EQ(VaeUtil::GetDomainName(part.data(), static_cast<uint32_t>(cut), cut < 27 ? 12 : 27, out),
                  -1)
            << cut;
        EXPECT_TRUE(out.empty());
    }
}

// The DNS name at offset read one byte at a time, as the wire format is written:
// the yardstick the word-at-a-time decoder is held to. Same contract as
// VaeUtil::GetDomainName.
int ReferenceDomainName(const std::vector<uint8_t>& message, uint32_t offset, std::string& out) {
    const size_t length = message.size();
    std::vector<std::string> labels;
    size_t pos = offset;
    int occupied = -1;
    int hops = 0;
    size_t wire = 1;
    while (true) {
        if (pos >= length) {
            return -1;
        }
        const uint8_t byte = message[pos];
        if (byte >= 0xC0) {
            if (pos + 1 >= length) {
                return -1;
            }
            if (occupied < 0) {
                occupied = int(pos + 2 - offset);
            }
            const size_t target = size_t(byte & 0x3F) << 8 | message[pos + 1];
            if (++hops > 127 || target >= length) {
                return -1;
            }
            pos = target;
        } else if (byte >= 0x40) {
            return -1;
        } else if (byte == 0) {
            if (occupied < 0) {
                occupied = int(pos + 1 - offset);
            }
            break;
        } else {
            wire += 1 + byte;
            if (wire > 255 || pos + 1 + byte > length) {
                return -1;
            }
            labels.emplace_back(message.begin() + long(pos + 1), message.begin() + long(pos + 1 + byte));
            pos += 1 + byte;
        }
    }
    std::string text;
    for (const std::string& label : labels) {
        if (&label != &labels.front()) {
            text += '.';
        }
        for (size_t i = 0; i < label.size(); ++i) {
            const char next = i + 1 < label.size() ? label[i + 1] : '.';
            if (label[i] == '.' || (label[i] == '\\' && (next == '.' || next == '\\'))) {
                text += '\\';
            }
            text += label[i];
        }
    }
    out += text;
    return occupied;
}

// Decodes the name at offset with both and reports a difference (or a change to
// out on failure); false after too many, so that a broken decoder prints a few.
class SameAsReference {
public:
    bool operator()(const std::vector<uint8_t>& message, uint32_t offset, const std::string& what) {
        // An exact-size copy: the sanitizer sees any read past the message.
        const std::unique_ptr<uint8_t[]> exact(new uint8_t[message.size() + (message.empty() ? 1 : 0)]);
        std::copy(message.begin(), message.end(), exact.get());
        std::string text = "kept:";
        std::string expected = "kept:";
        const int occupied = VaeUtil::GetDomainName(exact.get(), uint32_t(message.size()), offset, text);
        const int expectedOccupied = ReferenceDomainName(message, offset, expected);
        ++m_compared;
        if (occupied != expectedOccupied || text != expected) {
            ADD_FAILURE() << what << " at " << offset << " of " << message.size() << ": " << occupied << " \""
                          << text << "\", expected " << expectedOccupied << " \"" << expected << "\"";
            return ++m_failures < 10;
        }
        return true;
    }
    size_t Compared() const { return m_compared; }

private:
    size_t m_compared = 0;
    int m_failures = 0;
};

// Every byte that the escapes hinge on, and the neighbours a word-wide byte test
// could mistake for them ('/', ']', the same with the high bit), at every position
// of labels of 1 to 63 bytes: alone, between labels, behind a compression pointer,
// and ending the message, where no byte follows the name.
TEST(VaeUtilGetDomainName, EveryLabelByteReadsAsByteByByte) {
    const std::vector<std::string> pieces = {
        ".", "\\", "\\.",  "\\\\", ".\\", "\\\\\\", "..", std::string(1, '\0'), "\xff", "\x7f",
        "/", "]",  "\xae", "\xdc", "\\a", "\\/",    "-\\"};
    const std::vector<uint32_t> sizes = {1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 15,
                                         16, 17, 23, 24, 25, 31, 32, 33, 62, 63};
    SameAsReference same;
    for (const uint32_t size : sizes) {
        for (uint32_t at = 0; at < size; ++at) {
            for (const std::string& piece : pieces) {
                std::string label(size, 'a');
                label.replace(at, std::min<size_t>(piece.size(), size - at), piece.substr(0, size - at));
                const std::string wire = char(size) + label;
                const std::string what =
                    "label of " + std::to_string(size) + " with piece at " + std::to_string(at);
                for (const std::string& name : {wire + '\0',
                                                wire +
                                                    "\x03"
                                                    "com" +
                                                    '\0',
                                                "\x01x" + wire + '\0', "\x01\\" + wire + "\x01." + '\0'}) {
                    std::vector<uint8_t> alone(12, 0);
                    alone.insert(alone.end(), name.begin(), name.end());
                    // Followed by other bytes, then ending the message.
                    std::vector<uint8_t> followed = alone;
                    followed.insert(followed.end(), {0x00, 0x01, 0x00, 0x01, 0x2e, 0x5c, 0x2e, 0x5c, 0x41});
                    // Reached through a pointer at the end of the message.
                    std::vector<uint8_t> pointed = followed;
                    pointed.insert(pointed.end(), {0xc0, 0x0c});
                    if (!same(alone, 12, what) || !same(followed, 12, what) ||
                        !same(pointed, uint32_t(pointed.size() - 2), what)) {
                        return;
                    }
                }
            }
        }
    }
    EXPECT_GT(same.Compared(), size_t(50000));
}

// The limits of the wire format at every position: a 63-byte label and a reserved
// 64-byte one, names of 250 to 257 wire bytes split into labels every way a step
// allows, a pointer to every offset of the message (before, into and after the
// name, onto itself), and every name cut at every length.
TEST(VaeUtilGetDomainName, LimitsAndPointersReadAsByteByByte) {
    SameAsReference same;
    // Names of wire bytes total: labels of size `step` (the last one shorter), each
    // of 'a' with a dot or a backslash at its `odd`-th byte.
    for (uint32_t total = 250; total <= 257; ++total) {
        for (uint32_t step = 1; step <= 63; step += (step < 8 ? 1 : 5)) {
            std::vector<uint8_t> message(12, 0);
            uint32_t left = total - 1;  // the root label
            uint32_t label = 0;
            while (left > 0) {
                uint32_t size = std::min({step, 63u, left - 1});
                if (left - size - 1 == 1) {
                    size = size < 63 ? size + 1 : size - 1;  // no label is left of a single byte
                }
                message.push_back(uint8_t(size));
                for (uint32_t i = 0; i < size; ++i) {
                    message.push_back(i == label % size ? (label % 2 != 0 ? '.' : '\\') : 'a');
                }
                left -= size + 1;
                ++label;
            }
            message.push_back(0);
            const std::string what =
                std::to_string(total) + " wire bytes in labels of " + std::to_string(step);
            if (!same(message, 12, what)) {
                return;
            }
            // Every cut, and a pointer to every offset placed after the name.
            for (size_t cut = 12; cut < message.size(); ++cut) {
                if (!same(std::vector<uint8_t>(message.begin(), message.begin() + long(cut)), 12,
                          what + " cut")) {
                    return;
                }
            }
            for (uint32_t target = 0; target < message.size() + 2; ++target) {
                std::vector<uint8_t> pointed = message;
                pointed.push_back(uint8_t(0xc0 | target >> 8));
                pointed.push_back(uint8_t(target));
                if (!same(pointed, uint32_t(message.size()), what + " pointer")) {
                    return;
                }
            }
        }
    }
    // A pointer in place of every label of a name, to every offset: loops onto the
    // name itself, into a label's bytes, chains and past the end.
    const std::string body = std::string("\x03www\x02.b\x03\\\\c\x3f", 12) + std::string(63, 'x') + '\0';
    for (uint32_t labelAt : {12u, 16u, 19u, 23u}) {
        std::vector<uint8_t> message(12, 0);
        message.insert(message.end(), body.begin(), body.end());
        message.resize(labelAt + 2);
        for (uint32_t target = 0; target <= message.size(); ++target) {
            message[labelAt] = uint8_t(0xc0 | target >> 8);
            message[labelAt + 1] = uint8_t(target);
            for (uint32_t offset = 12; offset < message.size(); ++offset) {
                if (!same(message, offset, "pointer to " + std::to_string(target))) {
                    return;
                }
            }
        }
    }
    // Label types: 0x3f is a 63-byte label, 0x40 to 0xbf are reserved.
    for (uint32_t type = 0x3e; type <= 0xc1; ++type) {
        std::vector<uint8_t> message(12, 0);
        message.push_back(uint8_t(type));
        message.insert(message.end(), 70, uint8_t('.'));
        message.push_back(0);
        if (!same(message, 12, "label type " + std::to_string(type))) {
            return;
        }
    }
}

// Random messages of label-like bytes, read at every offset.
TEST(VaeUtilGetDomainName, RandomMessagesReadAsByteByByte) {
    std::mt19937 random(84);
    const uint8_t alphabet[] = {'a', 'b', '.', '\\', 0,    1,    2,    3,    5,
                                7,   8,   9,   0xc0, 0xc0, 0x3f, 0x40, 0x80, 0xff};
    SameAsReference same;
    for (int n = 0; n < 4000; ++n) {
        std::vector<uint8_t> message(12 + random() % 80);
        for (size_t i = 12; i < message.size(); ++i) {
            // A pointer's second byte anywhere in the message, the rest from the alphabet.
            message[i] = i > 12 && message[i - 1] == 0xc0 ? uint8_t(random() % (message.size() + 2))
                                                          : alphabet[random() % std::size(alphabet)];
        }
        const std::string what = "random message " + std::to_string(n);
        for (uint32_t offset = 0; offset <= message.size(); ++offset) {
            if (!same(message, offset, what)) {
                return;
            }
        }
    }
}

struct PortCase {
    const char* text;
    bool ok;
    std::vector<uint16_t> ports;
};

TEST(VaeUtilExtractPorts, PortsTable) {
    const PortCase cases[] = {
        {"80", true, {80}},
        {"80,8080", true, {80, 8080}},
        {"109-110,80", true, {109, 110, 80}},
        {" 25 , 110 ", true, {25, 110}},
        {"0", true, {0}},
        {"65534-65535", true, {65534, 65535}},
        {"", true, {}},
        {"80-", false, {}},
        {"70000", false, {}},
        {"65536", false, {}},
        {"a", false, {}},
        {"80,,81", false, {80}},
        {"80,", false, {80}},
        {"80,a,81", false, {80}},
        {"110-109", false, {}},
        {"1-2-3", false, {}},
        {"-5", false, {}},
        {"80x", false, {}},
        {"99999999999999999999", false, {}},
    };
    for (const PortCase& c : cases) {
        std::vector<uint16_t> ports = {7};  // appended to, never cleared
        EXPECT_EQ(VaeUtil::ExtractPorts(c.text, ports), c.ok) << '"' << c.text << '"';
        std::vector<uint16_t> expected = {7};
        expected.insert(expected.end(), c.ports.begin(), c.ports.end());
        EXPECT_EQ(ports, expected) << '"' << c.text << '"';
    }
    std::vector<uint16_t> all;
    EXPECT_TRUE(VaeUtil::ExtractPorts("0-65535", all));
    ASSERT_EQ(all.size(), 65536u);
    EXPECT_EQ(all.back(), 65535);
}

TEST(VaeUtilExtractPorts, RangesAreReplacedNotAppended) {
    std::vector<PortRange> ranges = {{1, 1}};
    EXPECT_TRUE(VaeUtil::ExtractPorts("109-110,80", ranges));
    EXPECT_EQ(ranges, (std::vector<PortRange>{{109, 110}, {80, 80}}));
    EXPECT_FALSE(VaeUtil::ExtractPorts("25,80-", ranges));
    EXPECT_EQ(ranges, (std::vector<PortRange>{{25, 25}}));
}

TEST(VaeUtilText, AddressesBase64AndBits) {
    const uint8_t mac[] = {0x00, 0x1a, 0x2b, 0x3c, 0x4d, 0x5e};
    EXPECT_EQ(VaeUtil::ToMacAddress(mac), "00:1a:2b:3c:4d:5e");
    const uint8_t ip[] = {192, 168, 0, 1};
    EXPECT_EQ(VaeUtil::ToIPv4Address(ip), "192.168.0.1");
    const uint8_t broadcast[] = {255, 255, 255, 255};
    EXPECT_EQ(VaeUtil::ToIPv4Address(broadcast), "255.255.255.255");
    const uint8_t shortOctets[] = {0, 10, 9, 100};
    EXPECT_EQ(VaeUtil::ToIPv4Address(shortOctets), "0.10.9.100");
    char text[VaeUtil::TEXT_BUFFER];
    EXPECT_EQ(std::string(text, VaeUtil::FormatDecimal(0, text)), "0");
    EXPECT_EQ(std::string(text, VaeUtil::FormatDecimal(UINT64_MAX, text)), "18446744073709551615");
    EXPECT_STREQ(text, "18446744073709551615");

    // RFC 4648 test vectors.
    const std::pair<std::string, std::string> b64[] = {
        {"", ""},
        {"f", "Zg=="},
        {"fo", "Zm8="},
        {"foo", "Zm9v"},
        {"foob", "Zm9vYg=="},
        {"fooba", "Zm9vYmE="},
        {"foobar", "Zm9vYmFy"},
        {"\xfb\xff", "+/8="},
    };
    for (const auto& [in, out] : b64) {
        EXPECT_EQ(
            VaeUtil::B64Encode(reinterpret_cast<const uint8_t*>(in.data()), static_cast<uint32_t>(in.size())),
            out);
    }

    EXPECT_EQ(VaeUtil::BinaryToString(0x40, 0x40, 8), ".1.. ....");
    EXPECT_EQ(VaeUtil::BinaryToString(0x45, 0xF0, 8), "0100 ....");
    EXPECT_EQ(VaeUtil::BinaryToString(0x8180, 0x7800, 16), ".000 0... .... ....");
    EXPECT_EQ(VaeUtil::BinaryToString(0x40, 0xE0, 3), "...");
    EXPECT_EQ(VaeUtil::BinaryToString(0x5, 0x7, 3), "101");
    EXPECT_EQ(VaeUtil::BinaryToString(0x5, 0x7, 0), "");

    EXPECT_EQ(VaeUtil::ZeroBitsOnRight(0), 32);
    EXPECT_EQ(VaeUtil::ZeroBitsOnRight(1), 0);
    EXPECT_EQ(VaeUtil::ZeroBitsOnRight(0xFC), 2);
    EXPECT_EQ(VaeUtil::ZeroBitsOnRight(0x80000000), 31);

    EXPECT_EQ(VaeUtil::Ascii2Ebcdic('A'), 0xC1);
    EXPECT_EQ(VaeUtil::Ascii2Ebcdic('a'), 0x81);
    EXPECT_EQ(VaeUtil::Ascii2Ebcdic('0'), 0xF0);
    EXPECT_EQ(VaeUtil::Ascii2Ebcdic(' '), 0x40);
    EXPECT_EQ(VaeUtil::Ascii2Ebcdic('|'), 0x4F);
}

class VaeUtilTime : public ::testing::Test {
protected:
    void SetUp() override {
        const char* tz = std::getenv("TZ");
        m_hadTz = tz != nullptr;
        m_oldTz = tz != nullptr ? tz : "";
        setenv("TZ", "UTC", 1);
        tzset();
    }
    void TearDown() override {
        if (m_hadTz) {
            setenv("TZ", m_oldTz.c_str(), 1);
        } else {
            unsetenv("TZ");
        }
        tzset();
    }

private:
    bool m_hadTz = false;
    std::string m_oldTz;
};

TEST_F(VaeUtilTime, TextsForEveryResolution) {
    const uint64_t ns = 1797070278696616123ULL;
    EXPECT_EQ(VaeUtil::ToAbsTimeString(ns, TIME_RES_SECOND), "2026-12-12 10:11:18");
    EXPECT_EQ(VaeUtil::ToAbsTimeString(ns, TIME_RES_MILLISECOND), "2026-12-12 10:11:18.696");
    EXPECT_EQ(VaeUtil::ToAbsTimeString(ns, TIME_RES_MICROSECOND), "2026-12-12 10:11:18.696616");
    EXPECT_EQ(VaeUtil::ToAbsTimeString(ns, TIME_RES_NANOSECOND), "2026-12-12 10:11:18.696616123");
    EXPECT_EQ(VaeUtil::ToAbsTimeString(0, TIME_RES_MILLISECOND), "1970-01-01 00:00:00.000");
    EXPECT_EQ(VaeUtil::ToAbsTimeString(ns, 0), "2026-12-12 10:11:18");

    EXPECT_EQ(VaeUtil::ToDelSecond(0, 1250000000, TIME_RES_MICROSECOND), "1.250000");
    EXPECT_EQ(VaeUtil::ToDelSecond(1000000000, 500000000, TIME_RES_MICROSECOND), "-0.500000");
    EXPECT_EQ(VaeUtil::ToDelSecond(0, 1999999999, TIME_RES_MILLISECOND), "1.999");  // truncated, not rounded
    EXPECT_EQ(VaeUtil::ToDelSecond(0, 1999999999, TIME_RES_NANOSECOND), "1.999999999");
    EXPECT_EQ(VaeUtil::ToDelSecond(5, 5, TIME_RES_SECOND), "0");
    EXPECT_EQ(VaeUtil::ToDelSecond(UINT64_MAX, 0, TIME_RES_SECOND), "-18446744073");

    const uint64_t day = 86400ULL * 1000000000ULL;
    EXPECT_EQ(VaeUtil::ToDelTimeString(0, 3599000000000ULL, TIME_RES_SECOND), "00:59:59");
    EXPECT_EQ(VaeUtil::ToDelTimeString(0, day + 3661500000000ULL, TIME_RES_MILLISECOND), "1d 01:01:01.500");
    EXPECT_EQ(VaeUtil::ToDelTimeString(10, 20, TIME_RES_NANOSECOND), "00:00:00.000000010");
    EXPECT_EQ(VaeUtil::ToDelTimeString(20, 10, TIME_RES_MICROSECOND), "00:00:00.000000");  // never negative
    EXPECT_EQ(VaeUtil::ToDelTimeString(0, UINT64_MAX, TIME_RES_SECOND), "213503d 23:34:33");
}

// The local text of a second is kept between calls; a zone set anew must still
// show, for the very same second, and so must the old one again.
TEST_F(VaeUtilTime, SameSecondFollowsTheZoneSetAnew) {
    const uint64_t ns = 1797070278696616123ULL;
    struct Case {
        const char* zone;
        const char* text;
    };
    const Case cases[] = {
        {"UTC", "2026-12-12 10:11:18.696"},
        {"JST-9", "2026-12-12 19:11:18.696"},
        {"EST5EDT,M3.2.0,M11.1.0", "2026-12-12 05:11:18.696"},
        {"UTC", "2026-12-12 10:11:18.696"},
    };
    for (const Case& c : cases) {
        setenv("TZ", c.zone, 1);
        tzset();
        EXPECT_EQ(VaeUtil::ToAbsTimeString(ns, TIME_RES_MILLISECOND), c.text) << c.zone;
    }
}

}  // namespace

// Every sequence of up to three labels of one or two bytes drawn from a letter, a
// dot and a backslash reads as a text of its own.
TEST(VaeUtilGetDomainName, DifferentLabelsNeverReadAlike) {
    const std::string bytes = "a.\\";
    std::vector<std::string> labels;
    for (const char a : bytes) {
        labels.push_back(std::string(1, a));
        for (const char b : bytes) {
            labels.push_back(std::string(1, a) + b);
        }
    }
    std::map<std::string, std::string> seen;  // text -> wire form
    std::vector<std::string> names = {""};
    for (int depth = 0; depth < 3; ++depth) {
        std::vector<std::string> longer;
        for (const std::string& name : names) {
            for (const std::string& label : labels) {
                longer.push_back(name + char(label.size()) + label);
            }
        }
        for (const std::string& wire : longer) {
            const std::vector<uint8_t> message = DnsMessage(wire + std::string(1, '\0'));
            std::string text;
            ASSERT_GT(VaeUtil::GetDomainName(message.data(), uint32_t(message.size()), 12, text), 0);
            const auto [at, added] = seen.emplace(text, wire);
            EXPECT_TRUE(added) << "\"" << text << "\" is read from two label sequences";
        }
        names = std::move(longer);
    }
    EXPECT_EQ(seen.size(), size_t(12 + 12 * 12 + 12 * 12 * 12));
}
