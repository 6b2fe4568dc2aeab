#pragma once

#include <cstdint>
#include <cstddef>
#include <string>
#include <string_view>

#include "basekit/PacketInfo.h"
#include "basekit/ProtocolTree.h"
#include "dissect/DissectExport.h"
#include "dissect/DissectFrame.h"

class DissectorRegistry;
class HandOffTable;

// One protocol's decoder. Created once per process by the registry, which owns
// it; holds no per-packet state, so one instance serves every engine and thread.
class DISSECT_API Dissector {
public:
    // Draws the protocol id from the registry's counter.
    Dissector(DissectorRegistry& registry, const char* name, const char* abbreviation);
    virtual ~Dissector();
    Dissector(const Dissector&) = delete;
    Dissector& operator=(const Dissector&) = delete;

    // Decodes the bytes from frame.offset: fills info, adds nodes when tree is not
    // null, advances frame.offset past what it decoded and may call the next
    // dissector. Reads throw (through the frame) when bytes are missing.
    virtual void Dissect(DissectFrame& frame, PacketInfo& info, ProtocolTree* tree) = 0;
    // Called once after every dissector exists: looks up what this one calls.
    virtual void Link() {}

    // The node every dissector opens for its protocol: its names, FT_PROTOCOL,
    // its protocol id, valued text (whole).
    ProtocolTree* AddProtocolNode(ProtocolTree* tree, uint32_t offset, uint32_t length,
                                  std::string_view text = {}) const;
    ProtocolTree* AddProtocolNode(ProtocolTree* tree, uint32_t offset, uint32_t length,
                                  std::nullptr_t) const = delete;

    std::string GetAbbrev() const { return m_abbreviation; }
    const std::string& GetName() const { return m_name; }
    int GetProtocolId() const { return m_protocolId; }

    // One key this dissector answers to in a parent's hand-off table; the name
    // goes to the supported-protocol list (null: the abbreviation).
    struct TableEntry {
        const char* table;
        uint32_t key;
        const char* protocolName;
    };

protected:
    template <size_t N>
    void RegisterIn(const TableEntry (&entries)[N]) {
        RegisterEntries(entries, N);
    }

    // Calls the table's dissector for key; false (nothing called) when it has none.
    static bool HandOff(const HandOffTable* table, uint32_t key, DissectFrame& frame, PacketInfo& info,
                        ProtocolTree* tree);
    // A protocol node over (offset, size) valued nodeFormat (one %u: size) with
    // one child over the same bytes valued "(size bytes)": the shape of every
    // node that only shows a run of bytes.
    ProtocolTree* AddDataArea(ProtocolTree* tree, uint32_t offset, uint32_t size, const char* nodeFormat,
                              const char* childName, const char* childAbbrev, int childType) const;
    // True when the bytes [offset, offset + length) were captured and cannot have
    // been cut short: a checksum over them may be judged.
    static bool IsComplete(const DissectFrame& frame, uint32_t offset, uint32_t length);
    // " [Correct]" when the checksum over the area (stored value included) is 0,
    // else the value the field should hold.
    static void AppendChecksumVerdict(ProtocolTree* node, uint16_t stored, uint16_t computed);
    // Checksum of a TCP segment or UDP datagram of length bytes behind the IPv4
    // pseudo header of info (addresses and protocol).
    static uint16_t PseudoHeaderChecksum(const PacketInfo& info, const uint8_t* bytes, uint32_t length);
    // The application dissector of a TCP or UDP packet: by destination port,
    // else by source port. serverPort becomes the port that matched (the source
    // port when neither did). Null when neither matched.
    static Dissector* FindByPort(const HandOffTable* ports, PacketInfo& info);
    // "Src Port=80, Dst Port=48220": the ports line of TCP and UDP, appended.
    static void AppendPorts(std::string& out, uint32_t source, uint32_t destination);
    // A child valued "5 (20 bytes)": a count of units and the bytes they make.
    static ProtocolTree* AddCountNode(ProtocolTree* tree, const HeaderFieldInfo* field, uint32_t offset,
                                      uint32_t length, uint32_t count, uint32_t bytes);
    // Named linking for Link(); asserts the name exists (a missing one is a
    // programming error in the creation order).
    Dissector* Require(const char* abbreviation) const;

    std::string m_name;
    std::string m_abbreviation;
    int m_protocolId = -1;
    DissectorRegistry* m_registry;

private:
    void RegisterEntries(const TableEntry* entries, size_t n);
};
