#pragma once

#include <functional>
#include <string>

#include "basekit/BaseKitExport.h"

// The temporary files a save writes beside its target, "<target>.tmp<pid>.<n>", and
// how the finished one takes the target's name. Any thread.

// Removes from folder ("" is the working folder) the regular files named
// "<stem>.tmp<pid>.<n>" whose stem ours accepts and whose writer is gone: a writer
// holds its temporary locked while it writes (LockedTempFile), whatever its pid and
// wherever it runs, and a file whose lock cannot be taken stays. Never any other
// file. Each removal is logged.
BASEKIT_API void RemoveStaleTemps(const std::string& folder, const std::function<bool(const std::string&)>& ours);

// Renames from to to, failing with EEXIST when to exists, without a moment in which
// another file put there could be replaced. On a file system that cannot refuse in
// one step (no RENAME_NOREPLACE and no hard links) the name is looked up first. False
// with errno set on failure.
BASEKIT_API bool RenameNoReplace(const std::string& from, const std::string& to);

// Syncs the folder holding path, so that a name given to a file survives a power
// cut. False with errno set when the sync fails; a folder that cannot be synced at
// all (the file system has no such sync) counts as synced.
BASEKIT_API bool SyncFolderOf(const std::string& path);
