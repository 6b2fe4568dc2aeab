#pragma once

#include <sys/types.h>

#include <string>

#include "basekit/BaseKitExport.h"

// The temporary file a save writes beside its target, "<target>.tmp<pid>.<n>", locked
// while this object holds it: RemoveStaleTemps removes a temporary only when it can
// take that lock, so a save under way keeps its file whatever process, pid namespace
// or machine sharing the folder looks at it. One writer; any thread.
class BASEKIT_API LockedTempFile {
public:
    LockedTempFile() = default;
    ~LockedTempFile() { Discard(); }
    LockedTempFile(const LockedTempFile&) = delete;
    LockedTempFile& operator=(const LockedTempFile&) = delete;

    // Creates a new temporary for target, exclusively, with mode less the umask, and
    // locks it. Returns the descriptor to write through, the caller's to close (the
    // lock stays until Release or Discard); -1 with errno set when none could be made.
    // On a file system that keeps no locks the temporary is written unlocked.
    int Create(const std::string& target, mode_t mode);
    // The temporary's path; empty when none is held.
    const std::string& GetPath() const { return m_path; }
    // The temporary has taken its final name: lets go of the lock, removes nothing.
    void Release();
    // Removes the temporary, if one is held, and lets go of its lock.
    void Discard();

    // Takes a lock of the kind writers hold on the whole of the file open at fd,
    // exclusive or shared, without waiting. False with errno set when another open
    // of the file holds a conflicting one, or the file system keeps no locks.
    static bool LockWhole(int fd, bool exclusive);

private:
    std::string m_path;
    // A second descriptor of the temporary's open file: the lock lives while it is
    // open, whatever the caller does with the descriptor Create returned.
    int m_lock = -1;
};
