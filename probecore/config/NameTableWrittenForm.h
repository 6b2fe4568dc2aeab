#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "probecore/config/NameTableLocal.h"
#include "probecore/config/SettingsXmlGuard.h"

// A name table file spelled exactly as Save writes it, read in the settings guard's own
// pass, by a load and an import alike: a table of a hundred thousand entries cost the
// archive three times the parse of its bytes. It takes only files the archive reads
// the same, so every file has one answer; anything else the archive reads as before.
// Take is false for a file with
// - a prolog other than Save's, or after it a CDATA section, a comment, a document
//   type, a processing instruction or a CR (the parser hands their text over changed,
//   the archive reads them as spelled or not at all);
// - a start tag spelled other than as Save writes it (attributes in another order or
//   quoting, other attributes or spaces, an empty-element tag), an archive signature or
//   version other than Save's;
// - an element Save does not write where it writes it, or one more (a second table);
// - text outside count, item_version and an item's three fields but blanks spelled as
//   they are, a count that is not
//   the number of items, or a number that is not decimal digits as spelled (the
//   archive reads no reference there), a colour beyond 32 bits.
// A reference in an address or a name is read as the archive reads it: the character
// it stands for. A name too long to be kept (NameTableLocal::kMaxReadNameCharacters)
// is read as the empty name the merge makes of it, dropped as soon as it ends (the
// guard bounds every text at kMaxXmlTextCharacters). The names are handed
// over as they are spelled (SpelledNames), the entries' own left empty.
class NameTableLocal::WrittenForm : public SettingsXmlWatcher {
public:
    void Begin(std::string_view xml) override;
    void OnStart(unsigned depth, const char* name, const char** attributes, std::string_view tag) override;
    void OnEnd(unsigned depth) override;
    void OnText(std::string_view text, const Spelling& spelling) override;
    // Gives table its two lists when the whole file was read in this form.
    bool Take(NameTableLocal& table);

private:
    enum Field { NONE, COUNT, ITEM_VERSION, ENTRY, NAME, COLOR };
    bool Leave() { return m_written = false; }
    bool TakeField();

    bool m_begun = false;
    bool m_written = true;
    bool m_ended = false;
    bool m_tabled = false;  // the table's element was opened
    bool m_firstItem = true;
    bool m_inItem = false;
    int m_list = -1;     // 0 physical, 1 IP, while inside one
    int m_lists = 0;     // the lists read whole
    Field m_field = NONE;
    int m_fieldsOfItem = 0;
    bool m_counted = false;
    bool m_versioned = false;
    uint64_t m_count = 0;
    size_t m_bytes = 0;       // of the file
    size_t m_nameBegin = 0;  // where the name being read begins in its list's names
    std::string m_text;
    std::vector<EntryName> m_tables[2];  // names left empty: they are in m_names
    SpelledNames m_names[2];
};
