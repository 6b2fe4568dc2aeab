#pragma once

#include <vector>

#include "dissect/DiskTraceFile.h"

// Writes source (every packet, or those of indices in their order) to path;
// false when nothing was saved (the log says why). report (may be null) is filled
// with why a save failed, or what a save left out.
using SaveAsHandle = bool (*)(const char* path, TraceFile* source, const std::vector<unsigned>* indices,
                              SaveReport* report);

// Opens trace files by their content, never by their name, and hands out the
// writer of each format. Stateless.
class DISSECT_API TraceFileFactory {
public:
    TraceFileFactory& operator=(const TraceFileFactory&) { return *this; }

    // On RESULT_OK out is a new file object owned by the caller, to be indexed
    // with BuildIndex before any read; on any other result out is null. A path that
    // cannot be opened gives RESULT_FILE_NOT_FOUND (it does not exist),
    // RESULT_ACCESS_DENIED, RESULT_IS_DIRECTORY, RESULT_NOT_REGULAR_FILE or
    // RESULT_FAILED; a file no reader recognises RESULT_UNKNOWN_FORMAT, with why
    // (may be null) saying so when a reader knows the file but does not read it; an
    // allocation that fails while it is opened RESULT_FAILED, why OutOfMemory (logged),
    // the file closed.
    static ResultCode CreateTraceFile(const char* path, DiskTraceFile*& out, TraceFileRefusal* why = nullptr);
    // Null for a type that cannot be written.
    static SaveAsHandle GetSaveAsHandle(TraceFileType type);
};
