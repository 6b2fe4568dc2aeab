/*
 * Decodes a DNS message: the fixed header, the questions, then the answer, authority and
 * additional records. DecodeQuestion and DecodeRecord each start at frame.offset and leave it
 * behind what they read, so they must run in message order. The message start m travels with them
 * because compressed names point back relative to it, and one name buffer is reused throughout.
 * Questions are always decoded, since their names go into the summary; records are decoded for the
 * tree, or merely measured by RecordsCaptured when there is no tree and the frame was cut.
 */
#include "dissect/DissectorDns.h"

#include "basekit/TextLine.h"
#include "basekit/VaeUtil.h"
#include "dissect/DissectorRegistry.h"

namespace {

constexpr ValueString kDnsOpcodes[] = {
    {0, "Standard query"},           {1, "Inverse query"},  {2, "Server status request"},
    {4, "Zone change notification"}, {5, "Dynamic update"}, {0, nullptr},
};

constexpr ValueString kReplyCodes[] = {
    {0, "OK"},
    {1, "Format error"},
    {2, "Server failure"},
    {3, "No such name"},
    {4, "Not implemented"},
    {5, "Refused"},
    {6, "Name exists"},
    {7, "RRset exists"},
    {8, "RRset does not exist"},
    {9, "Not authoritative"},
    {10, "Name out of zone"},
    {0, nullptr},
};

constexpr ValueString kClasses[] = {
    {1, "Internet"}, {2, "CSNET"}, {3, "CHAOS"}, {4, "Hesiod"}, {254, "NONE"}, {255, "ANY"}, {0, nullptr},
};

constexpr ValueString kRecordTypes[] = {
    {0, "Unused"},
    {1, "Host address"},
    {2, "Authoritative name server"},
    {3, "Mail destination"},
    {4, "Mail forwarder"},
    {5, "Canonical name"},
    {6, "Start of authority zone"},
    {7, "Mailbox domain name"},
    {8, "Mail group member"},
    {9, "Mail rename domain name"},
    {10, "Null RR"},
    {11, "Well known service"},
    {12, "Domain name pointer"},
    {13, "Host information"},
    {14, "Mailbox or mail list information"},
    {15, "Mail routing information"},
    {16, "Text strings"},
    {17, "Responsible person"},
    {18, "AFS data base location"},
    {19, "X.25 address"},
    {20, "ISDN address"},
    {21, "Route-through"},
    {22, "OSI NSAP"},
    {23, "PTR equivalent for OSI NSAP"},
    {24, "Digital signature"},
    {25, "Public key"},
    {26, "Pointer to X.400/RFC822 mapping info"},
    {27, "Geographical position"},
    {28, "IPv6 address"},
    {29, "Geographical location"},
    {30, "Next name"},
    {31, "EID"},
    {32, "NIMLOC"},
    {33, "Service location"},
    {34, "ATMA"},
    {35, "Naming authority pointer"},
    {36, "Key Exchange"},
    {37, "Certificate"},
    {38, "IPv6 address with indirection"},
    {39, "Non-terminal DNS name redirection"},
    {41, "OPT pseudo-RR"},
    {43, "Delegation signature"},
    {45, "IPSEC-key RR"},
    {46, "RRSIG"},
    {47, "NSEC"},
    {48, "DNSKEY"},
    {100, "UINFO"},
    {101, "UID"},
    {102, "GID"},
    {103, "UNSPEC"},
    {249, "Transaction key"},
    {250, "Transaction signature"},
    {65281, "Microsoft's WINS RR"},
    {65282, "Microsoft's WINS-R RR"},
    {251, "IXFR"},
    {252, "AXFR"},
    {253, "MAILB"},
    {254, "MAILA"},
    {255, "ANY"},
    {0, nullptr},
};

// In each pair the first text is for a set bit and the second for a clear one. Flags 0x8180 have
// bits 0x8000, 0x100 and 0x80 set: a response, recursion desired and recursion available.
constexpr TrueFalseString kResponse = {"Message is a response", "Message is a query"};
constexpr TrueFalseString kAuthoritative = {"Authoritative answer", "Non-authoritative answer"};
constexpr TrueFalseString kTruncated = {"Message is truncated", "Message is not truncated"};
constexpr TrueFalseString kRecursionDesired = {"Do query recursively", "Don't do query recursively"};
constexpr TrueFalseString kRecursionAvailable = {"Server can do recursive queries",
                                                 "Server can't do recursive queries"};
constexpr TrueFalseString kReserved = {"Reserved - incorrect!", "Reserved (0)"};
constexpr TrueFalseString kAuthenticated = {"Answer/authority portion was authenticated",
                                            "Answer/authority portion was not authenticated"};
constexpr TrueFalseString kChecking = {"Non-authenticated data is acceptable",
                                       "Non-authenticated data is unacceptable"};

// Indexes kDnsFields, so both must keep the same order. Two runs are walked by loops in
// AddHeaderFields: DNS_RESPONSE to DNS_RCODE, which share the flags word, and DNS_QUESTIONS to
// DNS_ADD_RR, whose position in the run also gives their offset.
enum {
    DNS_ID,
    DNS_FLAGS,
    DNS_RESPONSE,
    DNS_OPCODE,
    DNS_AUTHORITATIVE,
    DNS_TRUNCATED,
    DNS_RECDESIRED,
    DNS_RECAVAIL,
    DNS_RESERVED,
    DNS_AUTHENTICATED,
    DNS_CHECKDISABLE,
    DNS_RCODE,
    DNS_QUESTIONS,
    DNS_ANSWERS,
    DNS_AUTH_RR,
    DNS_ADD_RR,
    DNS_TYPE,
    DNS_CLASS,
    DNS_TTL,
    DNS_DATA_LENGTH
};
// The masks from the response bit to the reply code do not overlap and together cover all 16 bits
// of the flags word. The opcode mask 0x7800 takes bits 11 to 14, so flags 0x2800 carry opcode 5.
constexpr HeaderFieldInfo kDnsFields[] = {
    {"Transaction ID", "dns.id", FT_UINT16, BASE_HEX, nullptr, 0},
    {"Flags", "dns.flags", FT_UINT16, BASE_DEC_HEX_BYTE, nullptr, 0},
    {"Query/Response", "dns.flags.response", FT_BOOLEAN, 16, &kResponse, 0x8000},
    {"Operation Code", "dns.flags.opcode", FT_UINT16, BASE_MASKED, kDnsOpcodes, 0x7800},
    {"Authoritative", "dns.flags.authoritative", FT_BOOLEAN, 16, &kAuthoritative, 0x400},
    {"Truncated", "dns.flags.truncated", FT_BOOLEAN, 16, &kTruncated, 0x200},
    {"Recursion Desired", "dns.flags.recdesired", FT_BOOLEAN, 16, &kRecursionDesired, 0x100},
    {"Recursion Available", "dns.flags.recavail", FT_BOOLEAN, 16, &kRecursionAvailable, 0x80},
    {"Reserved", "dns.flags.reserved", FT_BOOLEAN, 16, &kReserved, 0x40},
    {"Answer Authenticated", "dns.flags.authenticated", FT_BOOLEAN, 16, &kAuthenticated, 0x20},
    {"Checking", "dns.flags.checkdisable", FT_BOOLEAN, 16, &kChecking, 0x10},
    {"Reply Code", "dns.flags.rcode", FT_UINT16, BASE_MASKED, kReplyCodes, 0xF},
    {"Questions", "dns.count.questions", FT_UINT16, BASE_DEC, nullptr, 0},
    {"Answer RRs", "dns.count.answers", FT_UINT16, BASE_DEC, nullptr, 0},
    {"Authority RRs", "dns.count.auth_rr", FT_UINT16, BASE_DEC, nullptr, 0},
    {"Additional RRs", "dns.count.add_rr", FT_UINT16, BASE_DEC, nullptr, 0},
    {"Type", "dns.query.type", FT_UINT16, BASE_HEX, kRecordTypes, 0},
    {"Class", "dns.query.class", FT_UINT16, BASE_HEX, kClasses, 0},
    {"Time to Live", "dns.rr.ttl", FT_UINT32, BASE_DEC, nullptr, 0},
    {"Data length", "dns.rr.len", FT_UINT16, BASE_DEC, nullptr, 0},
};

// The four SOA numbers behind the two names, in order; only the serial is not a duration.
constexpr struct {
    const char* name;
    const char* abbrev;
    // Printed directly behind the number, so a unit brings its own leading space.
    const char* unit;
} kSoaNumbers[] = {
    {"Serial Number", "dns.rr.soa.serial", ""},
    {"Refresh Interval", "dns.rr.soa.refresh", " seconds"},
    {"Retry Interval", "dns.rr.soa.retry", " seconds"},
    {"Expiration", "dns.rr.soa.expiration", " seconds"},
    {"Minimum TTL", "dns.rr.soa.ttl", " seconds"},
};

// Record sections after the questions, in message order.
constexpr const char* kSections[] = {"Answer", "Authority", "Additional"};

constexpr Dissector::TableEntry kDnsRegistrations[] = {
    {"udp.port", 53, "DNS"},
};

// Six 16-bit fields: the id, the flags and the four counts.
constexpr uint32_t kDnsHeaderLength = 12;

// The name at the frame offset `at` of the message starting at m: its bytes
// there (a compressed name up to its first pointer). A name that runs past the
// captured bytes, points out of the message or loops ends the decode like any
// short read.
uint32_t ReadName(const DissectFrame& frame, uint32_t m, uint32_t at, std::string& name) {
    // The buffer is the caller's and may still hold the name read before.
    name.clear();
    // Needs m within the captured bytes; Dissect makes sure by reading the whole header first.
    const uint32_t size = frame.capturedLength - m;
    const int n = VaeUtil::GetDomainName(frame.GetPointer(m, size), size, at - m, name);
    if (n < 0) {
        // In a cut frame the missing bytes may be the cause, so every failure there, a loop
        // included, is reported as a cut. In a whole frame the name itself must be bad.
        if (frame.IsSliced()) {
            throw SlicedException("Packet size limited during capture");
        }
        throw VaeException("Invalid DNS name");
    }
    // This is the space taken at this place, not the length of the text: a name that is just a
    // two-byte pointer gives 2, however long it expands. Callers find the next field by adding it.
    return static_cast<uint32_t>(n);
}

// Whether the data of a record of this type, as DecodeRecordData reads it, lies
// within the captured bytes.
bool RecordDataCaptured(const DissectFrame& frame, uint32_t m, uint16_t type, uint32_t a, std::string& name) {
    // Has to stay in step with DecodeRecordData: a type that reads its data there needs a case
    // here, or the list would miss a cut that the tree reports. The text left in name is scratch;
    // only the results count.
    const uint32_t size = frame.capturedLength - m;
    const uint8_t* message = frame.data + m;
    switch (type) {
        case 1:
            // Four bytes whatever length the record states, because DecodeRecordData reads four.
            return frame.IsCaptured(a, 4);
        case 2:
        case 5:
            name.clear();
            return VaeUtil::GetDomainName(message, size, a - m, name) >= 0;
        case 6: {
            name.clear();
            const int k1 = VaeUtil::GetDomainName(message, size, a - m, name);
            // The second name starts where the first one ends, so a failed first name must not be
            // used as a distance; its -1 is passed on instead.
            const int k2 = k1 < 0 ? -1 : VaeUtil::GetDomainName(message, size, a + k1 - m, name);
            // The numbers behind the two names are 32 bits wide; the five entries of kSoaNumbers
            // make 20 bytes.
            return k2 >= 0 && frame.IsCaptured(a + k1 + k2, 4 * std::size(kSoaNumbers));
        }
        default:
            // Other types are only shown as a run of bytes, and the caller has already checked
            // that run.
            return true;
    }
}

// Whether count records from frame.offset lie within the captured bytes, read
// as DecodeRecord reads them. For the list of a frame cut at capture: it needs to
// know only whether the tree's walk runs into the cut, and must not pay a throw
// to find out.
bool RecordsCaptured(const DissectFrame& frame, uint32_t m, uint32_t count, std::string& name) {
    const uint32_t size = frame.capturedLength - m;
    const uint8_t* message = frame.data + m;
    // Walks with a local position; the frame is const and keeps its offset. A count of 0 gives
    // true.
    uint32_t a = frame.offset;
    for (uint32_t r = 0; r < count; ++r) {
        name.clear();
        const int n = VaeUtil::GetDomainName(message, size, a - m, name);
        // Ten fixed bytes follow the name: type 2, class 2, TTL 4 and data length 2. Testing them
        // first means the two reads below cannot throw.
        if (n < 0 || !frame.IsCaptured(a + n, 10)) {
            return false;
        }
        a += static_cast<uint32_t>(n);
        const uint16_t type = frame.GetUint16(a);
        const uint32_t d = frame.GetUint16(a + 8);
        a += 10;
        // Empty data skips the type check, just as DecodeRecord skips decoding it; otherwise an
        // address record of length 0 at the end of the capture would count as cut.
        if (!frame.IsCaptured(a, d) || (d != 0 && !RecordDataCaptured(frame, m, type, a, name))) {
            return false;
        }
        // Steps by the stated length. An address record whose name is a two-byte pointer takes 2 +
        // 10 + 4 = 16 bytes.
        a += d;
    }
    return true;
}

}  // namespace

DissectorDns::DissectorDns(DissectorRegistry& registry)
    : Dissector(registry, "Domain Name System Protocol", "DNS") {
    // Ids for the three kinds of subtree this dissector opens; the count passed below must match
    // this array.
    int* subtrees[] = {&m_flagsTreeId, &m_questionTreeId, &m_recordTreeId};
    registry.AssignFieldIds(subtrees, 3);
    RegisterIn(kDnsRegistrations);
}

void DissectorDns::Dissect(DissectFrame& frame, PacketInfo& info, ProtocolTree* tree) {
    const uint32_t m = frame.offset;
    info.protocol = "DNS";
    const uint16_t flags = frame.GetUint16(m + 2);
    // The last count ends the header, so a message cut anywhere in its first twelve bytes throws
    // here, before a node is added.
    const uint16_t counts[4] = {frame.GetUint16(m + 4), frame.GetUint16(m + 6), frame.GetUint16(m + 8),
                                frame.GetUint16(m + 10)};
    const bool response = (flags & 0x8000) != 0;
    info.info = response ? "Response" : "Query";
    if (response) {
        // The low four bits hold the reply code: flags 0x8183 give "Response, Status=No such
        // name". The question names are appended behind this.
        info.AppendInfo(", Status=%s", ProtocolTree::ValueToString(kReplyCodes, flags & 0xF, "Unknown Code"));
    }

    ProtocolTree* node = nullptr;
    if (tree) {
        // The length covers only the header for now and is widened at the end; if a read throws
        // before that, the node still covers captured bytes only.
        node = AddProtocolNode(tree, m, kDnsHeaderLength);
        node->SetValueV("%s, Qu=%u, An=%u, Au=%u, Ad=%u", response ? "Response" : "Query", counts[0],
                        counts[1], counts[2], counts[3]);
        AddHeaderFields(node, frame, m);
    }
    frame.offset = m + kDnsHeaderLength;

    // Every question and record takes at least five bytes and a read past the
    // captured bytes throws, so no count can make these loops outrun the message.
    // Kept per thread: once grown, decoding names allocates nothing.
    thread_local std::string name;
    // Runs without a tree too, because each question adds its name to the summary.
    for (uint32_t q = 0; q < counts[0]; ++q) {
        DecodeQuestion(frame, info, node, m, name);
    }
    // The list shows nothing of the records, so without a tree they are walked only
    // in a frame cut at capture: there a record may run into the cut, and the list
    // must carry the same cut mark as the tree. In a whole frame a damaged record
    // changes no column.
    if (node) {
        for (int section = 0; section < 3; ++section) {
            // counts[0] belongs to the questions, so section 0, the answers, uses counts[1].
            for (uint32_t r = 0; r < counts[section + 1]; ++r) {
                DecodeRecord(frame, node, m, kSections[section], name);
            }
        }
    } else if (frame.IsSliced() && !RecordsCaptured(frame, m, uint32_t(counts[1]) + counts[2] + counts[3], name)) {
        // Marks the cut without a throw. The offset has not moved over the records at this point.
        frame.cutAtCapture = true;
        return;
    }
    // Only the tree walk moves frame.offset over the records, so just here is it the end of the
    // message; without a tree it stays behind the questions.
    if (node) {
        node->length = frame.offset - m;
    }
}

void DissectorDns::AddHeaderFields(ProtocolTree* node, const DissectFrame& frame, uint32_t m) const {
    node->AddSubNode(&kDnsFields[DNS_ID], frame, m, 2);
    ProtocolTree* flags = node->AddSubNode(&kDnsFields[DNS_FLAGS], frame, m + 2, 2);
    flags->id = m_flagsTreeId;
    // Every child covers the same two bytes; the mask in its field entry picks out its bits.
    for (int field = DNS_RESPONSE; field <= DNS_RCODE; ++field) {
        flags->AddSubNode(&kDnsFields[field], frame, m + 2, 2);
    }
    for (int field = DNS_QUESTIONS; field <= DNS_ADD_RR; ++field) {
        // The counts follow the id and flags, two bytes each: DNS_AUTH_RR is third in the run and
        // lands at m + 4 + 2 * 2 = m + 8.
        node->AddSubNode(&kDnsFields[field], frame, m + 4 + 2 * (field - DNS_QUESTIONS), 2);
    }
}

void DissectorDns::DecodeQuestion(DissectFrame& frame, PacketInfo& info, ProtocolTree* node, uint32_t m,
                                  std::string& name) const {
    const uint32_t q = frame.offset;
    // Read before anything is appended, so a bad name leaves the summary as it was.
    const uint32_t n = ReadName(frame, m, q, name);
    info.AppendInfoText(", Name=");
    // Taken between the two appends, so that the marked range holds the name alone and not the
    // words before it. With several questions each name gets its own range.
    const size_t nameAt = info.info.size();
    info.AppendInfoText(name);
    info.MarkInfoName(nameAt, info.info.size());
    // A cut right behind the name throws only here, when the name is already part of the summary.
    const uint16_t type = frame.GetUint16(q + n);
    const uint16_t cls = frame.GetUint16(q + n + 2);
    // Type and class take two bytes each: a name of 17 bytes puts the type at q + 17, the class at
    // q + 19 and the next question or record at q + 21.
    frame.offset = q + n + 4;
    if (node) {
        ProtocolTree* question =
            node->AddSubNode("Question", "", FT_NONE, q, n + 4, m_questionTreeId);
        {
            // The inner scope ends the line before the finished value is marked below.
            TextLine line(question->ValueText());
            line.PutLiteral("name=");
            line.Put(name.data(), name.size());
            line.PutLiteral(", type=");
            line.PutDecimal(type);
            line.PutLiteral(", class=");
            line.PutDecimal(cls);
        }
        // The name and the dissector's own ASCII words: all of it by the name display.
        question->SetValueNamesHost();
        question->AddSubNode("Name", "dns.query.name", FT_STRING, q, n, -1, name)->SetValueNamesHost();
        question->AddSubNode(&kDnsFields[DNS_TYPE], frame, q + n, 2);
        question->AddSubNode(&kDnsFields[DNS_CLASS], frame, q + n + 2, 2);
    }
}

void DissectorDns::DecodeRecord(DissectFrame& frame, ProtocolTree* node, uint32_t m, const char* section,
                                std::string& name) const {
    const uint32_t start = frame.offset;
    // Added with length 0 before anything is read, so a record that throws partway stays in the
    // tree without claiming missing bytes. The real length is set once the data has been checked.
    ProtocolTree* record =
        node ? node->AddSubNode(section, "", FT_NONE, start, 0, m_recordTreeId) : nullptr;
    // The pointers in a name count from m, not from the record, which is why both positions are
    // passed.
    const uint32_t n = ReadName(frame, m, start, name);
    uint32_t a = start + n;
    const uint16_t type = frame.GetUint16(a);
    const uint16_t cls = frame.GetUint16(a + 2);
    const uint32_t ttl = frame.GetUint32(a + 4);
    const uint16_t d = frame.GetUint16(a + 8);
    if (record) {
        record->SetValueV("type=%u, class=%u, TTL=%u, length=%u", type, cls, ttl, d);
        record->AddSubNode("Name", "dns.query.domainName", FT_STRING, start, n, -1, name)->SetValueNamesHost();
        record->AddSubNode(&kDnsFields[DNS_TYPE], frame, a, 2);
        record->AddSubNode(&kDnsFields[DNS_CLASS], frame, a + 2, 2);
        record->AddSubNode(&kDnsFields[DNS_TTL], frame, a + 4, 4);
        record->AddSubNode(&kDnsFields[DNS_DATA_LENGTH], frame, a + 8, 2);
    }
    // Steps over type, class, TTL and data length to the first data byte.
    a += 10;
    // The data must be there: no node may cover bytes that were not captured.
    frame.GetPointer(a, d);
    // A record without data gets no data child, and the fixed reads of its type are skipped; they
    // would otherwise take bytes of the next record.
    if (d != 0) {
        DecodeRecordData(frame, record, m, type, a, d, name);
    }
    // Moves by the stated length, not by what DecodeRecordData used, so data of an unexpected
    // shape cannot shift the start of the next record.
    a += d;
    if (record) {
        record->length = a - start;
    }
    frame.offset = a;
}

void DissectorDns::DecodeRecordData(const DissectFrame& frame, ProtocolTree* record, uint32_t m,
                                    uint16_t type, uint32_t a, uint32_t d, std::string& name) const {
    // The reads stand outside the tests for record, so missing bytes throw whether or not nodes
    // are wanted. A case added here that reads more than d bytes, or follows a name, also needs
    // one in RecordDataCaptured.
    switch (type) {
        case 1: {
            const std::string address = VaeUtil::ToIPv4Address(frame.GetPointer(a, 4));
            if (record) {
                record->AddSubNode("Address", "dns.rr.data", FT_IPv4, a, d, -1, address);
            }
            break;
        }
        case 2:
        case 5:
            // The name may continue elsewhere in the message through a pointer, so its text can be
            // longer than d; the node covers the d data bytes of this record.
            ReadName(frame, m, a, name);
            if (record) {
                const bool ns = type == 2;
                record->AddSubNode(ns ? "Name Server" : "Canonical Name",
                                   ns ? "dns.rr.ns.name" : "dns.rr.cname", FT_STRING, a, d, -1, name)
                    ->SetValueNamesHost();
            }
            break;
        case 6: {
            const uint32_t k1 = ReadName(frame, m, a, name);
            if (record) {
                // Has to be added before the next ReadName, which overwrites name. It covers k1
                // bytes only, as the data holds more fields behind it.
                record->AddSubNode("MNAME", "dns.rr.soa.mname", FT_STRING, a, k1, -1, name)->SetValueNamesHost();
            }
            const uint32_t k2 = ReadName(frame, m, a + k1, name);
            if (record) {
                record->AddSubNode("RNAME", "dns.rr.soa.rname", FT_STRING, a + k1, k2, -1, name)->SetValueNamesHost();
            }
            // The numbers have no fixed place; they begin where the second name ends, at a + k1 +
            // k2.
            uint32_t s = a + k1 + k2;
            for (const auto& number : kSoaNumbers) {
                const uint32_t value = frame.GetUint32(s);
                if (record) {
                    ProtocolTree* child =
                        record->AddSubNode(number.name, number.abbrev, FT_UINT32, s, 4, -1);
                    // A refresh interval of 3600 is shown as "3600 seconds", while the serial
                    // stays a bare number.
                    child->SetValueV("%u%s", value, number.unit);
                }
                s += 4;
            }
            break;
        }
        // Types without a case of their own, such as an IPv6 address of 16 bytes, show only their
        // size: "(16 bytes)".
        default:
            if (record) {
                ProtocolTree* data =
                    record->AddSubNode("Data Area", "dns.rr.data", FT_NONE, a, d, -1);
                data->SetValueV("(%u bytes)", d);
            }
            break;
    }
}
