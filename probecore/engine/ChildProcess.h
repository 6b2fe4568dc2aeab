#pragma once

#include <sys/types.h>

#include <functional>
#include <string>
#include <vector>

#include "probecore/include/ProbeCoreExport.h"

// Programs started for execute actions: without a shell, and every one reaped.
// A program is either waited for by the thread that started it (WaitForEnd) or left
// to the process's reaper, a thread of this class that runs only while such programs
// exist and reaps each once it has ended, never blocking on one. Thread-safe.
class PROBECORE_API ChildProcess {
public:
    // Words of a command text: blanks separate them, a pair of double quotes groups
    // blanks into one word (the quotes are dropped), and a backslash before a double
    // quote makes it an ordinary character.
    static std::vector<std::wstring> SplitWords(const std::wstring& text);

    // Starts arguments[0], found through PATH, with the given arguments, the caller's
    // environment and folder. Returns its process id, or -1 with error set. With
    // willWait the caller must call WaitForEnd for it; otherwise the reaper has it.
    static pid_t Spawn(const std::vector<std::string>& arguments, std::string& error, bool willWait = false);

    // Waits until child (started with willWait) has ended and reaps it: true. Polls
    // giveUp at least every 100 ms; once it is true, stops waiting and hands the
    // still running child to the reaper: false.
    static bool WaitForEnd(pid_t child, const std::function<bool()>& giveUp);

    // Started programs not reaped yet.
    static size_t GetUnreapedCount();
};
