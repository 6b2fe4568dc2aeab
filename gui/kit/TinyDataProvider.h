/*
 * Keeps the bytes in a std::string with explicit lengths, so zero bytes are ordinary data.
 */
#pragma once

// A DataProvider over one byte string held in memory.

#include <string>

#include "gui/kit/DataProvider.h"

class TinyDataProvider : public DataProvider {
public:
    void SetData(const char* bytes, int length) override;
    void Clear() override { m_bytes.clear(); }
    int GetSize() const override { return static_cast<int>(m_bytes.size()); }
    int GetData(int offset, int maxLength, const char** out) const override;
    void Insert(int offset, const char* bytes, int length) override;
    void Erase(int offset, int length) override;
    void SetByte(int offset, char byte) override;

private:
    // GetData points straight into this string, so changing or clearing it can invalidate pointers
    // handed out earlier.
    std::string m_bytes;
};
