#pragma once

// The byte source a HexEditor reads: an abstract byte string that the editor owns.
// GUI thread.
class DataProvider {
public:
    virtual ~DataProvider() = default;
    // Replaces all bytes by a copy of length bytes.
    virtual void SetData(const char* bytes, int length) = 0;
    virtual void Clear() = 0;
    virtual int GetSize() const = 0;
    // Sets *out to the bytes at offset and returns how many may be read there (at
    // most maxLength); null and 0 outside 0..size. Valid until the next change.
    virtual int GetData(int offset, int maxLength, const char** out) const = 0;
    virtual void Insert(int offset, const char* bytes, int length) = 0;
    virtual void Erase(int offset, int length) = 0;
    virtual void SetByte(int offset, char byte) = 0;
};
