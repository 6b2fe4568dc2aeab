/*
 * Keeps the column table as constant rows and translates it once into the array of the single
 * instance, when Instance first runs. GetColumnInfo and FindColumn then only read that array, one
 * by code and the other by title. CellText uses no table at all: it picks the text conversion from
 * the column code alone.
 */
#include "gui/base/PacketColumn.h"

#include <wx/debug.h>
#include <wx/intl.h>
#include <wx/listbase.h>

#include "basekit/PacketInfo.h"
#include "gui/base/SharedHelpers.h"

namespace {

struct ColumnRow {
    const char* title;
    int32_t alignment;
    int32_t width;
};

// A row's position is its column code, so the order is fixed: "Protocol" is row 10 and "Summary"
// row 12, as kProtocolCode and kSummaryCode expect. wxTRANSLATE only marks a title for the
// catalogue; the constructor translates it.
constexpr ColumnRow kColumns[PacketColumn::kCount] = {
    {wxTRANSLATE("No."), wxLIST_FORMAT_RIGHT, 50},
    {wxTRANSLATE("Status"), wxLIST_FORMAT_CENTRE, 60},
    {wxTRANSLATE("Source"), wxLIST_FORMAT_LEFT, 135},
    {wxTRANSLATE("Destination"), wxLIST_FORMAT_LEFT, 135},
    {wxTRANSLATE("Src. MAC"), wxLIST_FORMAT_LEFT, 135},
    {wxTRANSLATE("Dst. MAC"), wxLIST_FORMAT_LEFT, 135},
    {wxTRANSLATE("Src. IP"), wxLIST_FORMAT_LEFT, 100},
    {wxTRANSLATE("Dst. IP"), wxLIST_FORMAT_LEFT, 100},
    {wxTRANSLATE("Src. Port"), wxLIST_FORMAT_RIGHT, 65},
    {wxTRANSLATE("Dst. Port"), wxLIST_FORMAT_RIGHT, 65},
    {wxTRANSLATE("Protocol"), wxLIST_FORMAT_LEFT, 75},
    {wxTRANSLATE("Length"), wxLIST_FORMAT_RIGHT, 60},
    {wxTRANSLATE("Summary"), wxLIST_FORMAT_LEFT, 350},
    {wxTRANSLATE("Rel. Time"), wxLIST_FORMAT_RIGHT, 90},
    {wxTRANSLATE("Delta Time"), wxLIST_FORMAT_RIGHT, 80},
    {wxTRANSLATE("Abs. Time"), wxLIST_FORMAT_RIGHT, 190},
};

}  // namespace

PacketColumn& PacketColumn::Instance() {
    static PacketColumn table;
    return table;
}

PacketColumn::PacketColumn() {
    for (int code = 0; code < kCount; ++code) {
        m_columns[code] = {wxGetTranslation(kColumns[code].title), kColumns[code].alignment, kColumns[code].width};
    }
}

const PacketColumnInfo* PacketColumn::GetColumnInfo(int32_t code) const {
    if (code < 0 || code >= kCount) {
        wxFAIL_MSG("packet column code out of range");
        return nullptr;
    }
    return &m_columns[code];
}

// Compares translated titles, so title must be in the language the table was built in.
unsigned PacketColumn::FindColumn(const wxString& title) const {
    for (unsigned code = 0; code < kCount; ++code) {
        if (m_columns[code].title == title) {
            return code;
        }
    }
    return 0;
}

wxString PacketColumn::CellText(int code, std::string_view text) {
    // 2 "Source" to 7 "Dst. IP".
    constexpr int kFirstAddress = 2;
    constexpr int kLastAddress = 7;
    if (code >= kFirstAddress && code <= kLastAddress) {
        return NameToWxString(text);
    }
    if (code != kSummaryCode) {
        return ProseToWxString(text);
    }
    wxString shown;
    // Each part is converted by itself, so a host name gets the name display while the words
    // around it stay prose.
    PacketInfo::ForEachSummaryPart(text, [&shown](std::string_view part, bool namesHost) {
        shown += namesHost ? NameToWxString(part) : ProseToWxString(part);
    });
    return shown;
}
