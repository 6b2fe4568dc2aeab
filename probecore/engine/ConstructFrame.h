#pragma once

#include <cstdint>

#include "basekit/Address.h"
#include "basekit/FrameBuffer.h"
#include "basekit/FrameData.h"
#include "dissect/ResultCode.h"
#include "probecore/engine/ConstructFailures.h"
#include "probecore/include/ProbeCoreExport.h"

// The record that carries one packet through the analysis engine. A packet source
// fills the stored bytes and capture facts (data, status, capturedLength,
// wireLength, packetIndex, timestamp, phyErrors); Construct then parses the link,
// IPv4 and TCP/UDP headers once, and every processor, rule and packet event reads
// these fields instead of the bytes.
//
// Readers test the guarding fields first: etherType 0x0800 and !ipHeaderBad before
// any network field; a zero fragment offset, ipProtocol 6 or 17 and !l4HeaderBad
// before ports, flags or payload fields.
//
// Plain data: no strings, nothing allocated per packet. Owns nothing: data points
// into the source's buffer, valid until the source reads its next packet. Written
// on the packet thread of its engine only.
class PROBECORE_API ConstructFrame : public FrameBuffer {
public:
    // status values set by the parser.
    static constexpr uint32_t kStatusTooShort = 3;  // under 14 bytes on the wire
    static constexpr uint32_t kStatusSliced = 4;    // under 14 bytes captured of a longer frame
    static constexpr uint16_t kNoVlan = 0xFFFF;
    static constexpr uint32_t kNoFlow = 0xFFFFFFFF;
    static constexpr uint16_t kNoApp = 0xFFFF;

    // reassemblyState values (set by the net/transport layer and IP reassembly).
    enum ReassemblyState : uint32_t {
        REASM_NONE = 0,        // not a fragment
        REASM_FIRST = 1,       // opened a reassembly and carries its own ports
        REASM_PORTS_KNOWN = 2, // a later fragment; its datagram's ports copied in
        REASM_NO_PORTS = 3,    // any other fragment: ports not known
        REASM_DATAGRAM = 4,    // the reassembled datagram
    };

    ConstructFrame() = default;
    ~ConstructFrame() override;

    // Fields 1-7 from a stored packet: its bytes, status, lengths, time and error
    // bits, with its index in the source.
    void SetPacket(const FrameData& record, uint32_t index) {
        data = record.data;
        status = record.status;
        capturedLength = record.capturedLength;
        wireLength = record.wireLength;
        timestamp = record.timestamp;
        phyErrors = record.phyErrors;
        packetIndex = index;
    }

    // Parses the frame: ParseEthernetHeader, then ParseIpHeader when that succeeds,
    // then ParseTransportHeader when that succeeds. Every parsed field (frameLength
    // on) is first reset, so nothing of the previous packet survives. crcLength is
    // the number of frame-check-sequence bytes missing from each stored frame.
    // Returns the link step's result. Throws SlicedException/VaeException when
    // fewer than 14 bytes were captured of a longer frame: callers catch
    // std::exception (ConstructLogged does).
    bool Construct(uint32_t crcLength);

    // Construct for a packet source: the frame exceptions are caught, counted in
    // the source's failures and logged (the first and then every power-of-two one
    // of that source, with the count). Always true: every frame goes on to the
    // engine, whatever Construct returned (a short or errored frame is still
    // counted). A frame whose parse threw (fewer than 14 bytes captured of a longer
    // one) gets status kStatusSliced and no parsed field but its frameLength
    // (etherType 0).
    bool ConstructLogged(uint32_t crcLength, ConstructFailures& failures);
    // SetPacket and ConstructLogged for a batch read by a packet source: frames[i]
    // takes records[i] as packet first + i, for each i below count whose results[i]
    // is RESULT_OK; the other frames are left as they are. One call a batch.
    static void ConstructRecords(ConstructFrame* frames, const FrameData* records, const ResultCode* results,
                                 uint32_t count, uint32_t first, uint32_t crcLength, ConstructFailures& failures);
    // ConstructLogged without the log line, for a second parse of the same bytes
    // (the first one logs).
    bool ConstructQuietly(uint32_t crcLength);

    // Back to the parsed fields' reset values: addresses empty, vlanId untagged,
    // every number 0 and every flag false. Leaves fields 1-7 and the flow mark.
    void ResetParsed();

    // Offset of the fragment in 8-byte units (0 for the first or an unfragmented packet).
    uint16_t FragmentOffset() const { return fragmentWord & 0x1FFF; }
    bool MoreFragments() const { return (fragmentWord & 0x2000) != 0; }
    bool IsIpv4() const { return etherType == 0x0800 && !ipHeaderBad; }
    // IPv4 total length minus the header length, as the header gives them: not cut
    // to the capture, negative when the total is below the header. IsIpv4() only.
    int32_t DeclaredIpPayload() const {
        const uint8_t* ip = data + l3Offset;
        return int32_t(ip[2] << 8 | ip[3]) - int32_t(l4Offset - l3Offset);
    }

    // Filled by the source for each packet (with the FrameBuffer fields).
    uint32_t packetIndex = 0;  // record number in a trace file; 0 for live packets
    uint64_t timestamp = 0;    // ns since 1970-01-01 00:00 UTC
    uint32_t phyErrors = 0;    // PhysicalErrorFlags; 0 for live packets

    // Link layer.
    uint32_t frameLength = 0;  // wire (or captured) length + crcLength
    Address dstMac;            // bytes 0-5
    Address srcMac;            // bytes 6-11
    uint16_t vlanId = kNoVlan; // 12-bit id of the (first) 802.1Q tag; kNoVlan untagged
    uint16_t etherType = 0;    // behind the tag / the SNAP type of 802.3; 0 unknown
    uint32_t l3Offset = 0;

    // IPv4: valid when IsIpv4().
    Address dstIp;
    Address srcIp;
    uint16_t fragmentWord = 0;   // flags and offset, host order
    uint16_t ipProtocol = 0;
    int32_t ipPayloadLength = 0; // total length - header, cut to the captured bytes, >= 0
    uint32_t reassemblyState = REASM_NONE;
    bool ipHeaderBad = false;    // under 20 header bytes captured, IHL < 5 or past the capture
    uint32_t l4Offset = 0;

    // TCP/UDP: valid for protocol 6/17 with FragmentOffset() 0 and !l4HeaderBad.
    uint16_t srcPort = 0;
    uint16_t dstPort = 0;
    uint8_t tcpFlags = 0;         // FIN 0x01 SYN 0x02 RST 0x04 PSH 0x08 ACK 0x10 URG 0x20
    int32_t l4PayloadLength = 0;  // ipPayloadLength - transport header; may be negative
    bool l4HeaderBad = false;     // header cut short, or TCP data offset under 20
    int32_t payloadOffset = 0;

    // Written by the application layer; reset by VaEngine::Process for each packet.
    uint8_t direction = 0;        // 1: the destination is the flow's server side
    uint32_t flowSerial = kNoFlow;
    uint16_t appId = kNoApp;
};

// The three parse steps of ConstructFrame::Construct. The net/transport layer runs
// ParseTransportHeader again on a reassembled datagram.
// Link layer: Ethernet II, 802.3 with LLC/SNAP, one 802.1Q tag. False for a
// non-zero status, a frame under 14 bytes (status := 3) or a cut VLAN tag.
PROBECORE_API bool ParseEthernetHeader(ConstructFrame& frame, uint32_t crcLength);
// IPv4 header; false (nothing parsed beyond it) when not IPv4 or the header is bad.
PROBECORE_API bool ParseIpHeader(ConstructFrame& frame);
// TCP/UDP header of an unfragmented datagram or a first fragment.
PROBECORE_API bool ParseTransportHeader(ConstructFrame& frame);
