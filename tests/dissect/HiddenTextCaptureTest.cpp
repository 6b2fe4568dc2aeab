// A capture written here, whose HTTP, DNS, SMTP and SSDP texts hold a NUL byte or
// an invisible character in the middle, read back and decoded: the decode tree and
// the list line show each one written out and keep the text after it. The tree used
// to end a text at its first NUL ("Injected: header" for
// "Injected: header<NUL>nul HTTP/1.1"), and the invisible characters were shown as
// they are, so "exa<U+200B>mple.test" read as "example.test"; the text
// "exa\u200bmple.test" read as that name escaped.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "TraceFileTestSupport.h"
#include "basekit/PacketInfo.h"
#include "basekit/text/DisplayText.h"
#include "basekit/text/Utf8Codec.h"
#include "dissect/LibPcapTraceFile.h"
#include "tests/dissect/DissectTestSupport.h"

using namespace dissecttest;

namespace {

// One character that must never show as itself: its bytes on the wire, its escape.
struct Hidden {
    const char* what;
    std::string bytes;
    std::string shown;
};

const std::vector<Hidden>& HiddenPieces() {
    static const std::vector<Hidden> pieces = {
        {"NUL", std::string(1, '\0'), "\\x00"},
        {"zero-width space", "\xE2\x80\x8B", "\\u200b"},
        {"zero-width joiner", "\xE2\x80\x8D", "\\u200d"},
        {"word joiner", "\xE2\x81\xA0", "\\u2060"},
        {"invisible plus", "\xE2\x81\xA4", "\\u2064"},
        {"byte-order mark", "\xEF\xBB\xBF", "\\ufeff"},
        {"soft hyphen", "\xC2\xAD", "\\u00ad"},
        {"Mongolian vowel separator", "\xE1\xA0\x8E", "\\u180e"},
        {"combining grapheme joiner", "\xCD\x8F", "\\u034f"},
        {"variation selector 16", "\xEF\xB8\x8F", "\\ufe0f"},
        {"tag letter A", "\xF3\xA0\x81\x81", "\\U000e0041"},
        {"language tag", "\xF3\xA0\x80\x81", "\\U000e0001"},
        // Texts that spell an escape: their backslash is written twice.
        {"the text of an escaped zero-width space", "\\u200b", "\\\\u200b"},
        {"the text of an escaped NUL", "\\x00", "\\\\x00"},
    };
    return pieces;
}

Bytes Text(const std::string& text) {
    return Bytes(text.begin(), text.end());
}

// A DNS query for the name of these labels (raw bytes).
Bytes DnsQuery(const std::vector<std::string>& labels) {
    std::string name;
    for (const std::string& label : labels) {
        name += char(label.size());
        name += label;
    }
    name += '\0';
    return Text(std::string("\x12\x34\x01\x00\x00\x01\x00\x00\x00\x00\x00\x00", 12) + name +
                std::string("\x00\x01\x00\x01", 4));
}

// What one packet of the capture must show: the list line holds info, and among
// the decode tree's texts (each as the decode view writes it: name, then value)
// are all of tree.
struct Expected {
    std::string protocol;
    std::string info;
    std::vector<std::string> tree;
};

void CollectShown(const ProtocolTree& node, std::vector<std::string>& out) {
    for (const ProtocolTree* child = node.GetFirstChild(); child != nullptr; child = child->GetNextChild()) {
        out.push_back(WideToUtf8(Utf8ToDisplay(child->GetName())) + ": " + WideToUtf8(Utf8ToDisplay(child->GetValue())));
        CollectShown(*child, out);
    }
}

std::string Joined(const std::vector<std::string>& texts) {
    std::string all;
    for (const std::string& text : texts) {
        all += text + "\n";
    }
    return all;
}

TEST(HiddenTextCapture, TreeAndListShowEachHiddenCharacterAndKeepTheTextAfterIt) {
    MemoryTraceFile memory;
    std::vector<Expected> expected;
    for (const Hidden& h : HiddenPieces()) {
        const std::string& p = h.bytes;
        const std::string& e = h.shown;
        memory.Add(IpFrame(6, TcpSegment(41000, 80, 0x18, 1000, 1,
                                         Text("GET /a" + p + "b HTTP/1.1\r\nInjected: header" + p +
                                              "nul HTTP/1.1\r\nHost: exa" + p + "mple.test\r\n\r\n"))));
        expected.push_back({"HTTP",
                            "GET /a" + e + "b HTTP/1.1",
                            {"Request: GET /a" + e + "b HTTP/1.1", "Injected: header" + e + "nul HTTP/1.1",
                             "Host: exa" + e + "mple.test"}});
        memory.Add(IpFrame(17, UdpDatagram(40001, 53, DnsQuery({"www" + p + "nul", "test"}))));
        expected.push_back({"DNS",
                            "Query, Name=www" + e + "nul.test",
                            {"Name: www" + e + "nul.test", "Question: name=www" + e + "nul.test, type=1, class=1"}});
        memory.Add(IpFrame(6, TcpSegment(41001, 25, 0x18, 2000, 1,
                                         Text("MAIL FROM:<a" + p + "b@x.test>\r\nSubject: hi" + p + "there\r\n"))));
        expected.push_back({"SMTP",
                            "C: MAIL FROM:<a" + e + "b@x.test>",
                            {"Command: MAIL FROM:<a" + e + "b@x.test>", "Subject: hi" + e + "there"}});
        memory.Add(IpFrame(17, UdpDatagram(1900, 1900,
                                           Text("NOTIFY *" + p + "x HTTP/1.1\r\nLOCATION: http://exa" + p +
                                                "mple.test/\r\nNT: up" + p + "np:rootdevice\r\n\r\n"))));
        expected.push_back({"SSDP",
                            "NOTIFY *" + e + "x HTTP/1.1",
                            {"Notification: NOTIFY *" + e + "x HTTP/1.1", "LOCATION: http://exa" + e + "mple.test/",
                             "NT: up" + e + "np:rootdevice"}});
    }
    // Through the program's own writer and reader, as a saved capture is opened.
    tracetest::ScratchDir dir;
    const std::string path = dir / "hidden-texts.pcap";
    ASSERT_TRUE(LibPcapTraceFile::SaveAs(path.c_str(), &memory, nullptr));
    const std::unique_ptr<DiskTraceFile> file = tracetest::OpenIndexed(path);
    ASSERT_NE(file, nullptr);
    ASSERT_EQ(file->GetPacketCount(), expected.size());

    DissectEngine engine(file.get());
    for (uint32_t i = 0; i < expected.size(); ++i) {
        const Expected& want = expected[i];
        SCOPED_TRACE(std::string(HiddenPieces()[i / 4].what) + " in " + want.protocol);
        ProtocolTree root;
        ASSERT_EQ(engine.GetDetail(i, &root), RESULT_OK);
        std::vector<std::string> cells;
        ASSERT_EQ(engine.GetSummary(i, {COLUMN_PROTOCOL, COLUMN_INFO}, cells), RESULT_OK);
        ASSERT_EQ(cells.size(), 2u);
        EXPECT_EQ(cells[0], want.protocol);
        // The summary cell's pieces (its marked names and the rest), each by the name display.
        std::wstring info;
        PacketInfo::ForEachSummaryPart(cells[1], [&info](std::string_view part, bool) { info += Utf8ToDisplay(part); });
        EXPECT_EQ(WideToUtf8(info), want.info);
        std::vector<std::string> shown;
        CollectShown(root, shown);
        for (const std::string& text : want.tree) {
            EXPECT_NE(std::find(shown.begin(), shown.end(), text), shown.end())
                << "the tree lacks \"" << text << "\"; it shows:\n"
                << Joined(shown);
        }
    }
}

}  // namespace
