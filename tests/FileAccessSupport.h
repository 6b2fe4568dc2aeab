#pragma once

// Permission bits bind root only without its two file-access capabilities. Tests
// that need a file the program may not read (mode 0) make one and check it under
// a FileAccessCheck, which takes those capabilities out of the calling thread's
// effective set for its life (threads started meanwhile inherit that) and puts
// them back afterwards. For an ordinary user it does nothing.

#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cstdint>

namespace filetest {

class FileAccessCheck {
public:
    FileAccessCheck() {
        if (!Get(m_saved)) {
            return;
        }
        __user_cap_data_struct reduced[2] = {m_saved[0], m_saved[1]};
        reduced[0].effective &= ~kFileAccess;
        m_dropped = reduced[0].effective != m_saved[0].effective && Set(reduced);
    }
    ~FileAccessCheck() {
        if (m_dropped) {
            Set(m_saved);
        }
    }
    FileAccessCheck(const FileAccessCheck&) = delete;
    FileAccessCheck& operator=(const FileAccessCheck&) = delete;

private:
    static constexpr uint32_t kFileAccess = 1u << CAP_DAC_OVERRIDE | 1u << CAP_DAC_READ_SEARCH;

    static bool Get(__user_cap_data_struct (&data)[2]) {
        __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
        return syscall(SYS_capget, &header, data) == 0;
    }
    static bool Set(__user_cap_data_struct (&data)[2]) {
        __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
        return syscall(SYS_capset, &header, data) == 0;
    }

    __user_cap_data_struct m_saved[2] = {};
    bool m_dropped = false;
};

}  // namespace filetest
