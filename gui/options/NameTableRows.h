#pragma once

// The rows one page of the name table window shows, without a window: copies of
// the kind's entries that contain the search text (exact case) in the address or
// the name, in the table's order, then sorted stably by a column. GUI thread.

#include <string>
#include <vector>

#include "probecore/include/INameTable.h"

class NameTableRows {
public:
    enum Column { COLUMN_ADDRESS = 0, COLUMN_NAME = 1 };

    explicit NameTableRows(EntryNameType kind) : m_kind(kind) {}

    EntryNameType Kind() const { return m_kind; }
    // Copies the kind's entries that pass the search text again (unsorted).
    void Reload(const INameTable& table);
    // Stable: equal keys keep their order. False (nothing moved) for a column below 0.
    bool Sort(int column, bool descending);
    // Stores the text; false when it equals the stored one (nothing to reload).
    bool SetSearchText(const std::wstring& text);
    const std::wstring& SearchText() const { return m_search; }

    const std::vector<EntryName>& Rows() const { return m_rows; }

private:
    EntryNameType m_kind;
    std::wstring m_search;
    std::vector<EntryName> m_rows;
};
