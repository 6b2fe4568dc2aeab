#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "probecore/config/NameTableLocal.h"
#include "probecore/config/SettingsXmlGuard.h"

// A name table file spelled exactly as Save writes it, read in the settings guard's own
// pass: a table of a hundred thousand entries cost the archive three times the
// parse of its bytes. Anything else the archive reads as before, so its answer for
// any other file stays its own: Take is false for a file with
// - a prolog other than Save's, or after it a character reference, a CDATA section, a
//   comment, a document type, a processing instruction or a CR (the parser hands their
//   text over changed, the archive reads them as spelled or not at all);
// - an archive signature or version other than Save's, or a version the library does
//   not read;
// - an element, attribute or order of them Save does not write, or an empty-element tag;
// - text outside count, item_version and an item's three fields, a count that is not
//   the number of items, or a colour that is not a decimal of 32 bits.
class NameTableLocal::WrittenForm : public SettingsXmlWatcher {
public:
    void Begin(std::string_view xml) override;
    void OnStart(unsigned depth, const char* name, const char** attributes, bool emptyTag) override;
    void OnEnd(unsigned depth) override;
    void OnText(std::string_view text) override;
    // Gives table its two lists when the whole file was read in this form.
    bool Take(NameTableLocal& table);

private:
    enum Field { NONE, COUNT, ITEM_VERSION, ENTRY, NAME, COLOR };
    bool Leave() { return m_written = false; }
    bool TakeField();

    bool m_begun = false;
    bool m_written = true;
    bool m_ended = false;
    bool m_firstItem = true;
    bool m_inItem = false;
    int m_list = -1;     // 0 physical, 1 IP, while inside one
    int m_lists = 0;     // the lists read whole
    Field m_field = NONE;
    int m_fieldsOfItem = 0;
    bool m_counted = false;
    bool m_versioned = false;
    uint64_t m_count = 0;
    size_t m_bytes = 0;  // of the file
    std::string m_text;
    std::vector<EntryName> m_tables[2];
};
