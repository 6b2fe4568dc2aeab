#include "dissect/DissectorQq.h"

#include <algorithm>

namespace {

// First match wins: some numbers of the protocol's versions share a name.
constexpr ValueString kCommands[] = {
    {1, "Log out"},
    {2, "Keep alive"},
    {4, "Update information"},
    {5, "Search user"},
    {6, "Get user informationBroadcast"},
    {9, "Add friend without authentication"},
    {10, "Delete user"},
    {11, "Add friend with authentication"},
    {13, "Change status"},
    {18, "ACK system message"},
    {22, "Send message"},
    {23, "Receive message"},
    {24, "Retrieve information"},
    {28, "Delete me"},
    {29, "Request KEY"},
    {33, "Cell phone"},
    {34, "Log in"},
    {38, "Get friend list"},
    {39, "Get friend online"},
    {41, "Cell phone"},
    {48, "Operation on group"},
    {49, "Log in test"},
    {60, "Group name operation"},
    {61, "Upload group friend"},
    {62, "Memo operation"},
    {88, "Download group friend"},
    {92, "Get level"},
    {98, "Get login token"},
    {101, "Request extra information"},
    {103, "Signature operation"},
    {128, "Receive system message"},
    {129, "Friend change status"},
    {145, "Select login server"},
    {174, "Request verification of information"},
    {167, "Add friend without authentication"},
    {168, "Add friend with authentication"},
    {181, "Status of friends in group changed"},
    {186, "Get login token"},
    {209, "Request KEY"},
    {221, "Password verify"},
    {0, nullptr},
};

enum { QQ_HFLAG, QQ_VERSION, QQ_COMMAND, QQ_SEQUENCE, QQ_NUMBER, QQ_DATA, QQ_TFLAG };
constexpr HeaderFieldInfo kQqFields[] = {
    {"Header Flag", "qq.hflag", FT_UINT8, BASE_HEX, nullptr, 0},
    {"Version", "qq.version", FT_UINT16, BASE_HEX, nullptr, 0},
    {"Command", "qq.command", FT_UINT16, BASE_HEX, kCommands, 0},
    {"Sequence", "qq.sequence", FT_UINT16, BASE_DEC, nullptr, 0},
    {"QQ Number", "qq.number", FT_UINT32, BASE_DEC, nullptr, 0},
    {"Data", "qq.data", FT_BYTES, BASE_NONE, nullptr, 0},
    {"Tail Flag", "qq.tflag", FT_UINT8, BASE_HEX, nullptr, 0},
};

constexpr Dissector::TableEntry kQqRegistrations[] = {
    {"udp.port", 8000, "QQ"},
};

constexpr uint32_t kServerPort = 8000;
constexpr uint8_t kQqFamily = 2;
// Header lengths: the client's carries the 4-byte QQ number.
constexpr uint32_t kServerHeader = 7;
constexpr uint32_t kClientHeader = 11;

}  // namespace

DissectorQQ::DissectorQQ(DissectorRegistry& registry) : Dissector(registry, "Tencent IM software", "QQ") {
    RegisterIn(kQqRegistrations);
}

void DissectorQQ::Dissect(DissectFrame& frame, PacketInfo& info, ProtocolTree* tree) {
    const uint32_t o = frame.offset;
    // The datagram's payload, never the Ethernet fill behind it: reads past it
    // fail like reads past the frame (as a capture cut when the frame was cut).
    const uint32_t size = std::min(frame.Remaining(), info.payloadLength);
    if (size == 0) {
        // An empty datagram: nothing of the protocol to show.
        return;
    }
    const bool cut = size < info.payloadLength;
    const FrameBuffer message(frame.data, frame.status, o + size, cut ? frame.wireLength : o + size);

    info.protocol = "QQ";
    const bool fromServer = info.srcPort == kServerPort;
    const char* direction = fromServer ? "S->C" : "C->S";
    const uint8_t flag = message.GetUint8(o);
    ProtocolTree* node = tree ? AddProtocolNode(tree, o, size) : nullptr;

    if (flag != kQqFamily) {
        info.SetInfo("%s: Unknown protocol family", direction);
        if (node) {
            node->SetValue("Unknown protocol family");
            node->AddSubNode(&kQqFields[QQ_HFLAG], message, o, 1);
            node->AddSubNode(&kQqFields[QQ_DATA], message, o + 1, size - 1);
        }
        frame.offset = o + size;
        return;
    }

    const uint16_t version = message.GetUint16(o + 1);
    const uint16_t command = message.GetUint16(o + 3);
    const uint16_t sequence = message.GetUint16(o + 5);
    const char* name = ProtocolTree::ValueToString(kCommands, command, "Unknown Command");
    const uint32_t header = fromServer ? kServerHeader : kClientHeader;
    // Only the client sends its QQ number.
    const uint32_t number = fromServer ? 0 : message.GetUint32(o + 7);
    if (fromServer) {
        info.SetInfo("%s: %s", direction, name);
    } else {
        info.SetInfo("%s: %s (%u)", direction, name, number);
    }

    if (node) {
        if (fromServer) {
            node->SetValueV("V=0x%04X, Cmd=%s, SN=%u", version, name, sequence);
        } else {
            node->SetValueV("V=0x%04X, Cmd=%s, SN=%u, QQ=%u", version, name, sequence, number);
        }
        node->AddSubNode(&kQqFields[QQ_HFLAG], message, o, 1);
        node->AddSubNode(&kQqFields[QQ_VERSION], message, o + 1, 2);
        node->AddSubNode(&kQqFields[QQ_COMMAND], message, o + 3, 2);
        node->AddSubNode(&kQqFields[QQ_SEQUENCE], message, o + 5, 2);
        if (!fromServer) {
            node->AddSubNode(&kQqFields[QQ_NUMBER], message, o + 7, 4);
        }
        // The data lies between the header and the tail flag; a message with no
        // room for both has none (never a negative length).
        const uint32_t data = size > header ? size - header - 1 : 0;
        node->AddSubNode(&kQqFields[QQ_DATA], message, o + header, data);
        node->AddSubNode(&kQqFields[QQ_TFLAG], message, o + size - 1, 1);
    }
    frame.offset = o + size;
}
