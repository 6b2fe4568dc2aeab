/*
 * Counts IPv4 frames by kind and passes TCP and UDP datagrams on to AppManager. Process adds to
 * the counters, feeds the host and conversation tables, checks the IP header sum, sends fragments
 * through the reassembly, and then checks the transport sum of the whole datagram. Most counts sit
 * in m_values, indexed by counter number, and are read back through Value, which the statistic and
 * summary getters share. Initialize has to run before the first frame, because it registers the
 * events and creates the tables that Process uses.
 */
#include "probecore/stats/NetProcessor.h"

#include <wx/intl.h>
#include <wx/string.h>

#include <algorithm>
#include <atomic>
#include <cstring>

#include "basekit/VaeUtil.h"
#include "probecore/engine/ConstructFrame.h"
#include "probecore/engine/EngineRegistry.h"
#include "probecore/engine/VaEngine.h"
#include "probecore/include/StatisticId.h"
#include "probecore/stats/AppManager.h"
#include "probecore/stats/LayerTables.h"
#include "probecore/stats/NetHostList.h"
#include "probecore/stats/NetMatrixList.h"

namespace {

constexpr uint8_t kProtoIcmp = 1;
constexpr uint8_t kProtoTcp = 6;
constexpr uint8_t kProtoUdp = 17;
constexpr uint8_t kFin = 0x01;
constexpr uint8_t kSyn = 0x02;
constexpr uint8_t kRst = 0x04;
// Don't-fragment (0x4000) is left out of the mask: a datagram with only that bit set gives 0 and
// is treated as whole.
constexpr uint16_t kFragmentBits = 0x3FFF;  // more-fragments flag and offset

// Four bytes in native order.
uint32_t Word32(const uint8_t* bytes) {
    uint32_t word;
    // A copy rather than a cast, because header bytes within a captured frame need not be aligned
    // for a 32-bit read.
    std::memcpy(&word, bytes, 4);
    return word;
}

// Whether an IPv4 header's checksum is right: its one's complement sum is 0xFFFF.
// A header is whole 32-bit words (at most 15), summed here four bytes at a time in
// native order: the sum only changes its byte order, and 0xFFFF is the same either
// way. Any other length goes the general way.
bool IpHeaderSumHolds(const uint8_t* header, uint32_t length) {
    // The limit of 60 bytes also keeps the bounds noted on the folds below true.
    if (length % 4 != 0 || length > 60) {
        return VaeUtil::CalcCheckSum(header, length) == 0;
    }
    // Nearly every header has no options: its five words without a loop.
    uint64_t sum = 0;  // under 15 * 2^32
    uint32_t i = 0;
    if (length >= 20) {
        sum = uint64_t(Word32(header)) + Word32(header + 4) + Word32(header + 8) + Word32(header + 12) +
              Word32(header + 16);
        i = 20;
    }
    // After the five words above only the options remain: with a length of 24 this runs once, at i
    // = 20. A length under 20 starts here from 0.
    for (; i < length; i += 4) {
        sum += Word32(header + i);
    }
    // A fold adds the carries above bit 15 back in, as one's complement addition does: 0x2FFFD
    // becomes 0xFFFD + 2 = 0xFFFF.
    sum = (sum & 0xFFFF) + (sum >> 16);  // under 2^20
    sum = (sum & 0xFFFF) + (sum >> 16);  // at most 0xFFFF + 15
    sum = (sum & 0xFFFF) + (sum >> 16);
    // A header of zeros, or one of length 0, sums to 0 and so does not pass.
    return sum == 0xFFFF;
}

// The option that registers a row.
enum Switch { kGeneral, kIcmp, kAlways, kIpChecksum, kTransChecksum };

// The switch of a row is used by Initialize as an index into its array of options, so the order of
// Switch and of that array must stay the same.
struct ModuleRow {
    ModuleDef def;
    Switch when;
};
// A counter is registered only if its own switch and the switch of its module's row are both on.
struct CounterRow {
    CounterDef def;
    Switch when;
};

// The titles "TCP" and "ICMP" are registered untranslated.
constexpr ModuleRow kModules[] = {
    {{kModuleNetGeneral, L"net.general", L"General"}, kGeneral},
    {{kModuleNetTcp, L"net.tcp", L"TCP", false}, kGeneral},
    {{kModuleNetIcmp, L"net.icmp", L"ICMP", false}, kIcmp},
    {{kModuleNetAdvanced, L"net.advanced", L"Advanced"}, kAlways},
};

// In registration order (module by module).
constexpr CounterRow kCounterRows[] = {
    {{kModuleNetGeneral, NetProcessor::kIpBytes, L"Total IP Bytes", COUNTER_COUNT}, kGeneral},
    {{kModuleNetGeneral, NetProcessor::kIpPackets, L"Total IP Packets", COUNTER_COUNT}, kGeneral},
    {{kModuleNetGeneral, NetProcessor::kMulticastPackets, L"Multicast Packets", COUNTER_COUNT}, kGeneral},
    {{kModuleNetGeneral, NetProcessor::kBroadcastPackets, L"Broadcast Packets", COUNTER_COUNT}, kGeneral},
    {{kModuleNetGeneral, NetProcessor::kTcpPackets, L"TCP Packets", COUNTER_COUNT}, kGeneral},
    {{kModuleNetGeneral, NetProcessor::kUdpPackets, L"UDP Packets", COUNTER_COUNT}, kGeneral},
    {{kModuleNetGeneral, NetProcessor::kIcmpPackets, L"ICMP Packets", COUNTER_COUNT}, kGeneral},
    {{kModuleNetGeneral, NetProcessor::kOtherPackets, L"Other Packets", COUNTER_COUNT}, kGeneral},
    {{kModuleNetTcp, NetProcessor::kSynPackets, L"SYN Packets", COUNTER_COUNT}, kGeneral},
    {{kModuleNetTcp, NetProcessor::kFinPackets, L"FIN Packets", COUNTER_COUNT}, kGeneral},
    {{kModuleNetTcp, NetProcessor::kRstPackets, L"RST Packets", COUNTER_COUNT}, kGeneral},
    {{kModuleNetTcp, NetProcessor::kTcpRetries, L"TCP Retries", COUNTER_COUNT}, kGeneral},
    {{kModuleNetIcmp, 11, L"Echo (ping) reply", COUNTER_COUNT}, kIcmp},
    {{kModuleNetIcmp, 12, L"Destination unreachable", COUNTER_COUNT}, kIcmp},
    {{kModuleNetIcmp, 13, L"Network unreachable", COUNTER_COUNT}, kIcmp},
    {{kModuleNetIcmp, 14, L"Host unreachable", COUNTER_COUNT}, kIcmp},
    {{kModuleNetIcmp, 15, L"Protocol unreachable", COUNTER_COUNT}, kIcmp},
    {{kModuleNetIcmp, 16, L"Port unreachable", COUNTER_COUNT}, kIcmp},
    {{kModuleNetIcmp, 17, L"Fragmentation needed", COUNTER_COUNT}, kIcmp},
    {{kModuleNetIcmp, 18, L"Source route failed", COUNTER_COUNT}, kIcmp},
    {{kModuleNetIcmp, 19, L"Destination network unknown", COUNTER_COUNT}, kIcmp},
    {{kModuleNetIcmp, 20, L"Destination host unknown", COUNTER_COUNT}, kIcmp},
    {{kModuleNetIcmp, 21, L"Source host isolated", COUNTER_COUNT}, kIcmp},
    {{kModuleNetIcmp, 22, L"Network administratively prohibited", COUNTER_COUNT}, kIcmp},
    {{kModuleNetIcmp, 23, L"Host administratively prohibited", COUNTER_COUNT}, kIcmp},
    {{kModuleNetIcmp, 24, L"Network unreachable for TOS", COUNTER_COUNT}, kIcmp},
    {{kModuleNetIcmp, 25, L"Host unreachable for TOS", COUNTER_COUNT}, kIcmp},
    {{kModuleNetIcmp, 26, L"Communication administratively filtered", COUNTER_COUNT}, kIcmp},
    {{kModuleNetIcmp, 27, L"Host precedence violation", COUNTER_COUNT}, kIcmp},
    {{kModuleNetIcmp, 28, L"Precedence cutoff in effect", COUNTER_COUNT}, kIcmp},
    {{kModuleNetIcmp, 29, L"Source quench (flow control)", COUNTER_COUNT}, kIcmp},
    {{kModuleNetIcmp, 30, L"Redirect", COUNTER_COUNT}, kIcmp},
    {{kModuleNetIcmp, 31, L"Redirect for network", COUNTER_COUNT}, kIcmp},
    {{kModuleNetIcmp, 32, L"Redirect for host", COUNTER_COUNT}, kIcmp},
    {{kModuleNetIcmp, 33, L"Redirect for TOS and network", COUNTER_COUNT}, kIcmp},
    {{kModuleNetIcmp, 34, L"Redirect for TOS and host", COUNTER_COUNT}, kIcmp},
    {{kModuleNetIcmp, 35, L"Echo (ping) request", COUNTER_COUNT}, kIcmp},
    {{kModuleNetIcmp, 36, L"Router advertisement", COUNTER_COUNT}, kIcmp},
    {{kModuleNetIcmp, 37, L"Router solicitation", COUNTER_COUNT}, kIcmp},
    {{kModuleNetIcmp, 38, L"Time-to-live exceeded", COUNTER_COUNT}, kIcmp},
    {{kModuleNetIcmp, 39, L"Time to live exceeded in transit", COUNTER_COUNT}, kIcmp},
    {{kModuleNetIcmp, 40, L"Fragment reassembly time exceeded", COUNTER_COUNT}, kIcmp},
    {{kModuleNetIcmp, 41, L"Parameter problem", COUNTER_COUNT}, kIcmp},
    {{kModuleNetIcmp, 42, L"IP header bad", COUNTER_COUNT}, kIcmp},
    {{kModuleNetIcmp, 43, L"Required option missing", COUNTER_COUNT}, kIcmp},
    {{kModuleNetIcmp, 44, L"Timestamp request", COUNTER_COUNT}, kIcmp},
    {{kModuleNetIcmp, 45, L"Timestamp reply", COUNTER_COUNT}, kIcmp},
    {{kModuleNetIcmp, 46, L"Information request", COUNTER_COUNT}, kIcmp},
    {{kModuleNetIcmp, 47, L"Information reply", COUNTER_COUNT}, kIcmp},
    {{kModuleNetIcmp, 48, L"Address mask request", COUNTER_COUNT}, kIcmp},
    {{kModuleNetIcmp, 49, L"Address mask reply", COUNTER_COUNT}, kIcmp},
    {{kModuleNetAdvanced, NetProcessor::kFragmentPackets, L"Fragment Packets", COUNTER_COUNT}, kAlways},
    {{kModuleNetAdvanced, NetProcessor::kUncompletedFragments, L"Uncompleted Fragments", COUNTER_COUNT},
     kAlways},
    {{kModuleNetAdvanced, NetProcessor::kBadIpChecksums, L"Bad IP Checksum", COUNTER_COUNT}, kIpChecksum},
    {{kModuleNetAdvanced, NetProcessor::kBadTcpChecksums, L"Bad TCP Checksum", COUNTER_COUNT},
     kTransChecksum},
    {{kModuleNetAdvanced, NetProcessor::kBadUdpChecksums, L"Bad UDP Checksum", COUNTER_COUNT},
     kTransChecksum},
};

// ICMP types with a counter: the type's own, and for types with codes the counter
// of code 0 and the number of codes that have one.
struct IcmpType {
    uint8_t type;
    uint8_t counter;
    uint8_t firstCode;
    // With 0 codes the test code < codes in CountIcmp never holds, so firstCode is not used.
    uint8_t codes;
};
// The counter numbers must match the ICMP rows of kCounterRows, which give them their titles. A
// type without a row here adds to none of these counters.
constexpr IcmpType kIcmpTypes[] = {
    {0, 11, 0, 0},  {3, 12, 13, 16}, {4, 29, 0, 0},   {5, 30, 31, 4},  {8, 35, 0, 0},
    {9, 36, 0, 0},  {10, 37, 0, 0},  {11, 38, 39, 2}, {12, 41, 42, 2}, {13, 44, 0, 0},
    {14, 45, 0, 0}, {15, 46, 0, 0},  {16, 47, 0, 0},  {17, 48, 0, 0},  {18, 49, 0, 0},
};

// At namespace scope, so all NetProcessor objects share the one flag.
std::atomic_flag g_unsupportedLogged;

// Returned by value: the c_str() that Initialize takes from the result is valid only until the end
// of that statement.
std::wstring Translated(const wchar_t* text) {
    return wxGetTranslation(text).ToStdWstring();
}

}  // namespace

// The engine is given the address of a member, so this object must stay where it is for as long as
// the engine may use that timer.
NetProcessor::NetProcessor(VaEngine& engine) : m_engine(engine) {
    // The reassembly alone of this layer wants the tick and the end of input.
    engine.AddTimer(&m_reassembly);
}

// Defined here, where NetHostList and NetMatrixList are complete types, as deleting them through
// the owning pointers requires.
NetProcessor::~NetProcessor() = default;

// The options must be set before this runs. Process reads the checksum options again for each
// frame, so turning one on later would raise an event whose pointer was never set here.
void NetProcessor::Initialize() {
    // Indexed by Switch: general, icmp, always, IP checksum, transport checksum.
    const bool on[] = {options.general, options.icmp, true, options.ipChecksum, options.transChecksum};
    EngineRegistry& registry = m_engine.GetRegistry();
    for (const ModuleRow& module : kModules) {
        if (!on[module.when]) {
            continue;
        }
        // The module goes in before its counters. With general off and icmp on, net.general and
        // net.tcp are skipped with all their counters, while net.icmp and net.advanced are
        // registered.
        registry.RegisterModules({&module.def, 1});
        for (const CounterRow& row : kCounterRows) {
            if (row.def.module == module.def.module && on[row.when]) {
                registry.RegisterStatistics({&row.def, 1});
            }
        }
    }
    if (options.ipChecksum) {
        m_ipChecksumEvent = registry.RegisterEvent(kModuleNetAdvanced, kEventIpChecksum,
                                                   Translated(L"IP invalid checksum").c_str(), 4);
    }
    if (options.transChecksum) {
        m_udpChecksumEvent = registry.RegisterEvent(kModuleNetAdvanced, kEventUdpChecksum,
                                                    Translated(L"UDP invalid checksum").c_str(), 4);
        m_tcpChecksumEvent = registry.RegisterEvent(kModuleNetAdvanced, kEventTcpChecksum,
                                                    Translated(L"TCP invalid checksum").c_str(), 4);
    }
    // Registered whatever the options are, since CheckConnectionSetup uses the event without
    // testing one.
    m_slowTcpEvent = registry.RegisterEvent(kModuleNetAdvanced, kEventSlowTcp,
                                            Translated(L"Slow TCP connection").c_str(), 1);
    // An event that comes back with parameters already keeps its threshold and gets no second
    // parameter; the default is only for one that has none.
    if (m_slowTcpEvent->parameters.empty()) {
        m_slowTcpEvent->threshold = kDefaultSlowTcpMs;
        EventInfo::AddParameter(m_slowTcpEvent, L"threshold",
                                Translated(L"Connection setup time(msec)").c_str(),
                                &m_slowTcpEvent->threshold, 50, 180000);
    }
    // A disabled table stays null, which ProcessTables and Clear allow for.
    if (options.ipHosts) {
        m_hosts = std::make_unique<NetHostList>(options.ipHostLimit);
    }
    if (options.ipMatrix) {
        m_matrix = std::make_unique<NetMatrixList>(options.ipMatrixLimit);
    }
}

// Repeats the IPv4 test because it can also be called apart from Process. For one frame use either
// this or Process with withTables true; both would count the frame twice in the tables.
void NetProcessor::ProcessTables(ConstructFrame& frame) {
    if (!frame.IsIpv4()) {
        return;
    }
    CountLayerTables(m_hosts.get(), m_matrix.get(), frame.srcIp, frame.dstIp, frame);
}

// The result is AppManager's for a datagram that reaches the end. False covers the rest: not IPv4,
// neither TCP nor UDP, a bad transport header, or a datagram still incomplete. A frame that gives
// false may well have been counted.
bool NetProcessor::Process(ConstructFrame& frame, bool withTables) {
    if (!frame.IsIpv4()) {
        return false;
    }
    if (options.general) {
        m_values[kIpPackets].Add(1);
        m_values[kIpBytes].Add(frame.frameLength);
        // An IPv4 frame's addresses are four bytes each.
        const uint32_t destination = Word32(frame.dstIp.Data());
        if (destination == 0xFFFFFFFF) {
            m_values[kBroadcastPackets].Add(1);
        } else if ((frame.dstIp.Data()[0] & 0xF0) == 0xE0) {
            m_values[kMulticastPackets].Add(1);
        }
        // Fragments count one by one, ahead of reassembly: a UDP datagram in three fragments adds
        // 3 here, and the completed datagram is not counted again.
        switch (frame.ipProtocol) {
            case kProtoTcp:
                m_values[kTcpPackets].Add(1);
                // Construct leaves the flags 0 when no TCP header was read.
                if ((frame.tcpFlags & (kSyn | kFin | kRst)) != 0) {
                    // Each comparison adds 0 or 1, so a SYN-ACK counts as a SYN, and a segment
                    // with both SYN and FIN counts under both.
                    m_values[kSynPackets].Add((frame.tcpFlags & kSyn) != 0);
                    m_values[kFinPackets].Add((frame.tcpFlags & kFin) != 0);
                    m_values[kRstPackets].Add((frame.tcpFlags & kRst) != 0);
                }
                break;
            case kProtoUdp:
                m_values[kUdpPackets].Add(1);
                break;
            case kProtoIcmp:
                m_values[kIcmpPackets].Add(1);
                if (options.icmp) {
                    CountIcmp(frame);
                }
                break;
            default:
                m_values[kOtherPackets].Add(1);
                break;
        }
    } else if (options.icmp && frame.ipProtocol == kProtoIcmp) {
        // With the general counters off the ICMP types are still counted, but kIcmpPackets is not.
        CountIcmp(frame);
    }
    if (withTables) {
        ProcessTables(frame);
    }
    // ConstructFrame has checked that the whole IP header was captured.
    const uint32_t headerLength = frame.l4Offset - frame.l3Offset;
    // A wrong sum is counted and reported but does not stop the frame: the tables have counted it
    // already, and it still goes on to reassembly and AppManager.
    if (options.ipChecksum && !IpHeaderSumHolds(frame.data + frame.l3Offset, headerLength)) [[unlikely]] {
        m_values[kBadIpChecksums].Add(1);
        m_engine.RaiseEvent(m_ipChecksumEvent, &frame);
    }

    // What the transport check and AppManager get: the frame itself or, once its last needed
    // fragment is in, the reassembled datagram.
    ConstructFrame* datagram = &frame;
    if ((frame.fragmentWord & kFragmentBits) != 0) [[unlikely]] {
        m_values[kFragmentPackets].Add(1);
        // Must come before the test of reassemblyState, which looks at the frame's state after
        // this call.
        const bool completed = m_reassembly.Process(frame);
        if (frame.reassemblyState == ConstructFrame::REASM_FIRST ||
            frame.reassemblyState == ConstructFrame::REASM_PORTS_KNOWN) {
            // The fragment itself goes to AppManager here and its result is dropped. If it also
            // completes the datagram, AppManager is called a second time below, with the whole.
            m_engine.GetApp().Process(frame);
        }
        if (!completed) {
            return false;
        }
        // The completed frame belongs to m_reassembly; the pointer is used only within this call.
        datagram = &m_reassembly.GetCompletedFrame();
        if (!ParseTransportHeader(*datagram)) {
            return false;
        }
    } else {
        // Set explicitly because the checksum condition below reads the state for whole datagrams
        // too.
        frame.reassemblyState = ConstructFrame::REASM_NONE;
        if ((frame.ipProtocol != kProtoTcp && frame.ipProtocol != kProtoUdp) || frame.l4HeaderBad) {
            return false;
        }
    }
    // A packet captured short of its IP length is not judged: the sum would be over
    // part of it. A reassembled datagram is whole (a short one never completes).
    if (options.transChecksum && (datagram->reassemblyState == ConstructFrame::REASM_DATAGRAM ||
                                  datagram->DeclaredIpPayload() == datagram->ipPayloadLength)) {
        CheckTransport(*datagram);
    }
    // A datagram with a wrong transport checksum is handed on as well; CheckTransport only counts
    // and reports it.
    return m_engine.GetApp().Process(*datagram);
}

void NetProcessor::CountIcmp(const ConstructFrame& frame) {
    // Only a first fragment (or a whole datagram) starts with the ICMP header, and
    // only two bytes of it that the IP length holds and the capture has are read.
    if (frame.FragmentOffset() != 0 || frame.ipPayloadLength < 2) {
        return;
    }
    const uint8_t type = frame.data[frame.l4Offset];
    const uint8_t code = frame.data[frame.l4Offset + 1];
    for (const IcmpType& row : kIcmpTypes) {
        if (row.type == type) {
            m_values[row.counter].Add(1);
            // Type 3 with code 3 adds to counter 12 and to 13 + 3 = 16, port unreachable. Type 3
            // with code 16 is past the 16 codes and adds to 12 alone.
            if (code < row.codes) {
                m_values[row.firstCode + code].Add(1);
            }
            return;
        }
    }
}

// Reads the header without a length check, so the caller must have had it parsed: Process comes
// here only with l4HeaderBad false or after ParseTransportHeader succeeded.
void NetProcessor::CheckTransport(const ConstructFrame& frame) {
    const uint8_t* transport = frame.data + frame.l4Offset;
    const bool udp = frame.ipProtocol == kProtoUdp;
    // A UDP checksum of 0: the sender computed none.
    if (udp && transport[6] == 0 && transport[7] == 0) {
        return;
    }
    const uint32_t length = uint32_t(frame.ipPayloadLength);
    // The pseudo header's zero byte, protocol and length, high byte first: a UDP payload of 1000
    // bytes gives 0, 17, 0x03, 0xE8.
    const uint8_t pseudo[4] = {0, uint8_t(frame.ipProtocol), uint8_t(length >> 8), uint8_t(length)};
    // The parts are summed where they lie, without a copy. The first three have even lengths, so
    // the 16-bit words stay aligned across them; only the last may be odd.
    const vec_t pieces[] = {
        {frame.srcIp.Data(), 4}, {frame.dstIp.Data(), 4}, {pseudo, 4}, {transport, length}};
    // The stored checksum is part of the sum, so a right one gives 0.
    if (VaeUtil::CalcCheckSum(pieces, 4) == 0) {
        return;
    }
    if (udp) {
        m_values[kBadUdpChecksums].Add(1);
        m_engine.RaiseEvent(m_udpChecksumEvent, &frame);
    } else {
        m_values[kBadTcpChecksums].Add(1);
        m_engine.RaiseEvent(m_tcpChecksumEvent, &frame);
    }
}

// Does not check its argument: counter must be below kCounters. The uncompleted count is kept by
// the reassembly, not in m_values.
uint64_t NetProcessor::Value(uint32_t counter) const {
    if (counter == kUncompletedFragments) {
        return m_reassembly.GetUncompletedCount();
    }
    const uint64_t value = m_values[counter].Get();
    // Counters from the ICMP ones on are u32 fields: they wrap at 32 bits.
    return counter >= kFirstIcmp ? static_cast<uint32_t>(value) : value;
}

double NetProcessor::GetStatistic(uint32_t id) const {
    const uint32_t counter = CounterOf(id);
    // Tested before Value is called, because Value would index m_values with the number as it is.
    if (counter >= kCounters) {
        return PacketProcessor::UnsupportedCounter("NetProcessor", id, g_unsupportedLogged);
    }
    // A double is exact for counts up to 2^53 and rounds above that.
    return static_cast<double>(Value(counter));
}

// The counters are read one after another, so while frames are being counted a later field can
// include a frame that an earlier one does not.
void NetProcessor::GetSummary(NetSummary& out) const {
    // Cuts to 32 bits whatever Value returned: a count of 2^32 + 3 is given as 3.
    const auto narrow = [this](uint32_t counter) { return static_cast<uint32_t>(Value(counter)); };
    out.ipBytes = Value(kIpBytes);
    out.ipPackets = Value(kIpPackets);
    out.multicastPackets = Value(kMulticastPackets);
    out.broadcastPackets = Value(kBroadcastPackets);
    out.tcpPackets = Value(kTcpPackets);
    out.udpPackets = Value(kUdpPackets);
    out.icmpPackets = Value(kIcmpPackets);
    out.otherPackets = Value(kOtherPackets);
    out.synPackets = Value(kSynPackets);
    out.finPackets = Value(kFinPackets);
    out.rstPackets = Value(kRstPackets);
    out.fragmentPackets = narrow(kFragmentPackets);
    out.uncompletedFragments = narrow(kUncompletedFragments);
    out.tcpRetries = narrow(kTcpRetries);
    out.badIpChecksums = narrow(kBadIpChecksums);
    out.badTcpChecksums = narrow(kBadTcpChecksums);
    out.badUdpChecksums = narrow(kBadUdpChecksums);
}

// The array bound in the parameter is not enforced by the language; the caller must provide room
// for kIcmpCounters values. Element i is counter kFirstIcmp + i.
void NetProcessor::GetIcmpCounters(uint32_t out[kIcmpCounters]) const {
    for (uint32_t i = 0; i < kIcmpCounters; ++i) {
        out[i] = static_cast<uint32_t>(Value(kFirstIcmp + i));
    }
}

// Resets counts, reassembly and tables; the registered events, their thresholds and the options
// stay as they are.
void NetProcessor::Clear() {
    for (Relaxed<uint64_t>& value : m_values) {
        value.Set(0);
    }
    m_reassembly.Clear();
    if (m_hosts) {
        m_hosts->Clear();
    }
    if (m_matrix) {
        m_matrix->Clear();
    }
}

void NetProcessor::CheckConnectionSetup(const ConstructFrame& frame, uint64_t setup) {
    // Setup time is in nanoseconds and the division drops the rest: 2,500,000 gives 2 ms.
    const uint64_t milliseconds = setup / 1000000;
    // Limited before narrowing: 2^32 + 10 ms would otherwise wrap to 10 and could fall below the
    // threshold.
    m_engine.RaiseEventOverThreshold(m_slowTcpEvent, &frame,
                                     uint32_t(std::min<uint64_t>(milliseconds, UINT32_MAX)));
}

// Process does not detect retries itself; the count comes only through this call, and it is kept
// even when the general counters are off.
void NetProcessor::CountTcpRetry() {
    m_values[kTcpRetries].Add(1);
}
