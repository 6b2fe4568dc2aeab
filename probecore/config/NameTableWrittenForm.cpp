#include "probecore/config/NameTableWrittenForm.h"

#include <boost/archive/basic_archive.hpp>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <utility>

#include "basekit/FreshMemory.h"
#include "basekit/text/Utf8Codec.h"

namespace {

// The fewest bytes an item takes as Save writes it.
constexpr size_t kLeastItemBytes = sizeof("<item><item.entry></item.entry><item.name></item.name><item.color>0</item.color></item>") - 1;

// Whether text holds first followed by second. Sought by second, the rarer byte: '<'
// begins every tag.
bool HoldsPair(std::string_view text, char first, char second) {
    const char* const begin = text.data();
    const char* const end = begin + text.size();
    for (const char* at = begin;
         (at = static_cast<const char*>(std::memchr(at, second, static_cast<size_t>(end - at)))) != nullptr;
         ++at) {
        if (at > begin && at[-1] == first) {
            return true;
        }
    }
    return false;
}

// Decimal digits only, as many as fit 64 bits.
bool Decimal(const std::string& text, uint64_t& value) {
    if (text.empty() || text.size() > 19) {
        return false;
    }
    value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') {
            return false;
        }
        value = value * 10 + static_cast<uint64_t>(c - '0');
    }
    return true;
}

// The characters of UTF-8 text, counted up to at least limit: each byte but a
// continuation byte (10xxxxxx) begins one. Eight bytes at a time.
size_t Utf8Characters(std::string_view text, size_t limit) {
    size_t count = 0;
    size_t i = 0;
    for (; i + 8 <= text.size() && count < limit; i += 8) {
        uint64_t word = 0;
        std::memcpy(&word, text.data() + i, sizeof word);
        // The continuation bytes' high bits summed by one multiplication.
        const uint64_t continuations = (word & ~(word << 1) & 0x8080808080808080u) >> 7;
        count += 8 - static_cast<size_t>((continuations * 0x0101010101010101u) >> 56);
    }
    for (; i < text.size() && count < limit; ++i) {
        count += (static_cast<unsigned char>(text[i]) & 0xC0) != 0x80;
    }
    return count;
}

bool Blank(std::string_view text) {
    for (const char c : text) {
        if (c != ' ' && c != '\t' && c != '\n') {
            return false;
        }
    }
    return true;
}

}  // namespace

void NameTableLocal::WrittenForm::Begin(std::string_view xml) {
    m_begun = true;
    // Save's declaration and document type begin the file, and nothing else of their kind follows.
    static constexpr std::string_view kProlog =
        "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\" ?>\n<!DOCTYPE boost_serialization>\n";
    if (xml.substr(0, kProlog.size()) != kProlog) {
        Leave();
        return;
    }
    const std::string_view rest = xml.substr(kProlog.size());
    if (HoldsPair(rest, '<', '?') || HoldsPair(rest, '<', '!') ||
        std::memchr(rest.data(), '\r', rest.size()) != nullptr) {
        Leave();
        return;
    }
    m_bytes = xml.size();
}

void NameTableLocal::WrittenForm::OnStart(unsigned depth, const char* /*name*/, const char** /*attributes*/,
                                          std::string_view tag) {
    if (!m_written) {
        return;
    }
    // No element inside a field.
    if (m_field != NONE) {
        Leave();
        return;
    }
    // Each start tag as Save spells it, name and attributes: the archive's grammar reads
    // only double quotes, and an attribute it does not know it passes over where the
    // parser would not.
    switch (depth) {
        case 1: {
            static const std::string kRoot =
                "<boost_serialization signature=\"serialization::archive\" version=\"" +
                std::to_string(static_cast<unsigned>(boost::archive::BOOST_ARCHIVE_VERSION())) + "\">";
            if (tag != kRoot) {
                Leave();
            }
            break;
        }
        case 2:
            // One table: the archive reads the first element below the root as it.
            if (m_tabled ||
                tag != "<name_table class_id=\"0\" tracking_level=\"1\" version=\"0\" object_id=\"_0\">") {
                Leave();
            }
            m_tabled = true;
            break;
        case 3:
            if (m_lists > 1 || tag != (m_lists == 0 ? std::string_view("<m_phyEntryTable>")
                                                    : std::string_view("<m_ipEntryTable>"))) {
                Leave();
                break;
            }
            m_list = m_lists;
            m_counted = m_versioned = false;
            break;
        case 4:
            if (tag == "<item>" || tag == "<item class_id=\"1\" tracking_level=\"0\" version=\"0\">") {
                if (!m_versioned || m_tables[m_list].size() >= m_count || (tag.size() != 6) == !m_firstItem) {
                    Leave();
                    break;
                }
                m_firstItem = false;
                m_inItem = true;
                m_fieldsOfItem = 0;
                m_tables[m_list].emplace_back();
            } else if (tag == "<count>" && !m_counted) {
                m_field = COUNT;
            } else if (tag == "<item_version>" && m_counted && !m_versioned) {
                m_field = ITEM_VERSION;
            } else {
                Leave();
            }
            break;
        case 5: {
            static constexpr std::string_view kFields[] = {"<item.entry>", "<item.name>", "<item.color>"};
            if (!m_inItem || m_fieldsOfItem > 2 || tag != kFields[m_fieldsOfItem]) {
                Leave();
                break;
            }
            m_field = static_cast<Field>(ENTRY + m_fieldsOfItem++);
            m_nameBegin = m_names[m_list].bytes.size();
            break;
        }
        default:
            Leave();
    }
}

void NameTableLocal::WrittenForm::OnText(std::string_view text, const Spelling& spelling) {
    if (!m_written) {
        return;
    }
    switch (m_field) {
        case NONE:
            // Between tags only the indentation Save writes, spelled as it is (the archive
            // passes over blanks, not a reference to one): looked at, not kept.
            if (!Blank(text) || !spelling.AsSpelled(text)) {
                Leave();
            }
            return;
        case ENTRY:
            m_text.append(text);
            return;
        case NAME:
            // Straight into the list's names, measured once whole (TakeField).
            m_names[m_list].bytes.append(text);
            return;
        default:
            // The archive reads a number from the text as spelled.
            if (!spelling.AsSpelled(text)) {
                Leave();
                return;
            }
            m_text.append(text);
    }
}

bool NameTableLocal::WrittenForm::TakeField() {
    uint64_t value = 0;
    switch (m_field) {
        case COUNT:
            m_counted = Decimal(m_text, m_count);
            // Room for the items once, as many as the file's bytes could hold.
            if (m_counted) {
                const auto items =
                    static_cast<size_t>(std::min<uint64_t>(m_count, m_bytes / kLeastItemBytes));
                m_tables[m_list].reserve(items);
                m_names[m_list].ends.reserve(items);
                // The names take at most what the items' other markup and the other
                // list's names leave of the file, and those kept at most the longest
                // name kept each: room for that, mapped in at once (a large table's
                // names would otherwise fault in a page at a time).
                const size_t taken = items * kLeastItemBytes + m_names[0].bytes.size();
                if (items > 0 && m_bytes > taken) {
                    std::string& names = m_names[m_list].bytes;
                    names.reserve(std::min(m_bytes - taken, items * 4 * kMaxReadNameCharacters));
                    MapInForWriting(names.data(), names.capacity());
                }
            }
            return m_counted;
        case ITEM_VERSION:
            m_versioned = Decimal(m_text, value) && value == 0;
            return m_versioned;
        case ENTRY:
            m_tables[m_list].back().entry = Utf8ToWide(m_text);
            return true;
        case NAME: {
            // Kept as spelled: the merge makes wide only the names it needs. One too
            // long to be kept is read as the empty name the merge makes of it. A name
            // has no more characters than bytes.
            std::string& names = m_names[m_list].bytes;
            const std::string_view name = std::string_view(names).substr(m_nameBegin);
            if (name.size() > kMaxReadNameCharacters &&
                Utf8Characters(name, kMaxReadNameCharacters + 1) > kMaxReadNameCharacters) {
                names.resize(m_nameBegin);
            }
            m_names[m_list].ends.push_back(names.size());
            return true;
        }
        case COLOR:
            if (!Decimal(m_text, value) || value > UINT32_MAX) {
                return false;
            }
            m_tables[m_list].back().color = static_cast<uint32_t>(value);
            return true;
        case NONE:
            break;
    }
    return Blank(m_text);
}

void NameTableLocal::WrittenForm::OnEnd(unsigned depth) {
    if (!m_written) {
        return;
    }
    if (!TakeField()) {
        Leave();
        return;
    }
    m_field = NONE;
    m_text.clear();
    if (depth == 4 && m_inItem) {
        m_inItem = false;
        if (m_fieldsOfItem != 3) {
            Leave();
        }
    } else if (depth == 3) {
        if (!m_versioned || m_tables[m_list].size() != m_count) {
            Leave();
            return;
        }
        ++m_lists;
        m_list = -1;
    } else if (depth == 2) {
        if (m_lists != 2) {
            Leave();
        }
    } else if (depth == 1) {
        m_ended = true;
    }
}

bool NameTableLocal::WrittenForm::Take(NameTableLocal& table) {
    if (!m_begun || !m_written || !m_ended || m_lists != 2) {
        return false;
    }
    table.m_phyEntryTable = std::move(m_tables[0]);
    table.m_ipEntryTable = std::move(m_tables[1]);
    table.m_spelledNames[0] = std::move(m_names[0]);
    table.m_spelledNames[1] = std::move(m_names[1]);
    return true;
}
