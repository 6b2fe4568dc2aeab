#include "dissect/TraceFileFactory.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <new>

#include "basekit/VaeLogger.h"
#include "dissect/ClearSightTraceFile.h"
#include "dissect/LibPcapTraceFile.h"
#include "dissect/SnifferTraceFile.h"

namespace {

struct TraceFormat {
    bool (*probe)(FILE* file, const char* path, TraceFileRefusal& why);
    DiskTraceFile* (*create)(FILE* file, const char* path);
};

// Null when the reader's room cannot be had: its constructor never ran and the file
// is still the caller's. Once it runs, the file is the reader's, closed by it when
// the constructor throws.
template <class T>
DiskTraceFile* Create(FILE* file, const char* path) {
    return new (std::nothrow) T(file, path);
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

// A file refused for want of memory: logged, why says so.
ResultCode RefusedForMemory(const char* path, TraceFileRefusal* why) {
    VaeLogger::AddLineV("%s: refused unread: out of memory", path);
    if (why != nullptr) {
        *why = TraceFileRefusal{TraceFileRefusalKind::OutOfMemory, 0, 0};
    }
    return RESULT_FAILED;
}

}  // namespace

ResultCode TraceFileFactory::CreateTraceFile(const char* path, DiskTraceFile*& out, TraceFileRefusal* why) {
    out = nullptr;
    TraceFileRefusal refusal;
    if (why != nullptr) {
        *why = refusal;
    }
    if (path == nullptr) {
        return RESULT_FAILED;
    }
    // Without blocking: opening a named pipe would wait for a writer.
    const int fd = open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        const int error = errno;
        if (error == ENOENT || error == ENOTDIR) {
            return RESULT_FILE_NOT_FOUND;
        }
        VaeLogger::AddLineV("Cannot open %s as a trace file: %s", path, strerror(error));
        return error == EACCES || error == EPERM ? RESULT_ACCESS_DENIED
               : error == EISDIR                 ? RESULT_IS_DIRECTORY
                                                 : RESULT_FAILED;
    }
    // A directory or a pipe opens too, but cannot be sized, sought or indexed.
    struct stat info {};
    if (fstat(fd, &info) == 0 && !S_ISREG(info.st_mode)) {
        const bool directory = S_ISDIR(info.st_mode);
        VaeLogger::AddLineV("Cannot open %s as a trace file: %s", path,
                            directory ? "a directory" : "not a regular file");
        close(fd);
        return directory ? RESULT_IS_DIRECTORY : RESULT_NOT_REGULAR_FILE;
    }
    FILE* file = S_ISREG(info.st_mode) && fcntl(fd, F_SETFL, 0) == 0 ? fdopen(fd, "rb") : nullptr;
    if (file == nullptr) {
        const int error = errno;
        close(fd);
        if (error == ENOMEM) {
            return RefusedForMemory(path, why);
        }
        VaeLogger::AddLineV("Cannot open %s as a trace file: %s", path, strerror(error));
        return RESULT_FAILED;
    }
    bool handedOver = false;
    try {
        for (const TraceFormat& format : kFormats) {
            // The first format that knows why it does not read the file says so.
            TraceFileRefusal formatWhy;
            if (format.probe(file, path, formatWhy)) {
                handedOver = true;
                out = format.create(file, path);
                if (out == nullptr) {
                    handedOver = false;
                    throw std::bad_alloc();
                }
                return RESULT_OK;
            }
            if (refusal.kind == TraceFileRefusalKind::None) {
                refusal = formatWhy;
            }
        }
    } catch (const std::bad_alloc&) {
        // A reader whose construction failed has closed the file already.
        if (!handedOver) {
            fclose(file);
        }
        return RefusedForMemory(path, why);
    }
    fclose(file);
    if (why != nullptr) {
        *why = refusal;
    }
    return RESULT_UNKNOWN_FORMAT;
}

SaveAsHandle TraceFileFactory::GetSaveAsHandle(TraceFileType type) {
    return type < std::size(kWriters) ? kWriters[type] : nullptr;
}
