#include "probecore/config/ConfigOutputFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <boost/archive/detail/utf8_codecvt_facet.hpp>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <locale>

namespace {

std::atomic<unsigned> g_tempSerial{0};

int CreateTemp(const std::string& path, std::string& temp) {
    for (int attempt = 0; attempt < 100; ++attempt) {
        temp = path + ".tmp" + std::to_string(getpid()) + "." + std::to_string(g_tempSerial++);
        const int fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd >= 0 || errno != EEXIST) {
            return fd;
        }
    }
    return -1;
}

}  // namespace

ConfigOutputFile::ConfigOutputFile(const std::string& path) : m_target(path) {
    const int fd = CreateTemp(path, m_temp);
    if (fd < 0) {
        m_error = std::strerror(errno);
        m_temp.clear();
        return;
    }
    m_buffer = std::make_unique<__gnu_cxx::stdio_filebuf<wchar_t>>(fd, std::ios::out);
    m_buffer->pubimbue(std::locale(std::locale::classic(), new boost::archive::detail::utf8_codecvt_facet));
    m_stream = std::make_unique<std::wostream>(m_buffer.get());
}

ConfigOutputFile::~ConfigOutputFile() {
    Discard();
}

void ConfigOutputFile::Discard() {
    m_stream.reset();
    m_buffer.reset();  // closes the descriptor
    if (!m_temp.empty()) {
        unlink(m_temp.c_str());
        m_temp.clear();
    }
}

bool ConfigOutputFile::Commit() {
    if (m_stream == nullptr) {
        return false;
    }
    errno = 0;
    m_stream->flush();
    bool ok = !m_stream->fail();
    // A full disk shows at the flush or at the sync; the file is complete only if
    // both pass and it closes cleanly.
    ok = ok && fsync(m_buffer->fd()) == 0;
    if (ok) {
        try {
            ok = m_buffer->close() != nullptr;
        } catch (const std::exception&) {
            // A failed write while the archive restored the stream's locale leaves
            // the buffer without its converter; closing then throws.
            ok = false;
        }
    }
    if (!ok) {
        m_error = errno != 0 ? std::strerror(errno) : "write failed";
        Discard();
        return false;
    }
    if (rename(m_temp.c_str(), m_target.c_str()) != 0) {
        m_error = std::strerror(errno);
        Discard();
        return false;
    }
    m_temp.clear();
    Discard();
    return true;
}
