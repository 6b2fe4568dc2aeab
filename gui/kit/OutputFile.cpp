/*
 * Writes to a temporary file that replaces the target by rename. A non-negative m_fd means an open
 * descriptor to close, a non-empty m_temp a file to remove; the destructor goes by these two.
 * Commit does not remember a failed Write, so after one the caller drops the object instead.
 */
#include "gui/kit/OutputFile.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

OutputFile::OutputFile(const wxString& target) : m_target(target.utf8_string()) {
    std::string pattern = m_target + ".XXXXXX";
    m_fd = mkstemp(pattern.data());
    if (m_fd >= 0) {
        m_temp = pattern;
        // mkstemp makes 0600; the file gets the mode any new file gets.
        const mode_t mask = umask(0);
        // The umask can only be read by setting it, so it is put back at once; 022 gives mode
        // 0644.
        umask(mask);
        fchmod(m_fd, 0666 & ~mask);
    }
}

OutputFile::~OutputFile() {
    const int error = errno;
    if (m_fd >= 0) {
        close(m_fd);
    }
    if (!m_temp.empty()) {
        unlink(m_temp.c_str());
    }
    errno = error;  // the caller may still report why it failed
}

bool OutputFile::Write(const wxString& text) {
    const wxScopedCharBuffer bytes = text.utf8_str();
    size_t done = 0;
    while (done < bytes.length()) {
        const ssize_t n = write(m_fd, bytes.data() + done, bytes.length() - done);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        // A write may take only part: 6 of 10 bytes leaves 4 for the next round. A zero return
        // sets no errno, hence EIO.
        if (n <= 0) {
            errno = n == 0 ? EIO : errno;
            return false;
        }
        done += static_cast<size_t>(n);
    }
    return true;
}

bool OutputFile::Commit() {
    const bool synced = fsync(m_fd) == 0;
    // Kept because close may overwrite the errno of a failed fsync.
    const int error = errno;
    const bool closed = close(m_fd) == 0;
    m_fd = -1;
    if (!synced || !closed) {
        errno = synced ? errno : error;
        return false;
    }
    if (rename(m_temp.c_str(), m_target.c_str()) != 0) {
        return false;
    }
    // Nothing is left for the destructor to unlink; after a failed rename the name stays and the
    // file is removed.
    m_temp.clear();
    return true;
}
