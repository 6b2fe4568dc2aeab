/*
 * Builds the rows by filtering the table's entries and sorts them in place; Reload returns them to
 * the table's order, so a wanted sort must follow it.
 */
#include "gui/options/NameTableRows.h"

#include <algorithm>

void NameTableRows::Reload(const INameTable& table) {
    m_rows.clear();
    for (const EntryName& item : table.GetEntries(m_kind)) {
        if (m_search.empty() || item.entry.find(m_search) != std::wstring::npos ||
            item.name.find(m_search) != std::wstring::npos) {
            m_rows.push_back(item);
        }
    }
}

bool NameTableRows::Sort(int column, bool descending) {
    if (column < 0) {
        return false;
    }
    const auto key = [column](const EntryName& item) -> const std::wstring& {
        return column == COLUMN_ADDRESS ? item.entry : item.name;
    };
    // Descending swaps the operands instead of negating the result, because a negated comparison
    // would call equal keys "less" and break the strict order the sort requires.
    std::stable_sort(m_rows.begin(), m_rows.end(), [&](const EntryName& a, const EntryName& b) {
        return descending ? key(b) < key(a) : key(a) < key(b);
    });
    return true;
}

bool NameTableRows::SetSearchText(const std::wstring& text) {
    if (text == m_search) {
        return false;
    }
    m_search = text;
    return true;
}
