#pragma once

#include <cstddef>
#include <string>
#include <vector>

// An entry of a file that a merge did not keep, named for the user.
struct LeftOutEntry {
    enum Why {
        refused,    // its editor refuses it (a name or value it would not take)
        full,       // the list was full
        repeated,   // a later entry of the file has the same name or address
    };
    std::wstring key;  // its name or address; empty for an entry that holds none
    Why why = refused;
    // refused for a character its name may not hold: the first such character and
    // its position in the name, counted in characters from 1; else 0 and 0.
    char32_t character = 0;
    size_t position = 0;
};

// How many left-out entries a merge names (ImportCounts::leftOut).
constexpr size_t kLeftOutNamed = 5;

// What an import of an exchange file did with its entries: appended as new,
// put in place of an entry with the same key, refused because the list was full,
// or refused because its editor would not take it (a name that is empty, too long
// or holds a refused character, a value out of the editor's range); an invalid
// entry changes nothing. Entries the file holds twice count at each occurrence.
struct ImportCounts {
    size_t added = 0;
    size_t replaced = 0;
    size_t refused = 0;
    size_t invalid = 0;
    // The first kLeftOutNamed entries of the file that the merge did not keep, in
    // the file's order: the invalid, the refused and the earlier entry of a key the
    // file itself repeats (not a stored entry an import replaced).
    std::vector<LeftOutEntry> leftOut;
};
