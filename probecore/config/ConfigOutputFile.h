#pragma once

#include <ext/stdio_filebuf.h>
#include <memory>
#include <ostream>
#include <string>

#include "basekit/LockedTempFile.h"
#include "probecore/include/ProbeCoreExport.h"

// A configuration file being written. The text goes to a new temporary file beside
// the target (mode 0600, as the files may hold a password); Commit checks every
// write, syncs and renames it over the target. Without a successful Commit the
// temporary file is removed and the target stays as it was.
//
// A target that exists but could not be read (KeepUnread) may hold what the user
// set: Commit first moves it aside to a backup beside it ("<name>.bak", or
// "<name>.bak2" and on when that is taken, KeepAside's names) and logs where it went.
class PROBECORE_API ConfigOutputFile {
public:
    // path exists but could not be read, or not whole: keep it from being replaced.
    // Known by the file itself (device and inode), under any spelling of its path.
    // Any thread.
    static void KeepUnread(const std::string& path);
    // path was read after all: it may be replaced like any other file.
    static void ForgetUnread(const std::string& path);
    // path exists but could not be read whole when loaded (what says how, for the
    // log: "could not be read when loaded"): keeps its bytes now, in the first free
    // "<name>.bak", "<name>.bak2" ... beside it (or names a backup that already holds
    // the same bytes), so the user can be told where they are; when every usual name
    // is taken, under a name of this run's own. The copy is the kernel's
    // (copy_file_range), never read into memory, so a file refused for want of memory
    // is kept all the same. A copy leaves the file in place, no
    // longer kept from being replaced; a file that cannot be read is moved there
    // instead. True with backup set, logged; false (logged, error saying why for the
    // user) when neither works, and the file stays kept as KeepUnread keeps it. Any
    // thread.
    static bool KeepAside(const std::string& path, const char* what, std::string& backup, std::string& error);

    // Removes the temporary files of path that a save killed before its rename left
    // ("<path>.tmp<pid>.<n>", regular files no writer holds locked, RemoveStaleTemps);
    // never any other file. Logged. Any thread.
    static void RemoveStaleTemps(const std::string& path);

    explicit ConfigOutputFile(const std::string& path);
    ~ConfigOutputFile();
    ConfigOutputFile(const ConfigOutputFile&) = delete;
    ConfigOutputFile& operator=(const ConfigOutputFile&) = delete;

    // False when the temporary file could not be created (GetError says why).
    bool IsOpen() const { return m_stream != nullptr; }
    // Wide text, written as UTF-8; a character XML 1.0 cannot carry is written as
    // U+FFFD. Only while IsOpen().
    std::wostream& GetStream() { return *m_stream; }
    bool Commit();
    // The system's reason for the last failure.
    const std::string& GetError() const { return m_error; }

private:
    void Discard();
    // Moves an unread target aside; false (m_error set) when it cannot be.
    bool MoveAsideIfUnread();

    std::string m_target;
    LockedTempFile m_temp;  // locked until it is renamed or removed
    std::unique_ptr<__gnu_cxx::stdio_filebuf<wchar_t>> m_buffer;
    std::unique_ptr<std::wostream> m_stream;
    std::string m_error;
};
