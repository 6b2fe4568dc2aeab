/*
 * Feeds a grid with the packets of one flow. SetFlow fetches the packet list and the server's
 * address text, then reports the change in row count to the view; after that the grid pulls cells
 * as it needs them. A cell request goes through Text to the row cache, which relies on FillRow to
 * summarise the row into eight strings, and kColumnString picks the one a column shows. The
 * destination string of the same record decides which way a message runs.
 */
#include "gui/packet/FlowSequenceModel.h"

#include <wx/intl.h>

#include "gui/base/PacketColumn.h"
#include "gui/base/PageContext.h"
#include "gui/base/SharedHelpers.h"
#include "probecore/include/AppFlow.h"
#include "probecore/include/IDissectEngine.h"
#include "probecore/include/IVaEngine.h"
#include "probecore/include/NameResolver.h"

namespace {

// The summary codes of one row, in this order: No., Length, Src. IP, Dst. IP,
// Delta Time, Rel. Time, Abs. Time, Summary.
const std::vector<int> kRowCodes = {0, 11, 6, 7, 14, 13, 15, 12};
// Positions in kRowCodes, and so in a filled record: 3 holds code 7 (Dst. IP), 7 holds code 12
// (Summary). Reordering kRowCodes means changing these and kColumnString too.
constexpr size_t kDstIp = 3;
constexpr size_t kSummary = 7;

// Grid column -> string of the row record (the message column shows the summary).
constexpr size_t kColumnString[7] = {0, 1, kSummary, 0, 4, 5, 6};
// Abs. Time is 190 wide, as in the packet list: 180 cuts the year off in this font.
constexpr int kColumnWidth[7] = {40, 50, 220, 220, 90, 90, 190};

}  // namespace

FlowSequenceModel::FlowSequenceModel(PageContext* page)
    : SequenceModel(2, 2), m_engine(page->GetEngine()), m_source(page->GetDissectEngine()), m_cache(this) {}

void FlowSequenceModel::SetFlow(const AppFlow* flow) {
    const int before = GetNumberRows();
    m_flow = flow;
    m_packets.clear();
    // Cached rows are keyed by row number alone, so they must go with the old packet list.
    m_cache.Clear();
    m_serverText.clear();
    if (flow != nullptr && m_engine != nullptr) {
        m_engine->GetFlowPackets(flow, m_packets, kMaxPackets);
        m_serverText = AddressFromBytes(flow->GetStringAttr(AppFlow::FLOW_STRING_SERVER_IP)).ToString();
    }
    const int after = GetNumberRows();
    if (GetView() == nullptr || after == before) {
        return;
    }
    if (after > before) {
        wxGridTableMessage appended(this, wxGRIDTABLE_NOTIFY_ROWS_APPENDED, after - before);
        GetView()->ProcessTableMessage(appended);
    } else {
        // Going from 10 rows to 4 reports six rows deleted from position 4. The model already
        // holds the new list when the grid is told.
        wxGridTableMessage deleted(this, wxGRIDTABLE_NOTIFY_ROWS_DELETED, after, before - after);
        GetView()->ProcessTableMessage(deleted);
    }
}

uint32_t FlowSequenceModel::GetPacketIndex(int row) const {
    return row >= 0 && size_t(row) < m_packets.size() ? m_packets[size_t(row)] : 0;
}

void FlowSequenceModel::FillRow(int32_t row, PacketRow& record) {
    if (m_source == nullptr || m_source->FillSummary(uint32_t(row), m_packets, kRowCodes, record) != RESULT_OK) {
        // A failed summary leaves an empty record, not a partly filled one.
        record.clear();
    }
}

const std::string& FlowSequenceModel::Text(int row, size_t index) {
    // The hint for this single row comes first, so that the cache can have the row ready before
    // its string is read.
    m_cache.OnCacheHint(row, row);
    return m_cache.GetText(row, index);
}

wxString FlowSequenceModel::GetValue(int row, int col) {
    // Column 3 has no string of its own; its 0 in kColumnString is only a filler that this test
    // keeps from being looked up.
    if (col < 0 || col >= 7 || col == 3) {
        return wxString();
    }
    return PacketColumn::CellText(kRowCodes[kColumnString[col]], Text(row, kColumnString[col]));
}

wxString FlowSequenceModel::GetMessageText(int row, int col) {
    return IsMessageColumn(col) ? PacketColumn::CellText(kRowCodes[kSummary], Text(row, kSummary)) : wxString();
}

int FlowSequenceModel::GetColWidth(int col) {
    return col >= 0 && col < 7 ? kColumnWidth[col] : 0;
}

wxString FlowSequenceModel::GetColSample(int col) {
    // The times of a nanosecond trace, a day long; digits are equally wide.
    switch (col) {
        case 0: return "0000000";
        case 1: return "00000";
        case 4:
        case 5: return "00000.000000000";
        case 6: return "0000-00-00 00:00:00.000000000";
        default: return wxString();
    }
}

bool FlowSequenceModel::IsLeftToRight(int row) {
    // Compares texts, not addresses, so m_serverText must be written the same way as the engine's
    // Dst. IP string.
    return Text(row, kDstIp) == m_serverText;
}

wxString FlowSequenceModel::PartyName(uint32_t attribute) const {
    NameResolver* resolver = m_engine != nullptr ? m_engine->GetNameResolver() : nullptr;
    // Needs a flow: GetColLabelValue returns early without one.
    const Address address = AddressFromBytes(m_flow->GetStringAttr(attribute));
    return resolver != nullptr ? resolver->GetName(address) : NameToWxString(address.ToString());
}

wxString FlowSequenceModel::GetColLabelValue(int col) {
    if (m_flow == nullptr) {
        return wxString();
    }
    switch (col) {
        case 0: return "No.";
        case 1: return _("Length");
        case 2: return PartyName(AppFlow::FLOW_STRING_CLIENT_IP);
        case 3: return PartyName(AppFlow::FLOW_STRING_SERVER_IP);
        case 4: return _("Delta Time");
        case 5: return _("Rel. Time");
        case 6: return _("Abs. Time");
        default: return wxString();
    }
}
