/*
 * Drives ProtocolTree through its two jobs: turning frame bytes into field texts, and keeping such
 * texts in a tree of nodes. Constant HeaderFieldInfo records say how a field is named, typed,
 * displayed and masked; AddSubNode takes a record with a FrameBuffer range, or a ready text or
 * format, and returns a node the tests never free. RenderField gives the text without a node and
 * is the yardstick for what a node shows. DeleteChildren takes nodes back for reuse, so pointers
 * to them must not be used afterwards.
 */
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "basekit/ProtoTypeResolver.h"
#include "basekit/ProtocolTree.h"

namespace {

// The first text stands for a set bit, the second for a clear one.
constexpr TrueFalseString kSetNotSet = {"Set", "Not Set"};
constexpr TrueFalseString kResponse = {"Message is a response", "Message is a query"};
// A row with a null text ends the table; its value does not matter, as 0 is also the value of a
// real row.
constexpr ValueString kDscp[] = {{0, "Default"}, {46, "Expedited Forwarding"}, {0, nullptr}};
constexpr ValueString kOpcodes[] = {{0, "Standard query"}, {1, "Inverse query"}, {0, nullptr}};
constexpr ValueString kRcodes[] = {{0, "OK"}, {3, "No such name"}, {0, nullptr}};

// Header fields as the dissectors register them.
const HeaderFieldInfo kEthDst = {"Destination", "eth.dst", FT_ETHER, BASE_NONE, nullptr, 0};
const HeaderFieldInfo kEthType = {"Type", "eth.type", FT_UINT16, BASE_HEX, ProtoTypeResolver::EthTypeNames(),
                                  0};
// A masked value is shifted down to the mask's lowest bit: the tag word 0xA00A & 0xE000 is 0xA000,
// and shifted by 13 it gives 5.
const HeaderFieldInfo kVlanPriority = {"Priority", "vlan.priority", FT_UINT16, BASE_MASKED, nullptr, 0xE000};
const HeaderFieldInfo kVlanId = {"ID", "vlan.id", FT_UINT16, BASE_MASKED, nullptr, 0xFFF};
const HeaderFieldInfo kIpVersion = {"Version", "ip.version", FT_UINT8, BASE_DEC, nullptr, 0xF0};
const HeaderFieldInfo kIpDscp = {"DSCP", "ip.dsfield.dscp", FT_UINT8, BASE_DEC_HEX_BYTE, kDscp, 0xFC};
// For FT_BOOLEAN the display member holds a width in bits, not a number base: 8 here draws eight
// positions, 16 in kDnsResponse draws sixteen.
const HeaderFieldInfo kIpEct = {"ECN-CT", "ip.dsfield.ect", FT_BOOLEAN, 8, &kSetNotSet, 0x2};
const HeaderFieldInfo kIpLength = {"Total Length", "ip.len", FT_UINT16, BASE_DEC, nullptr, 0};
const HeaderFieldInfo kIpId = {"Identification", "ip.id", FT_UINT16, BASE_HEX_DEC, nullptr, 0};
// A width of 3 still draws a whole byte: 0x40 under mask 0x40 comes out as ".1.. ....".
const HeaderFieldInfo kIpDf = {"Don't Fragment", "ip.flags.df", FT_BOOLEAN, 3, &kSetNotSet, 0x40};
const HeaderFieldInfo kIpMf = {"More Fragments", "ip.flags.mf", FT_BOOLEAN, 3, &kSetNotSet, 0x20};
const HeaderFieldInfo kIpProto = {
    "Protocol", "ip.proto", FT_UINT8, BASE_HEX, ProtoTypeResolver::IpProtoNames(), 0};
const HeaderFieldInfo kIpChecksum = {"Header Checksum", "ip.checksum", FT_UINT16, BASE_HEX, nullptr, 0};
const HeaderFieldInfo kIpSrc = {"Source IP Address", "ip.src", FT_IPv4, BASE_NONE, nullptr, 0};
const HeaderFieldInfo kTcpFlags = {"TCP Flags", "tcp.flags", FT_UINT8, BASE_DEC_HEX_BYTE, nullptr, 0};
const HeaderFieldInfo kDnsResponse = {
    "Query/Response", "dns.flags.response", FT_BOOLEAN, 16, &kResponse, 0x8000};
// With the flags word 0x8183 the mask 0x7800 leaves 0, which is the table's first row, "Standard
// query".
const HeaderFieldInfo kDnsOpcode = {"Operation Code", "dns.flags.opcode", FT_UINT16,
                                    BASE_MASKED,      kOpcodes,           0x7800};
const HeaderFieldInfo kDnsRcode = {"Reply Code", "dns.flags.rcode", FT_UINT16, BASE_MASKED, kRcodes, 0xF};
const HeaderFieldInfo kDnsFlags = {"Flags", "dns.flags", FT_UINT16, BASE_DEC_HEX_BYTE, nullptr, 0};
const HeaderFieldInfo kInt8 = {"Signed", "test.int8", FT_INT8, BASE_DEC, nullptr, 0};
const HeaderFieldInfo kOctal = {"Mode", "test.mode", FT_UINT16, BASE_OCT, nullptr, 0};
const HeaderFieldInfo kUint24 = {"Length", "test.len24", FT_UINT24, BASE_DEC_HEX, nullptr, 0};
const HeaderFieldInfo kText = {"Name", "test.name", FT_STRING, BASE_NONE, nullptr, 0};
const HeaderFieldInfo kBytes = {"Data", "test.data", FT_BYTES, BASE_NONE, nullptr, 0};

// Ethernet + 802.1Q tag + IPv4 header, then a DNS flags word and a few test bytes.
const std::vector<uint8_t> kFrame = {
    0x00, 0x1a, 0x2b, 0x3c, 0x4d, 0x5e, 0x52, 0x54, 0x00, 0x6b, 0x12, 0x20, 0x81, 0x00,  // eth, type 0x8100
    0xa0, 0x0a, 0x08, 0x00,                                                              // TCI 0xA00A, IP
    0x45, 0xb8, 0x00, 0x73, 0x1c, 0x46, 0x40, 0x00, 0x40, 0x11, 0xb8, 0x61,              // IPv4 (18..)
    0xc0, 0xa8, 0x00, 0x01, 0xc0, 0xa8, 0x00, 0xc7,                                      //
    0x81, 0x83,                                                                          // DNS flags (38)
    0xff, 0x01, 0xed, 0x01, 0x02, 0x03,                                                  // 40..45
    'a',  'b',  'c',  0x00, 'd',  'e',                                                   // 46..51
    0x12, 0x34,                                                                          // 52..53
};

// One field laid over a range of kFrame, with the whole text it must give.
struct RenderCase {
    const HeaderFieldInfo* field;
    uint32_t offset;
    uint32_t length;
    std::string text;
};

// Each row goes through both ways to a text, RenderField alone and a node made by AddSubNode, and
// the node must also hand back the record's name, abbreviation and type and the range it was
// given.
TEST(ProtocolTreeRender, HandMadeHeader) {
    // Worked rows: byte 19 is 0xb8, and 0xb8 & 0xFC shifted by 2 is 46, hence "Expedited
    // Forwarding (46)". Bytes 43 to 45 are 01 02 03, which make 66051; its hex form has no leading
    // zero, 0x10203. Byte 40, 0xff, is -1 as a signed field and 255 as an unsigned one. An
    // EtherType without a row, 0x1234, keeps its number behind "Unknown".
    const RenderCase cases[] = {
        {&kEthDst, 0, 6, "00:1a:2b:3c:4d:5e"},
        {&kEthType, 12, 2, "802.1Q Virtual LAN (0x8100)"},
        {&kEthType, 16, 2, "IP (0x0800)"},
        {&kEthType, 52, 2, "Unknown (0x1234)"},
        {&kVlanPriority, 14, 2, "101. .... .... .... = 5"},
        {&kVlanId, 14, 2, ".... 0000 0000 1010 = 10"},
        {&kIpVersion, 18, 1, "0100 .... = 4"},
        {&kIpDscp, 19, 1, "1011 10.. = Expedited Forwarding (46)"},
        {&kIpEct, 19, 1, ".... ..0. = Not Set"},
        {&kIpLength, 20, 2, "115"},
        {&kIpId, 22, 2, "0x1c46 (7238)"},
        {&kIpDf, 24, 1, ".1.. .... = Set"},
        {&kIpMf, 24, 1, "..0. .... = Not Set"},
        {&kIpProto, 27, 1, "UDP (0x11)"},
        {&kIpChecksum, 28, 2, "0xb861"},
        {&kIpSrc, 30, 4, "192.168.0.1"},
        {&kTcpFlags, 40, 1, "255 (0xff)"},
        {&kDnsFlags, 38, 2, "33155 (0x8183)"},
        {&kDnsResponse, 38, 2, "1... .... .... .... = Message is a response"},
        {&kDnsOpcode, 38, 2, ".000 0... .... .... = Standard query (0)"},
        {&kDnsRcode, 38, 2, ".... .... .... 0011 = No such name (3)"},
        {&kInt8, 40, 1, "-1"},
        {&kOctal, 42, 2, "0166401"},
        {&kUint24, 43, 3, "66051 (0x10203)"},
        {&kText, 46, 6, std::string("abc\0de", 6)},  // NULs kept: a string field shows its bytes whole
        {&kText, 49, 0, ""},
        {&kBytes, 40, 5, "(5 bytes)"},
    };
    const FrameBuffer frame(kFrame.data(), 0, static_cast<uint32_t>(kFrame.size()), 0);
    ProtocolTree root;
    for (const RenderCase& c : cases) {
        EXPECT_EQ(ProtocolTree::RenderField(c.field, frame, c.offset, c.length), c.text) << c.field->abbrev;
        ProtocolTree* node = root.AddSubNode(c.field, frame, c.offset, c.length);
        EXPECT_EQ(node->GetValue(), c.text);
        EXPECT_EQ(node->GetName(), c.field->name);
        EXPECT_EQ(node->GetAbbrev(), c.field->abbrev);
        EXPECT_EQ(node->GetType(), c.field->type);
        EXPECT_EQ(node->offset, c.offset);
        EXPECT_EQ(node->length, c.length);
        // A node made from a field record has no id until someone sets one, and -1 marks that.
        EXPECT_EQ(node->id, -1);
        EXPECT_EQ(node->GetParent(), &root);
    }
    // Records used more than once, such as kEthType, get a new node every time; equal fields are
    // not merged.
    EXPECT_EQ(root.GetChildCount(), std::size(cases));
}

TEST(ProtocolTreeRender, FieldOutsideTheCaptureThrowsAndAddsNothing) {
    const uint8_t bytes[13] = {};
    // Both frames hold 13 bytes, so a two-byte type at offset 12 lacks its second byte. Here 60
    // bytes were on the wire, which makes the failure a sliced one; the next frame was captured
    // whole.
    const FrameBuffer sliced(bytes, 0, 13, 60);
    const FrameBuffer shortFrame(bytes, 0, 13, 13);
    ProtocolTree root;
    EXPECT_THROW(root.AddSubNode(&kEthType, sliced, 12, 2), SlicedException);
    EXPECT_THROW(root.AddSubNode(&kEthType, shortFrame, 12, 2), VaeException);
    // The node's whole range is checked, not just the bytes its type reads.
    EXPECT_THROW(root.AddSubNode(&kBytes, shortFrame, 0, 14), VaeException);
    // In 32 bits 0xFFFFFFFE + 4 wraps to 2, which would look like a range inside the frame.
    EXPECT_THROW(root.AddSubNode(&kIpSrc, shortFrame, 0xFFFFFFFE, 4), VaeException);
    // A failed add leaves the tree as it was, so a caller that catches the exception can go on
    // using the parent.
    EXPECT_EQ(root.GetChildCount(), 0u);
    EXPECT_EQ(root.GetFirstChild(), nullptr);
}

// Goes through the forms of AddSubNode that take no frame, then the sibling links, then deletion
// at an inner node and at the root.
TEST(ProtocolTree, BuildWalkAndDelete) {
    ProtocolTree root;
    ProtocolTree* ip = root.AddSubNode("Internet Protocol", "IP", FT_PROTOCOL, 14, 20, 6, "Source=%s");
    EXPECT_EQ(ip->GetValue(), "Source=%s");  // a value given whole is not a format
    // This form takes name and type from the record but its text from the format: "%%" gives a
    // percent sign and "%s" the ".1.", so the value is "%.1.".
    ProtocolTree* flags = ip->AddSubNode(&kIpDf, 20, 1, "%%%s", ".1.");
    flags->id = 8;
    // Without a range or a type the node gets offset 0, length 0 and FT_NONE.
    ProtocolTree* note = ip->AddSubNode("Note", "ip.note", "%d bytes", 12);
    // Null is accepted for the name and the abbreviation and reads back as empty text.
    ProtocolTree* empty = ip->AddSubNode(nullptr, nullptr, FT_TEXT, 0, 0, -1);

    EXPECT_EQ(flags->GetValue(), "%.1.");
    EXPECT_EQ(flags->GetName(), "Don't Fragment");
    EXPECT_EQ(flags->offset, 20u);
    EXPECT_EQ(note->GetValue(), "12 bytes");
    EXPECT_EQ(note->GetType(), FT_NONE);
    EXPECT_EQ(note->offset, 0u);
    EXPECT_EQ(note->length, 0u);
    EXPECT_EQ(empty->GetName(), "");
    EXPECT_EQ(empty->GetValue(), "");

    std::vector<ProtocolTree*> children;
    for (ProtocolTree* child = ip->GetFirstChild(); child != nullptr; child = child->GetNextChild()) {
        children.push_back(child);
    }
    // Children come back in the order they were added, and the last one's next link is null, which
    // ends the walk above.
    EXPECT_EQ(children, (std::vector<ProtocolTree*>{flags, note, empty}));
    EXPECT_EQ(root.GetFirstChild(), ip);
    EXPECT_EQ(ip->GetNextChild(), nullptr);

    // Deleting below an inner node keeps it and its siblings.
    ProtocolTree* tcp = root.AddSubNode("TCP", "tcp", FT_PROTOCOL, 34, 20, 11, "");
    // A grandchild makes the deletion below go down more than one level.
    flags->AddSubNode("deep", "d", "x");
    // From here on flags, note and empty are dangling in effect: their nodes are taken back and
    // may be handed out again.
    ip->DeleteChildren();
    EXPECT_EQ(ip->GetFirstChild(), nullptr);
    EXPECT_EQ(ip->GetChildCount(), 0u);
    EXPECT_EQ(ip->GetNextChild(), tcp);
    // An emptied node takes children again, and the new one must be its first, so no link to the
    // old children may remain.
    ProtocolTree* again = ip->AddSubNode("again", "a", "%u", 1u);
    EXPECT_EQ(ip->GetFirstChild(), again);

    // A root reused for many packets.
    for (int packet = 0; packet < 3; ++packet) {
        // The first pass also clears the ip and tcp nodes from above; later passes clear 2000
        // children with a leaf under each.
        root.DeleteChildren();
        EXPECT_EQ(root.GetFirstChild(), nullptr);
        for (int i = 0; i < 2000; ++i) {
            ProtocolTree* node = root.AddSubNode("n", "n", "%d", i);
            node->AddSubNode("leaf", "l", "%d", i);
        }
        // Only direct children count: the 2000 leaves one level down are left out.
        EXPECT_EQ(root.GetChildCount(), 2000u);
    }
}

// Nodes taken back by DeleteChildren come back as new: nothing of the tree
// before shows in the next one (values, names, ids, children), and a name given
// to SetName is the node's own copy.
TEST(ProtocolTree, ReusedNodesCarryNothingOver) {
    // The first tree fills values, ids, types, names and three levels of depth, so that a leftover
    // in any of them would show in the bare second tree.
    ProtocolTree root;
    ProtocolTree* ip = root.AddSubNode("IP", "ip", FT_PROTOCOL, 14, 20, 7, "Source=10.0.0.1");
    ip->AddSubNode("TTL", "ip.ttl", "%u", 64u)->AddSubNode("deep", "d", "x");
    // A writable array, so the test can change it after SetName and see whether the node still
    // reads "Host".
    char name[] = "Host";
    ip->AddSubNode(nullptr, "header", FT_STRING, 0, 4, -1, "a")->SetName(name);
    ip->GetFirstChild()->DeleteChildren();  // a node taken back before the root's reset
    name[0] = 'X';
    EXPECT_EQ(ip->GetFirstChild()->GetNextChild()->GetName(), "Host");

    // The node "deep" has already been taken back, so this reset must not take it a second time,
    // or two later adds could be given the same node.
    root.DeleteChildren();
    ProtocolTree* a = root.AddSubNode("A", "a", FT_NONE, 1, 2, -1);
    ProtocolTree* b = a->AddSubNode(nullptr, nullptr, FT_NONE, 0, 0, -1);
    ProtocolTree* c = root.AddSubNode("C", "c", FT_NONE, 0, 0, -1);
    for (const ProtocolTree* node : {a, b, c}) {
        EXPECT_EQ(node->GetValue(), "");
        EXPECT_EQ(node->id, -1);
        EXPECT_EQ(node->GetType(), FT_NONE);
    }
    EXPECT_EQ(a->GetName(), "A");
    EXPECT_EQ(b->GetName(), "");
    EXPECT_EQ(b->GetAbbrev(), "");
    EXPECT_EQ(b->GetFirstChild(), nullptr);
    EXPECT_EQ(b->GetNextChild(), nullptr);
    EXPECT_EQ(c->GetFirstChild(), nullptr);
    // b was added between the two but under a, so it must not appear in the root's chain.
    EXPECT_EQ(a->GetNextChild(), c);
    EXPECT_EQ(c->GetNextChild(), nullptr);
    EXPECT_EQ(root.GetChildCount(), 2u);
}

// SetValue and AppendValue take text as it stands; SetValueV and AppendValueV take a printf format
// with arguments. Setting replaces the value, appending keeps it.
TEST(ProtocolTree, ValueForms) {
    ProtocolTree root;
    ProtocolTree* node = root.AddSubNode("n", "n", "start");
    // The view covers three of the six characters, so its length must be used and not the NUL that
    // ends the literal.
    node->SetValue(std::string_view("abcdef", 3));
    EXPECT_EQ(node->GetValue(), "abc");
    node->SetValue("whole");
    EXPECT_EQ(node->GetValue(), "whole");
    node->AppendValue(" [Correct]");
    node->AppendValue(std::string_view("xyz", 2));
    EXPECT_EQ(node->GetValue(), "whole [Correct]xy");
    const char withNul[] = {'a', 0, 'b'};
    node->SetValue(std::string_view(withNul, 3));  // a NUL is part of the value, not its end
    EXPECT_EQ(node->GetValue(), std::string(withNul, 3));
    node->AppendValue(std::string_view(withNul, 3));
    // The explicit count of 6 is needed: built from the literal alone, the string would stop at
    // the first NUL and hold just "a".
    EXPECT_EQ(node->GetValue(), std::string("a\0ba\0b", 6));
    // The temporary string is gone after this statement, so the node needs its own copy of the
    // text.
    node->SetValue(std::string("str"));
    EXPECT_EQ(node->GetValue(), "str");
    node->SetValueV("%u (%u bytes)", 5u, 20u);
    EXPECT_EQ(node->GetValue(), "5 (20 bytes)");
    node->AppendValueV(" [Incorrect, should be 0x%04X]", 0xb861u);
    EXPECT_EQ(node->GetValue(), "5 (20 bytes) [Incorrect, should be 0xB861]");
    // Node values have no cap like the 1023 characters of PacketInfo's info line: all 5001 must
    // come back.
    const std::string longText(5000, 'x');
    node->SetValueV("%s!", longText.c_str());
    EXPECT_EQ(node->GetValue(), longText + "!");
    // A default view has a null data pointer and length 0; it clears the value.
    node->SetValue(std::string_view());
    EXPECT_EQ(node->GetValue(), "");

    EXPECT_STREQ(ProtocolTree::ValueToString(kRcodes, 3, "Unknown"), "No such name");
    EXPECT_STREQ(ProtocolTree::ValueToString(kRcodes, 0, "Unknown"), "OK");  // value 0 is a row, not the end
    EXPECT_STREQ(ProtocolTree::ValueToString(kRcodes, 7, "Unknown"), "Unknown");
    // A missing table is treated like a missing row and gives the fallback, which is itself null
    // here.
    EXPECT_EQ(ProtocolTree::ValueToString(nullptr, 0, nullptr), nullptr);
}

// Plain integers and flags take a shorter path into a node than the general
// rendering: the node shows the general text for every type, display and
// width, whatever the bytes.
TEST(ProtocolTreeRender, NodesShowTheGeneralTextOfEveryPlainField) {
    // Texts far longer than "Set" and "Not Set", so that the two paths are compared on length too.
    constexpr TrueFalseString kLong = {"A flag text of some length, set",
                                       "A flag text of some length, clear"};
    // The list is complete before any node is made: push_back may move the elements, and a field
    // address taken earlier would then dangle.
    std::vector<HeaderFieldInfo> fields;
    for (const int type : {FT_UINT8, FT_UINT16, FT_UINT24, FT_UINT32, FT_UINT64, FT_INT8, FT_INT32}) {
        for (const int display : {BASE_NONE, BASE_DEC_HEX_BYTE, BASE_DEC, BASE_HEX, BASE_OCT, BASE_DEC_HEX,
                                  BASE_HEX_DEC, BASE_MASKED}) {
            // Seven types by eight displays give 56 number fields.
            fields.push_back({"Number", "n", type, display, nullptr, 0});
        }
    }
    for (const int width : {1, 3, 8, 12, 16, 24, 32}) {
        // Some masks lie outside the width, such as 0x8000 with width 8, and 0 selects no bit;
        // both paths have to treat these alike. With three text choices this gives 7 * 6 * 3 = 126
        // flag fields.
        for (const uint32_t mask : {0x1u, 0x40u, 0x8000u, 0x800000u, 0x80000000u, 0u}) {
            fields.push_back({"Flag", "f", FT_BOOLEAN, width, &kSetNotSet, mask});
            // A flag without a text pair is allowed, so the texts must not be read unchecked.
            fields.push_back({"Flag", "f", FT_BOOLEAN, width, nullptr, mask});
            fields.push_back({"Flag", "f", FT_BOOLEAN, width, &kLong, mask});
        }
    }
    fields.push_back(kIpDscp);
    fields.push_back(kIpVersion);
    fields.push_back(kEthType);
    // The patterns cover zero, every bit set, a leading 0x80 that makes signed fields negative,
    // mixed digits, and bytes that are mostly zero.
    const std::vector<std::vector<uint8_t>> patterns = {std::vector<uint8_t>(8, 0x00),
                                                        std::vector<uint8_t>(8, 0xFF),
                                                        {0x80, 0, 0, 0, 0, 0, 0, 1},
                                                        {0x12, 0x34, 0x56, 0x78, 0x9A, 0xBC, 0xDE, 0xF0},
                                                        {0, 0, 0, 0x40, 0, 0, 0x80, 0x01}};
    // Declared after fields, the tree is destroyed before the records its nodes were made from.
    ProtocolTree root;
    for (const auto& bytes : patterns) {
        // Eight bytes are enough for the widest type here, FT_UINT64, read from offset 0.
        const FrameBuffer frame(bytes.data(), 0, 8, 8);
        for (const HeaderFieldInfo& field : fields) {
            const uint32_t size = field.type == FT_UINT64 ? 8 : 1;
            // The expected text is computed, not written out, so this shows only that the two
            // paths agree; HandMadeHeader pins the texts themselves.
            const std::string general = ProtocolTree::RenderField(&field, frame, 0, size);
            EXPECT_EQ(root.AddSubNode(&field, frame, 0, size)->GetValue(), general)
                << "type " << field.type << " display " << field.display << " mask " << field.bitmask;
        }
        // The next pattern then runs on nodes taken back from this one, so text left over from a
        // longer value would show up as a difference.
        root.DeleteChildren();
    }
}

}  // namespace
