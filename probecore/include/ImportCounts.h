#pragma once

#include <cstddef>

// What an import of an exchange file did with its entries: appended as new,
// put in place of an entry with the same key, or refused because the list was
// full. Entries the file holds twice count at each occurrence.
struct ImportCounts {
    size_t added = 0;
    size_t replaced = 0;
    size_t refused = 0;
};
