#pragma once

#include <string>

#include "basekit/BaseKitExport.h"

// The program's log: one line per call, time-stamped, written to rotating files
// "<name>.log", "<name>.1.log" ... in the log folder. Thread-safe; never fails and
// never throws (a line that cannot be written is dropped). Lines given before
// Init are kept in memory (the last few hundred) and written once Init succeeds.
// A line of up to about 1 KiB goes to the open file without allocating, so a
// refusal for want of memory can be logged; when memory is short a longer line,
// or a format's text, is cut to that.
class BASEKIT_API VaeLogger {
public:
    // kbPerFile: size of one file in KiB before it rotates; files: how many are kept.
    // False when "<name>.log" cannot be opened as a regular file (a pipe, a device or
    // a symbolic link there is refused without waiting); the standard error says so
    // once per process, and lines are kept in memory as before Init.
    static bool Init(const std::string& folder, unsigned kbPerFile, unsigned files, const std::string& name);
    static void AddLine(const char* line);
    static void AddLineV(const char* format, ...) __attribute__((format(printf, 1, 2)));

    // Closes the current file; a later Init starts a new one (tests, shutdown).
    static void Shutdown();
    // Path of the file being written now; empty before Init.
    static std::string GetCurrentFile();
};
