#include "dissect/TraceFileFactory.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>

#include "basekit/VaeLogger.h"
#include "dissect/ClearSightTraceFile.h"
#include "dissect/LibPcapTraceFile.h"
#include "dissect/SnifferTraceFile.h"

namespace {

struct TraceFormat {
    bool (*probe)(FILE* file, const char* path);
    DiskTraceFile* (*create)(FILE* file, const char* path);
};

template <class T>
DiskTraceFile* Create(FILE* file, const char* path) {
    return new T(file, path);
}

// Probe order: the first format that accepts the file wins.
constexpr TraceFormat kFormats[] = {
    {ProbeSniffer, Create<SnifferTraceFile>},
    {ProbeLibPcap, Create<LibPcapTraceFile>},
    {ProbeClearSight, Create<ClearSightTraceFile>},
};

// Indexed by TraceFileType.
constexpr SaveAsHandle kWriters[] = {
    LibPcapTraceFile::SaveAs,
    SnifferTraceFile::SaveAs,
    ClearSightTraceFile::SaveAs,
};

}  // namespace

ResultCode TraceFileFactory::CreateTraceFile(const char* path, DiskTraceFile*& out) {
    out = nullptr;
    if (path == nullptr) {
        return RESULT_FAILED;
    }
    FILE* file = fopen(path, "rb");
    if (file == nullptr) {
        return access(path, F_OK) != 0 ? RESULT_FILE_NOT_FOUND : RESULT_FAILED;
    }
    // A directory or a pipe opens too, but cannot be sized, sought or indexed.
    struct stat info {};
    if (fstat(fileno(file), &info) != 0 || !S_ISREG(info.st_mode)) {
        VaeLogger::AddLineV("Cannot open %s as a trace file: not a regular file", path);
        fclose(file);
        return RESULT_FAILED;
    }
    for (const TraceFormat& format : kFormats) {
        if (format.probe(file, path)) {
            out = format.create(file, path);
            return RESULT_OK;
        }
    }
    fclose(file);
    return RESULT_UNKNOWN_FORMAT;
}

SaveAsHandle TraceFileFactory::GetSaveAsHandle(TraceFileType type) {
    return type < std::size(kWriters) ? kWriters[type] : nullptr;
}
