#pragma once

#include <string>
#include <vector>

// Where the program keeps its files. The program's folder holds "config", "log",
// "temp" and "tarvine.ini" when it is writable (a build tree or a portable install);
// otherwise $XDG_CONFIG_HOME/tarvine (default ~/.config/tarvine) holds "config" and
// "tarvine.ini", and $XDG_STATE_HOME/tarvine (default ~/.local/state/tarvine) holds
// "log" and "temp". Read-only data that ships with the program lies beside it or in
// the install's share/tarvine. Every folder returned ends with "/".
class AppFolders {
public:
    // The folder of "config" and "tarvine.ini".
    static std::string GetConfigRoot(const std::string& programDir);
    // The folder of "log" and "temp".
    static std::string GetStateRoot(const std::string& programDir);
    // Folders that may hold shipped data, in search order, after the user's own
    // configuration folder.
    static std::vector<std::string> GetDataDirs(const std::string& programDir);
    // dir with a trailing "/" (an empty dir stays empty: the current folder).
    static std::string WithSeparator(const std::string& dir);

private:
    // True when files can be created in dir, or in its nearest existing parent
    // when dir does not exist yet.
    static bool IsWritable(const std::string& dir);
    // $name when it is an absolute path, else the home folder followed by fallback.
    static std::string XdgDir(const char* name, const char* fallback);
};
