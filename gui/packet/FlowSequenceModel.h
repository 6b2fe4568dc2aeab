#pragma once

// The sequence of one application flow of a trace file: one row per packet of the
// flow (at most 10000, in packet order), the client on the left and the server on
// the right, each packet's summary as the message, and beside it the packet's
// number, length and three times. Rows are summarised on demand through a row
// cache. GUI thread only.

#include <cstdint>
#include <string>
#include <vector>

#include "gui/packet/PacketRowCache.h"
#include "gui/packet/SequenceModel.h"

class AppFlow;
class IDissectEngine;
class IVaEngine;
class PageContext;

class FlowSequenceModel : public SequenceModel, public PacketRowCache::Owner {
public:
    static constexpr uint32_t kMaxPackets = 10000;

    // Takes the page's engines (not owned); no flow, no rows.
    explicit FlowSequenceModel(PageContext* page);

    // Shows this flow (not owned; null: none) and tells the grid of the change in rows.
    void SetFlow(const AppFlow* flow);
    // The packet's position in the trace file; 0 for a row outside the list.
    uint32_t GetPacketIndex(int row) const;

    int GetNumberRows() override { return int(m_packets.size()); }
    int GetNumberCols() override { return 7; }
    wxString GetValue(int row, int col) override;
    wxString GetColLabelValue(int col) override;
    wxString GetMessageText(int row, int col) override;
    int GetColWidth(int col) override;
    wxString GetColSample(int col) override;
    bool IsLeftToRight(int row) override;

    void FillRow(int32_t row, PacketRow& record) override;

private:
    const std::string& Text(int row, size_t index);
    wxString PartyName(uint32_t attribute) const;

    IVaEngine* m_engine;
    IDissectEngine* m_source;
    // A raw flow pointer, outside any RecordCursor: safe only because the chart is
    // made on trace-file pages alone, whose engines are never reset, so the flow
    // lives as long as the page.
    const AppFlow* m_flow = nullptr;
    std::string m_serverText;
    std::vector<uint32_t> m_packets;
    PacketRowCache m_cache;
};
