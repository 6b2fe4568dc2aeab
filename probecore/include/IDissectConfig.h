#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "probecore/include/ConfigBase.h"
#include "probecore/include/ProbeCoreExport.h"

// One column of the packet list.
struct PktListColumn {
    int32_t colId = 0;  // summary column code 0 to 15 of the dissection engine
    bool display = true;

    bool operator==(const PktListColumn&) const = default;
};

// The row colours of one protocol; colours 0x00RRGGBB (red in bits 16 to 23, green
// 8 to 15, blue 0 to 7).
struct ProtocolColor {
    std::string protocol;  // a name of DissectEngine::GetSupportedProtocols
    uint32_t foreColor = 0;
    uint32_t backColor = 0;

    bool operator==(const ProtocolColor&) const = default;
};

// How the packet list shows decoded packets ("dissect.xml"): its columns in display
// order, the row colours by protocol and whether rows are coloured at all.
class PROBECORE_API IDissectConfig : public ConfigBase {
public:
    // The number of summary columns; a loaded list with fewer gains the missing
    // codes, hidden, at its end (and the component is then marked changed).
    static constexpr int kColumnCount = 16;

    // Appends the protocol names the dissectors decode; out is not cleared.
    virtual void GetSupportedProtocols(std::vector<std::string>& out) const = 0;
    // These replace the vector's contents.
    virtual void GetColumns(std::vector<PktListColumn>& out) const = 0;
    virtual void GetDefaultColumns(std::vector<PktListColumn>& out) const = 0;
    // Appends the codes of the shown columns in display order; out is not cleared.
    virtual void GetShownColumns(std::vector<int>& out) const = 0;
    // Stores the columns and marks the component changed unless they equal the
    // stored ones entry by entry.
    virtual void SetColumns(const std::vector<PktListColumn>& columns) = 0;
    virtual void GetProtocolColors(std::vector<ProtocolColor>& out) const = 0;
    virtual void SetProtocolColors(const std::vector<ProtocolColor>& colors) = 0;
    virtual bool IsColorize() const = 0;
    virtual void SetColorize(bool colorize) = 0;
};
