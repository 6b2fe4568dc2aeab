/*
 * Keeps the packet list's columns, the protocol colours and the colouring switch, and moves them
 * to and from a file through ConfigArchive. A new object starts with the built-in defaults.
 * Loading replaces all three values only after a successful read, then repairs the column list; a
 * repair marks the settings as needing a save, and a successful save clears that mark.
 */
#include "probecore/config/DissectConfigLocal.h"

#include <algorithm>

#include "basekit/VaeLogger.h"
#include "dissect/DissectEngine.h"
#include "probecore/config/ConfigArchive.h"

// The macro takes the entry's name from its argument text, here "column.colId", so renaming the
// parameter or the field changes the name in the file.
template <class Archive>
void serialize(Archive& archive, PktListColumn& column, unsigned /*version*/) {
    archive& BOOST_SERIALIZATION_NVP(column.colId);
    archive& BOOST_SERIALIZATION_NVP(column.display);
}

template <class Archive>
void serialize(Archive& archive, ProtocolColor& colour, unsigned /*version*/) {
    archive& BOOST_SERIALIZATION_NVP(colour.protocol);
    archive& BOOST_SERIALIZATION_NVP(colour.foreColor);
    archive& BOOST_SERIALIZATION_NVP(colour.backColor);
}

namespace {

// Source and destination MAC and IP addresses start hidden.
constexpr bool kDefaultShown[IDissectConfig::kColumnCount] = {
    true, true, true, true, false, false, false, false, true, true, true, true, true, true, true, true,
};

struct DefaultColour {
    const char* protocol;
    uint32_t foreColor;
    uint32_t backColor;
};

// Text and row colours, 0x00RRGGBB.
constexpr DefaultColour kDefaultColours[] = {
    {"UDP", 0x008000, 0xE0E0E0},  {"Ethernet", 0x800000, 0xFFFFFF}, {"IP", 0x0000A0, 0xE0E0E0},
    {"TCP", 0x800000, 0xCDFF9B},  {"ICMP", 0x008000, 0xFFB0FF},     {"DNS", 0x000080, 0xFFF9C1},
    {"ARP", 0x333300, 0x99CCFF},  {"SMTP", 0xFF6600, 0xFFFFFF},     {"HTTP", 0x800080, 0xCCFFCC},
    {"POP3", 0x008000, 0xFFFFFF},
};

}  // namespace

DissectConfigLocal::DissectConfigLocal() {
    GetDefaultColumns(m_columns);
    for (const DefaultColour& colour : kDefaultColours) {
        m_colours.push_back({colour.protocol, colour.foreColor, colour.backColor});
    }
}

// Fields are read back in the order they were written, so a reordering here breaks files already
// saved.
template <class Archive>
void DissectConfigLocal::serialize(Archive& archive, unsigned /*version*/) {
    using boost::serialization::make_nvp;
    archive& make_nvp("m_columns", AsList(m_columns));
    archive& make_nvp("m_colours", AsList(m_colours));
    archive& BOOST_SERIALIZATION_NVP(m_colorize);
}

// Reads into a separate object, so a failed read leaves the current settings as they were.
bool DissectConfigLocal::LoadFile(const std::string& path) {
    DissectConfigLocal loaded;
    if (!ConfigArchive::Read(path, loaded, kMaxSettingsBytes)) {
        return false;
    }
    m_columns.swap(loaded.m_columns);
    m_colours.swap(loaded.m_colours);
    m_colorize = loaded.m_colorize;
    CompleteColumns(path);
    return true;
}

bool DissectConfigLocal::Save(const std::string& path) {
    if (!ConfigArchive::Write(path, "dissect_config", *this)) {
        return false;
    }
    // Reached only after a successful write; after a failed one the settings still count as
    // unsaved.
    SetNeedSave(false);
    return true;
}

// Drops columns with an unknown code, then appends absent ones as hidden, keeping the order of
// those already listed. A file listing codes 2, 0 and -1 loses -1 and continues after 2, 0 with 1,
// 3, 4 and so on, all hidden.
void DissectConfigLocal::CompleteColumns(const std::string& path) {
    // The packet list looks each code up in its column table.
    const auto unknown = [](const PktListColumn& column) {
        return column.colId < 0 || column.colId >= kColumnCount;
    };
    const size_t dropped = std::erase_if(m_columns, unknown);
    if (dropped > 0) {
        VaeLogger::AddLineV("Config file %s: %zu columns with an unknown code dropped", path.c_str(),
                            dropped);
        SetNeedSave(true);
    }
    if (m_columns.size() >= static_cast<size_t>(kColumnCount)) {
        return;
    }
    for (int code = 0; code < kColumnCount; ++code) {
        const auto same = [code](const PktListColumn& column) { return column.colId == code; };
        if (std::none_of(m_columns.begin(), m_columns.end(), same)) {
            m_columns.push_back({code, false});
        }
    }
    SetNeedSave(true);
}

void DissectConfigLocal::GetSupportedProtocols(std::vector<std::string>& out) const {
    DissectEngine::GetSupportedProtocols(out);
}

// Replaces what out held; a column's code is also its index in kDefaultShown.
void DissectConfigLocal::GetDefaultColumns(std::vector<PktListColumn>& out) const {
    out.clear();
    for (int code = 0; code < kColumnCount; ++code) {
        out.push_back({code, kDefaultShown[code]});
    }
}

// Appends to out without clearing it, in list order rather than code order.
void DissectConfigLocal::GetShownColumns(std::vector<int>& out) const {
    for (const PktListColumn& column : m_columns) {
        if (column.display) {
            out.push_back(column.colId);
        }
    }
}
