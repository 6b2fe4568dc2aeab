#pragma once

// A folder of a benchmark program's own under /tmp, removed with all it holds when
// the program ends: a function-local static of this class, made before whatever
// writes into it, so its destructor runs after theirs.

#include <stdlib.h>

#include <filesystem>
#include <string>
#include <system_error>

namespace benchsupport {

class ScratchFolder {
public:
    // name: the folder's name before its random part ("tarvine-settings-bench").
    explicit ScratchFolder(const std::string& name) {
        std::string pattern = "/tmp/" + name + "-XXXXXX";
        if (mkdtemp(pattern.data()) != nullptr) {
            m_path = pattern + "/";
        }
    }
    ~ScratchFolder() {
        if (!m_path.empty()) {
            std::error_code error;
            std::filesystem::remove_all(m_path, error);
        }
    }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    // With a final slash; empty when no folder could be made.
    const std::string& Path() const { return m_path; }

private:
    std::string m_path;
};

}  // namespace benchsupport
