#pragma once

#include <cstddef>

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
};
