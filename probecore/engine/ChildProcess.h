#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

#include "probecore/include/ProbeCoreExport.h"

// Programs started for execute actions: without a shell, never waited for, and
// reaped once they have ended. Thread-safe.
class PROBECORE_API ChildProcess {
public:
    // Words of a command text: blanks separate them, a pair of double quotes groups
    // blanks into one word (the quotes are dropped), and a backslash before a double
    // quote makes it an ordinary character.
    static std::vector<std::wstring> SplitWords(const std::wstring& text);

    // Starts arguments[0], found through PATH, with the given arguments, the caller's
    // environment and folder. Returns its process id, or -1 with error set.
    static pid_t Spawn(const std::vector<std::string>& arguments, std::string& error);

    // Reaps every started program that has ended; never waits.
    static void ReapFinished();
    // Started programs not reaped yet.
    static size_t GetUnreapedCount();
};
