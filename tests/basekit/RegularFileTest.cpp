#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "basekit/RegularFile.h"

namespace {

std::string MakeTempFolder() {
    char pattern[] = "/tmp/regularfile-XXXXXX";
    const char* made = mkdtemp(pattern);
    return made != nullptr ? std::string(made) + "/" : std::string();
}

}  // namespace

// The logger and the settings reader and backup copier each opened "a file that must be
// regular" their own way. The one opener never waits on a pipe with no writer, never
// hands out a device or a folder, and gives a regular file back in blocking mode.
TEST(RegularFile, OnlyARegularFileIsOpenedAndNothingWaits) {
    const std::string dir = MakeTempFolder();
    ASSERT_FALSE(dir.empty());
    std::ofstream(dir + "plain") << "text";
    ASSERT_EQ(mkfifo((dir + "pipe").c_str(), 0600), 0);
    std::filesystem::create_symlink("/dev/zero", dir + "zero");
    std::filesystem::create_directory(dir + "folder");
    std::filesystem::create_symlink(dir + "plain", dir + "link");
    const struct {
        const char* name;
        int flags;
        bool opened;
        bool notRegular;
        int error;
    } kCases[] = {
        {"plain", O_RDONLY, true, false, 0},
        {"link", O_RDONLY, true, false, 0},
        {"link", O_WRONLY | O_APPEND | O_NOFOLLOW, false, false, ELOOP},
        {"pipe", O_RDONLY, false, true, 0},
        {"pipe", O_WRONLY | O_APPEND, false, false, ENXIO},  // no reader: refused at once
        {"zero", O_RDONLY, false, true, 0},
        {"folder", O_RDONLY, false, true, 0},
        {"missing", O_RDONLY, false, false, ENOENT},
        {"created", O_WRONLY | O_APPEND | O_CREAT, true, false, 0},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(std::string(c.name) + " flags " + std::to_string(c.flags));
        const RegularFile file = OpenRegularFile(dir + c.name, c.flags, 0600);
        EXPECT_EQ(file.fd >= 0, c.opened);
        EXPECT_EQ(file.notRegular, c.notRegular);
        EXPECT_EQ(file.error, c.error);
        if (file.fd >= 0) {
            EXPECT_TRUE(S_ISREG(file.info.st_mode));
            EXPECT_EQ(fcntl(file.fd, F_GETFL) & O_NONBLOCK, 0) << "handed back in blocking mode";
            EXPECT_NE(fcntl(file.fd, F_GETFD) & FD_CLOEXEC, 0);
            close(file.fd);
        }
    }
    std::filesystem::remove_all(dir);
}
