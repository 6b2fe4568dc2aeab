/*
 * Turns an application's statistics, or the attributes of one flow, into the labels and value
 * texts of small two-column tables. A constructor passes a fixed label array to AppCounterTable,
 * which translates and indents it once; later GetValue takes a row number, picks the statistic or
 * attribute for it and formats the figure read at that moment. Only the row number ties a label to
 * its value, so a label array and the GetValue that serves it have to change together. The flow
 * tables ask their cursor for the flow at each call instead of keeping the pointer, which lets a
 * table outlive the flow's record and turn blank.
 */
#include "gui/hosts/AppCounters.h"

#include <wx/intl.h>

#include <cmath>
#include <iterator>

#include "basekit/VaeUtil.h"
#include "gui/base/SharedHelpers.h"
#include "probecore/include/AppFlow.h"
#include "probecore/include/AppObject.h"
#include "probecore/include/NameResolver.h"

namespace {

using LabelRow = AppCounterTable::LabelRow;

// The order is that of the cases in AppObjCounter::GetValue. Its default case stands for row 11,
// so a row appended here without a case of its own would repeat the recycled flow count.
constexpr LabelRow kAppRows[] = {
    {wxTRANSLATE("Packets"), 0},
    {wxTRANSLATE("Bytes"), 0},
    {wxTRANSLATE("Current Utilization"), 0},
    {wxTRANSLATE("Max Utilization"), 0},
    {wxTRANSLATE("Average Utilization"), 0},
    {wxTRANSLATE("Current Bandwidth"), 0},
    {wxTRANSLATE("Max Bandwidth"), 0},
    {wxTRANSLATE("Average Bandwidth"), 0},
    {wxTRANSLATE("Retries"), 0},
    {wxTRANSLATE("Total Flows"), 0},
    {wxTRANSLATE("Current Flows"), 0},
    {wxTRANSLATE("Recycled Flows"), 0},
};

// Row r shows statistic 1000 + r.
constexpr LabelRow kDnsRows[] = {
    {wxTRANSLATE("Total Queries"), 0},      {wxTRANSLATE("Standard Queries"), 1},
    {wxTRANSLATE("Forward Queries"), 2},    {wxTRANSLATE("Reverse Queries"), 2},
    {wxTRANSLATE("Inverse Queries"), 1},    {wxTRANSLATE("Server Status"), 1},
    {wxTRANSLATE("Zone Change Notify"), 1}, {wxTRANSLATE("Dynamic Update"), 1},
    {wxTRANSLATE("Successful Queries"), 0}, {wxTRANSLATE("Total Failed Queries"), 0},
    {wxTRANSLATE("Format Error"), 1},       {wxTRANSLATE("Server Failure"), 1},
    {wxTRANSLATE("No Such Name"), 1},       {wxTRANSLATE("Not Implemented"), 1},
    {wxTRANSLATE("Refused"), 1},            {wxTRANSLATE("Not Authoritative"), 1},
    {wxTRANSLATE("Name Out Of Zone"), 1},
};

// Rows 0-3 show statistics 1000-1003, rows 4 on 1005 on (1004 is the page count).
constexpr LabelRow kHttpRows[] = {
    {wxTRANSLATE("Total Requested URIs"), 0},
    {wxTRANSLATE("GET Request"), 1},
    {wxTRANSLATE("POST Request"), 1},
    {wxTRANSLATE("PUT Request"), 1},
    {wxTRANSLATE("Total Errors"), 0},
    {wxTRANSLATE("Client Errors"), 0},
    {wxTRANSLATE("Bad Request"), 1},
    {wxTRANSLATE("Unauthorized"), 1},
    {wxTRANSLATE("Forbidden"), 1},
    {wxTRANSLATE("Not Found"), 1},
    {wxTRANSLATE("Method Not Allowed"), 1},
    {wxTRANSLATE("Not Acceptable"), 1},
    {wxTRANSLATE("Proxy Authentication Required"), 1},
    {wxTRANSLATE("Request Timeout"), 1},
    {wxTRANSLATE("Confict"), 1},
    {wxTRANSLATE("Length Required"), 1},
    {wxTRANSLATE("Request-URI Too Long"), 1},
    {wxTRANSLATE("Unsupported Media Type"), 1},
    {wxTRANSLATE("Server Errors"), 0},
    {wxTRANSLATE("Internal Server Error"), 1},
    {wxTRANSLATE("Not Implemented"), 1},
    {wxTRANSLATE("Bad Gateway"), 1},
    {wxTRANSLATE("Service Unavailable"), 1},
    {wxTRANSLATE("Gateway Timeout"), 1},
    {wxTRANSLATE("Version Not Supported"), 1},
};

// The last six apply to a TCP flow only.
constexpr LabelRow kHostRows[] = {
    {wxTRANSLATE("Host Name"), 0},    {wxTRANSLATE("IP Address"), 0},     {wxTRANSLATE("MAC Address"), 0},
    {wxTRANSLATE("Port"), 0},         {wxTRANSLATE("Packets Sent"), 0},   {wxTRANSLATE("Bytes Sent"), 0},
    {wxTRANSLATE("TCP Max Window"), 0}, {wxTRANSLATE("TCP Min Window"), 0},
};
// A flow that is not TCP gets rows 0 to 5, Host Name to Bytes Sent. The two window rows have to
// stay last, because a shorter count can only cut rows off the end.
constexpr int kHostUdpRows = 6;

constexpr LabelRow kGlobalRows[] = {
    {wxTRANSLATE("Start Time"), 0},
    {wxTRANSLATE("Last Update Time"), 0},
    {wxTRANSLATE("Duration"), 0},
    {wxTRANSLATE("Status"), 0},
    {wxTRANSLATE("Max Packet Size"), 0},
    {wxTRANSLATE("Min Packet Size"), 0},
    {wxTRANSLATE("Average Packet Size"), 0},
    {wxTRANSLATE("Transport Protocol"), 0},
    {wxTRANSLATE("TCP Connection Setup Time"), 0},
    {wxTRANSLATE("TCP Retries"), 0},
};
// Leaves out rows 8 and 9, the set-up time and the TCP retries, for a flow that is not TCP; they
// too have to stay at the end.
constexpr int kGlobalUdpRows = 8;

// The rows are not in the order of the attribute numbers: they read string 5, integer 11, then
// strings 6, 7 and 8.
constexpr LabelRow kDnsFlowRows[] = {
    {wxTRANSLATE("Query Name"), 0},  {wxTRANSLATE("Query ID"), 0},     {wxTRANSLATE("Operate Code"), 0},
    {wxTRANSLATE("Reply Code"), 0},  {wxTRANSLATE("First Answer"), 0},
};

constexpr LabelRow kHttpFlowRows[] = {
    {wxTRANSLATE("First URL"), 0},  {wxTRANSLATE("GET Request"), 0}, {wxTRANSLATE("POST Request"), 0},
    {wxTRANSLATE("PUT Request"), 0}, {wxTRANSLATE("Last Error"), 0}, {wxTRANSLATE("Server Type"), 0},
    {wxTRANSLATE("Agent Type"), 0},
};

constexpr LabelRow kQqFlowRows[] = {
    {wxTRANSLATE("QQ Number"), 0},
    {wxTRANSLATE("Client Version"), 0},
    {wxTRANSLATE("Last Command"), 0},
};

// The value is already a percentage and is not scaled: 12.5 gives "12.50%". An infinity or NaN, as
// a division by zero yields, shows as zero instead of "inf" or "nan".
wxString Percent(double value) {
    return std::isfinite(value) ? wxString::Format("%.2f%%", value) : wxString("0.00%");
}

// Takes kilobits per second and never moves to a larger unit: 2500 gives "2500.00 kbps". Values
// that are not finite show as zero, as in Percent.
wxString Kbps(double value) {
    return std::isfinite(value) ? wxString::Format("%.2f kbps", value) : wxString("0.00 kbps");
}

wxString TimeText(uint64_t ns) {
    return ProseToWxString(VaeUtil::ToAbsTimeString(ns, 1));
}

// "%u", "N/A" for 0.
wxString NumberOrNA(uint32_t value, const char* format) {
    // The format must hold exactly one conversion, for an unsigned int, since the value is its
    // only argument.
    return value == 0 ? wxString("N/A") : wxString::Format(format, value);
}

// No flow counts as not TCP, so the constructors can ask before they know whether the cursor still
// gives one; the table then has the shorter set of rows.
bool IsTcp(const AppFlow* flow) {
    return flow != nullptr && flow->GetBoolAttr(AppFlow::FLOW_BOOL_TCP);
}

}  // namespace

wxString FormatSetupTime(uint64_t ns) {
    // Has to come before the arithmetic, which would turn the marker into a huge but ordinary
    // looking number of milliseconds.
    if (ns == UINT64_MAX) {
        return "N/A";
    }
    // For 12345678 ns the whole part is 12 and the rest 345678; adding 5 and dividing by 10 rounds
    // that to 34568, which gives "12.34568 ms".
    uint64_t whole = ns / 1000000;
    // Five decimals of a millisecond are units of 10 ns; a rounding up to a whole
    // millisecond carries.
    uint64_t fraction = (ns % 1000000 + 5) / 10;
    // The largest rest, 999999, gives (999999 + 5) / 10 = 100000, so the fraction can reach this
    // value but not pass it, and testing for equality is enough. Without the carry, 5999999 ns
    // would print six digits after the point and read as 5.1 ms instead of 6 ms.
    if (fraction == 100000) {
        ++whole;
        fraction = 0;
    }
    wxString text = FormatCount64(whole);
    if (fraction != 0) {
        // Padding to five digits keeps the zeros after the point: 1000500 ns leaves a fraction of
        // 50, written "00050" and trimmed to "0005", so the text is "1.0005 ms". The loop ends
        // because a fraction other than 0 has a digit other than 0.
        wxString digits = wxString::Format("%05u", unsigned(fraction));
        while (digits.EndsWith("0")) {
            digits.RemoveLast();
        }
        text << "." << digits;
    }
    return text + " ms";
}

Address FlowAddress(const std::string& bytes) {
    // The length alone decides the kind, so the same function serves the IP and the MAC
    // attributes, and an attribute without bytes falls to the default.
    switch (bytes.size()) {
        case 4: return Address(Address::IPV4, bytes.data());
        case 6: return Address(Address::MAC, bytes.data());
        case 16: return Address(Address::IPV6, bytes.data());
        default: return Address();
    }
}

AppCounterTable::AppCounterTable(const wxString& title, int firstWidth, int secondWidth, const LabelRow* rows,
                                 int count)
    : GroupCounter(title, firstWidth, secondWidth) {
    m_labels.reserve(size_t(count));
    for (int i = 0; i < count; ++i) {
        // The blanks are put before the translated text, so the catalogue keys carry no
        // indentation; level 2 gives eight blanks. The text is fixed here, and a later change of
        // language does not reach a table already made.
        m_labels.push_back(wxString(' ', size_t(rows[i].level) * 4) + wxGetTranslation(rows[i].label));
    }
}

AppObjCounter::AppObjCounter(AppObject* application)
    : AppCounterTable(_("General"), 350, 350, kAppRows, int(std::size(kAppRows))), m_application(application) {}

wxString AppObjCounter::GetValue(int row) {
    if (!HasRow(row) || m_application == nullptr) {
        return wxString();
    }
    // Counts pass through NearestCount on their way to the integer formatters, while utilization
    // and bandwidth go to Percent and Kbps as they are and keep their fraction.
    auto statistic = [this](uint32_t counter) { return m_application->GetStatistic(counter); };
    switch (row) {
        case 0: return FormatCount64(NearestCount(statistic(AppObject::APP_PACKETS)));
        case 1: return FormatByteSize(NearestCount(statistic(AppObject::APP_BYTES)));
        case 2: return Percent(statistic(AppObject::APP_CURRENT_UTILIZATION));
        case 3: return Percent(statistic(AppObject::APP_MAX_UTILIZATION));
        case 4: return Percent(statistic(AppObject::APP_AVERAGE_UTILIZATION));
        case 5: return Kbps(statistic(AppObject::APP_CURRENT_BANDWIDTH));
        case 6: return Kbps(statistic(AppObject::APP_MAX_BANDWIDTH));
        case 7: return Kbps(statistic(AppObject::APP_AVERAGE_BANDWIDTH));
        case 8: return FormatCount64(NearestCount(statistic(AppObject::APP_RETRIES)));
        case 9: return FormatCount64(NearestCount(statistic(AppObject::APP_TOTAL_FLOWS)));
        case 10: return FormatCount64(NearestCount(statistic(AppObject::APP_CURRENT_FLOWS)));
        default: return FormatCount64(NearestCount(statistic(AppObject::APP_RECYCLED_FLOWS)));
    }
}

AppObjDnsCounter::AppObjDnsCounter(AppObject* application)
    : AppCounterTable(_("DNS Statistics"), 200, 200, kDnsRows, int(std::size(kDnsRows))),
      m_application(application) {}

wxString AppObjDnsCounter::GetValue(int row) {
    if (!HasRow(row) || m_application == nullptr) {
        return wxString();
    }
    // Row 0 reads 1000 and the last row, 16, reads 1016. A label inserted in the middle would
    // shift the rows after it to the wrong statistic, and one appended would read 1017, which the
    // address list uses to notice changes.
    return FormatCount64(NearestCount(m_application->GetStatistic(1000 + uint32_t(row))));
}

AppObjHttpCounter::AppObjHttpCounter(AppObject* application)
    : AppCounterTable(_("HTTP Statistics"), 200, 200, kHttpRows, int(std::size(kHttpRows))),
      m_application(application) {}

wxString AppObjHttpCounter::GetValue(int row) {
    if (!HasRow(row) || m_application == nullptr) {
        return wxString();
    }
    // Skips 1004: row 3 reads 1003, row 4 reads 1005 and the last row, 24, reads 1025.
    const uint32_t counter = row < 4 ? 1000 + uint32_t(row) : 1001 + uint32_t(row);
    return FormatCount(static_cast<unsigned>(NearestCount(m_application->GetStatistic(counter))));
}

HeldFlow LoneFlow(AppFlow* flow) {
    HeldFlow held(nullptr);
    if (flow != nullptr) {
        // A null flow is left out instead of being stored as a record. As no application reset can
        // end the hold on a flow that is stored, the flow has to outlive the tables made from this
        // cursor.
        held.Records().push_back(flow);
    }
    return held;
}

AppFlowHostCounter::AppFlowHostCounter(const wxString& title, const HeldFlow& flow, NameResolver* resolver, bool server)
    : AppCounterTable(title, 100, 130, kHostRows, IsTcp(flow.At(0)) ? int(std::size(kHostRows)) : kHostUdpRows),
      m_flow(flow),
      m_resolver(resolver),
      m_server(server) {}

wxString AppFlowHostCounter::GetValue(int row) {
    // Fetched anew at each call, because a reset between two paints makes the earlier pointer
    // invalid; the null test below has to precede the reads.
    const AppFlow* flow = m_flow.At(0);
    if (!HasRow(row) || flow == nullptr) {
        return wxString();
    }
    const bool s = m_server;
    switch (row) {
        case 0: {
            const Address address =
                FlowAddress(flow->GetStringAttr(s ? AppFlow::FLOW_STRING_SERVER_IP : AppFlow::FLOW_STRING_CLIENT_IP));
            // With a resolver the row shows whatever name it gives for the address; without one it
            // repeats the text of row 1.
            return m_resolver != nullptr ? m_resolver->GetName(address) : FormatAddress(address);
        }
        case 1:
            return FormatAddress(
                FlowAddress(flow->GetStringAttr(s ? AppFlow::FLOW_STRING_SERVER_IP : AppFlow::FLOW_STRING_CLIENT_IP)));
        case 2:
            return FormatAddress(FlowAddress(
                flow->GetStringAttr(s ? AppFlow::FLOW_STRING_SERVER_MAC : AppFlow::FLOW_STRING_CLIENT_MAC)));
        case 3:
            return wxString::Format(
                "%u", flow->GetIntAttr(s ? AppFlow::FLOW_INT_SERVER_PORT : AppFlow::FLOW_INT_CLIENT_PORT));
        // The engine counts by direction, not by sender: what the server sent is what went to the
        // client, so the server's table reads the TO_CLIENT attribute and the client's the
        // TO_SERVER one.
        case 4:
            return FormatCount64(
                flow->GetU64Attr(s ? AppFlow::FLOW_U64_PACKETS_TO_CLIENT : AppFlow::FLOW_U64_PACKETS_TO_SERVER));
        case 5:
            return FormatByteSize(
                flow->GetU64Attr(s ? AppFlow::FLOW_U64_BYTES_TO_CLIENT : AppFlow::FLOW_U64_BYTES_TO_SERVER));
        // Crossed like the packet counts, since a TCP segment carries the receive window of the
        // host that sends it. Rows 6 and 7 exist only when the flow was TCP at construction.
        case 6:
            return FormatCountOrNA(flow->GetIntAttr(s ? AppFlow::FLOW_INT_MAX_WINDOW_TO_CLIENT
                                                        : AppFlow::FLOW_INT_MAX_WINDOW_TO_SERVER));
        default:
            return FormatCountOrNA(flow->GetIntAttr(s ? AppFlow::FLOW_INT_MIN_WINDOW_TO_CLIENT
                                                        : AppFlow::FLOW_INT_MIN_WINDOW_TO_SERVER));
    }
}

AppFlowClientCounter::AppFlowClientCounter(const HeldFlow& flow, NameResolver* resolver)
    : AppFlowHostCounter(_("Client"), flow, resolver, false) {}

AppFlowServerCounter::AppFlowServerCounter(const HeldFlow& flow, NameResolver* resolver)
    : AppFlowHostCounter(_("Server"), flow, resolver, true) {}

AppFlowGlobalCounter::AppFlowGlobalCounter(const HeldFlow& flow)
    : AppCounterTable(_("Global"), 150, 130, kGlobalRows,
                      IsTcp(flow.At(0)) ? int(std::size(kGlobalRows)) : kGlobalUdpRows),
      m_flow(flow) {}

wxString AppFlowGlobalCounter::GetValue(int row) {
    const AppFlow* flow = m_flow.At(0);
    if (!HasRow(row) || flow == nullptr) {
        return wxString();
    }
    switch (row) {
        case 0: return TimeText(flow->GetU64Attr(AppFlow::FLOW_U64_FIRST_TIME));
        case 1: return TimeText(flow->GetU64Attr(AppFlow::FLOW_U64_LAST_TIME));
        case 2:
            return ProseToWxString(VaeUtil::ToDelTimeString(flow->GetU64Attr(AppFlow::FLOW_U64_FIRST_TIME),
                                                       flow->GetU64Attr(AppFlow::FLOW_U64_LAST_TIME), 2));
        case 3: return flow->GetBoolAttr(AppFlow::FLOW_BOOL_ACTIVE) ? _("Active") : _("Completed");
        case 4: return FormatCount(flow->GetIntAttr(AppFlow::FLOW_INT_MAX_LENGTH));
        case 5: return FormatCount(flow->GetIntAttr(AppFlow::FLOW_INT_MIN_LENGTH));
        case 6: return FormatCount(flow->GetIntAttr(AppFlow::FLOW_INT_AVERAGE_SIZE));
        // The flag knows two states, so a flow without it is labelled UDP.
        case 7: return flow->GetBoolAttr(AppFlow::FLOW_BOOL_TCP) ? "TCP" : "UDP";
        // A flow whose set-up time has all bits set shows "N/A" here; the row exists only in a
        // table made for a TCP flow.
        case 8: return FormatSetupTime(flow->GetU64Attr(AppFlow::FLOW_U64_SETUP_TIME));
        default: return FormatCount(flow->GetIntAttr(AppFlow::FLOW_INT_RETRIES));
    }
}

AppFlowDnsCounter::AppFlowDnsCounter(const HeldFlow& flow)
    : AppCounterTable("DNS", 90, 150, kDnsFlowRows, int(std::size(kDnsFlowRows))), m_flow(flow) {}

wxString AppFlowDnsCounter::GetValue(int row) {
    const AppFlow* flow = m_flow.At(0);
    if (!HasRow(row) || flow == nullptr) {
        return wxString();
    }
    // The attribute numbers are reused by protocol: integer 11 is the query ID here, the GET count
    // in the HTTP table and the QQ number in the QQ table. No table checks the protocol, so the
    // caller must choose the one that fits the flow.
    switch (row) {
        case 0: return NameToWxString(flow->GetStringAttr(5));
        case 1: return wxString::Format("%u", flow->GetIntAttr(11));
        case 2: return ProseToWxString(flow->GetStringAttr(6));
        case 3: return ProseToWxString(flow->GetStringAttr(7));
        // The first answer takes the same path as the query name, NameToWxString, while the
        // operate and reply codes are shown as prose.
        default: return NameToWxString(flow->GetStringAttr(8));
    }
}

AppFlowHttpCounter::AppFlowHttpCounter(const HeldFlow& flow)
    : AppCounterTable("HTTP", 90, 260, kHttpFlowRows, int(std::size(kHttpFlowRows))), m_flow(flow) {}

wxString AppFlowHttpCounter::GetValue(int row) {
    const AppFlow* flow = m_flow.At(0);
    if (!HasRow(row) || flow == nullptr) {
        return wxString();
    }
    // Neither the integers nor the strings follow the row order: POST reads 13 and PUT 12, and
    // Server Type reads string 8 before Agent Type reads 7. A formula on the row number would swap
    // them.
    switch (row) {
        case 0: return UrlToWxString(flow->GetStringAttr(5));
        case 1: return FormatCount(flow->GetIntAttr(11));  // GET
        case 2: return FormatCount(flow->GetIntAttr(13));  // POST
        case 3: return FormatCount(flow->GetIntAttr(12));  // PUT
        case 4: return ProseToWxString(flow->GetStringAttr(6));
        case 5: return ProseToWxString(flow->GetStringAttr(8));
        default: return ProseToWxString(flow->GetStringAttr(7));
    }
}

AppFlowQQCounter::AppFlowQQCounter(const HeldFlow& flow)
    : AppCounterTable(_("QQ"), 90, 150, kQqFlowRows, int(std::size(kQqFlowRows))), m_flow(flow) {}

wxString AppFlowQQCounter::GetValue(int row) {
    const AppFlow* flow = m_flow.At(0);
    if (!HasRow(row) || flow == nullptr) {
        return wxString();
    }
    // A zero shows as "N/A" in these rows. The hexadecimal ones are padded to at least four
    // digits: 10 gives "0x000A", and a larger value such as 0x12345 is printed in full.
    switch (row) {
        case 0: return NumberOrNA(flow->GetIntAttr(11), "%u");
        case 1: return NumberOrNA(flow->GetIntAttr(12), "0x%04X");
        default: return NumberOrNA(flow->GetIntAttr(13), "0x%04X");
    }
}
