/*
 * Copies bytes in, hands out pointers to them and edits them in place, checking offsets first
 * because std::string throws on a position past its end.
 */
#include "gui/kit/TinyDataProvider.h"

#include <algorithm>

void TinyDataProvider::SetData(const char* bytes, int length) {
    if (bytes == nullptr || length <= 0) {
        m_bytes.clear();
        return;
    }
    m_bytes.assign(bytes, static_cast<size_t>(length));
}

int TinyDataProvider::GetData(int offset, int maxLength, const char** out) const {
    // An offset equal to the size is accepted and yields 0 bytes.
    if (offset < 0 || offset > GetSize() || maxLength < 0) {
        *out = nullptr;
        return 0;
    }
    *out = m_bytes.data() + offset;
    // With 10 bytes, offset 8 and maxLength 5 this returns 2.
    return std::min(GetSize() - offset, maxLength);
}

// Offsets and lengths outside the string are cut to it rather than throwing.
void TinyDataProvider::Insert(int offset, const char* bytes, int length) {
    // An offset equal to the size appends.
    if (bytes == nullptr || length <= 0 || offset < 0 || offset > GetSize()) {
        return;
    }
    m_bytes.insert(static_cast<size_t>(offset), bytes, static_cast<size_t>(length));
}

void TinyDataProvider::Erase(int offset, int length) {
    if (length <= 0 || offset < 0 || offset >= GetSize()) {
        return;
    }
    // std::string cuts a length that runs past the end: offset 8 and length 5 in 10 bytes erase 2.
    m_bytes.erase(static_cast<size_t>(offset), static_cast<size_t>(length));
}

void TinyDataProvider::SetByte(int offset, char byte) {
    if (offset >= 0 && offset < GetSize()) {
        m_bytes[static_cast<size_t>(offset)] = byte;
    }
}
