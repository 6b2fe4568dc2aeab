#pragma once

// A folder of the fuzz targets' files, shared by the targets that write files.

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace fuzz {

// A fresh folder under TMPDIR named after what, removed with what it holds. Path()
// ends in "/".
class FuzzFolder {
public:
    explicit FuzzFolder(const char* what) {
        const char* tmp = std::getenv("TMPDIR");
        m_path = std::string(tmp != nullptr ? tmp : "/tmp") + "/tarvine-" + what + "-fuzz-XXXXXX";
        if (mkdtemp(m_path.data()) == nullptr) {
            std::perror("mkdtemp");
            std::abort();
        }
        m_path += "/";
    }
    ~FuzzFolder() {
        std::error_code error;
        std::filesystem::remove_all(m_path, error);
    }
    FuzzFolder(const FuzzFolder&) = delete;
    FuzzFolder& operator=(const FuzzFolder&) = delete;
    const std::string& Path() const { return m_path; }

private:
    std::string m_path;
};

}  // namespace fuzz
