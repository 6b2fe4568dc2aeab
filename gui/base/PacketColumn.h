#pragma once

// The catalogue of the sixteen packet-list columns, indexed by the summary column
// code of the dissection front end (0 "No." to 15 "Abs. Time"): title, header
// alignment and default width. The packet list builds its header from it, the
// options' Decode page names the columns by their code. One table per process,
// built on first use with the titles of the language active then; read-only
// afterwards. GUI thread.

#include <wx/string.h>

#include <cstdint>
#include <string_view>

struct PacketColumnInfo {
    wxString title;     // translated
    int32_t alignment;  // 0 left, 1 right, 2 centre (wxListColumnFormat)
    int32_t width;      // pixels
};

class PacketColumn {
public:
    static constexpr int kCount = 16;
    // The summary code that keys the protocol colours.
    static constexpr int kProtocolCode = 10;
    static constexpr int kNumberCode = 0;
    static constexpr int kSummaryCode = 12;
    static constexpr int kRelTimeCode = 13;
    static constexpr int kDeltaTimeCode = 14;
    static constexpr int kAbsTimeCode = 15;

    static PacketColumn& Instance();

    // The text of a column of code from the wire, shown by the display for its
    // kind: the addresses and names of Source, Destination and the MAC and IP
    // columns by the name display, the rest (the summary a dissector writes of a
    // subject or a title) as prose (gui/base/SharedHelpers.h), but for the names a
    // summary cell marks (PacketInfo::SummaryCell), each by the name display.
    static wxString CellText(int code, std::string_view text);

    // The entry of code, null (after an assertion report) for a code outside 0..15.
    const PacketColumnInfo* GetColumnInfo(int32_t code) const;
    // The code of the first entry whose title equals title exactly; 0 when none does.
    unsigned FindColumn(const wxString& title) const;
    unsigned GetCount() const { return kCount; }

private:
    PacketColumn();

    PacketColumnInfo m_columns[kCount];
};
