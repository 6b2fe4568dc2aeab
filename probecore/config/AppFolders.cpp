/*
 * Chooses between the program's own folder and the user's XDG folders: a writable program folder
 * wins, otherwise the environment and then the home folder decide.
 */
#include "probecore/config/AppFolders.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

namespace {

constexpr const char kAppName[] = "tarvine";

}  // namespace

std::string AppFolders::WithSeparator(const std::string& dir) {
    if (dir.empty() || dir.back() == '/') {
        return dir;
    }
    return dir + "/";
}

bool AppFolders::IsWritable(const std::string& dir) {
    std::filesystem::path path = std::filesystem::absolute(dir.empty() ? "." : dir).lexically_normal();
    std::error_code error;
    // Climbs to the nearest existing parent: for /opt/a/b with only /opt present, /opt is tested.
    // The root has no relative part, which ends the loop.
    while (!std::filesystem::exists(path, error) && path.has_relative_path()) {
        path = path.parent_path();
    }
    return access(path.c_str(), W_OK) == 0;
}

std::string AppFolders::XdgDir(const char* name, const char* fallback) {
    // The XDG rules ignore relative paths.
    const char* value = std::getenv(name);
    if (value != nullptr && value[0] == '/') {
        return WithSeparator(value);
    }
    const char* home = std::getenv("HOME");
    if (home == nullptr || home[0] != '/') {
        // Without an absolute HOME the user database is asked, and /tmp serves when it has no
        // entry.
        const passwd* user = getpwuid(getuid());
        home = user != nullptr ? user->pw_dir : "/tmp";
    }
    // With HOME=/home/u and XDG_CONFIG_HOME unset, GetConfigRoot ends up with
    // /home/u/.config/tarvine/.
    return WithSeparator(home) + fallback;
}

std::string AppFolders::GetConfigRoot(const std::string& programDir) {
    if (IsWritable(programDir)) {
        return WithSeparator(programDir);
    }
    return XdgDir("XDG_CONFIG_HOME", ".config/") + kAppName + "/";
}

std::string AppFolders::GetStateRoot(const std::string& programDir) {
    if (IsWritable(programDir)) {
        return WithSeparator(programDir);
    }
    return XdgDir("XDG_STATE_HOME", ".local/state/") + kAppName + "/";
}

std::vector<std::string> AppFolders::GetDataDirs(const std::string& programDir) {
    const std::string base = WithSeparator(programDir);
    return {base + "config/", base + "../share/" + kAppName + "/"};
}
