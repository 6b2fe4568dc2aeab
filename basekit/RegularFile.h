#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <string>

#include "basekit/BaseKitExport.h"

// What OpenRegularFile found at a path.
struct RegularFile {
    int fd = -1;              // the open descriptor, the caller's to close; -1 when none
    int error = 0;            // errno of an open or fstat that failed; 0 otherwise
    bool notRegular = false;  // something else stands there (a pipe, a device, a folder)
    struct stat info {};      // of the descriptor, when fd >= 0
};

// Opens path, which must be a regular file, without ever blocking on what stands
// there: without O_NONBLOCK opening a pipe waits for its other end, and a device may
// never end a read. flags are open's (O_RDONLY, or O_WRONLY | O_APPEND | O_CREAT with
// mode; O_NOFOLLOW refuses a symbolic link); O_NONBLOCK, O_NOCTTY and O_CLOEXEC are
// added, and an open that a signal interrupts is retried. The type is checked on the
// descriptor itself, so nothing can be swapped in between; a regular file's
// descriptor is handed back in blocking mode, or, with keepNonBlocking, as opened:
// O_NONBLOCK has no effect on a regular file, and leaving it saves a system call for
// a reader that reads a small file whole (one that meets EAGAIN all the same clears
// it). Anything else is closed again, with notRegular set. Any thread.
BASEKIT_API RegularFile OpenRegularFile(const std::string& path, int flags, mode_t mode = 0,
                                        bool keepNonBlocking = false);
