#pragma once

// A file the user keeps (an export, a counters file), written so that a failure
// never leaves it half written: the text goes to a new file beside the target
// (mode as any new file: 0666 less the umask), and Commit syncs it and renames it
// over the target only when every write succeeded. Without a successful Commit the
// new file is removed and an existing target stays as it was. GUI thread or any
// one thread.

#include <wx/string.h>

#include <string>

class OutputFile {
public:
    explicit OutputFile(const wxString& target);
    ~OutputFile();
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    // False when the new file could not be made (errno says why).
    bool IsOpen() const { return m_fd >= 0; }
    // Writes text as UTF-8; false (errno set) when the write failed.
    bool Write(const wxString& text);
    // False (errno set) when the sync, the close or the rename failed.
    bool Commit();

private:
    std::string m_target;
    std::string m_temp;
    int m_fd = -1;
};
