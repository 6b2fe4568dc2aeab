/*
 * Drives the process-wide VaeLogger against real files in a temporary folder and checks what lands
 * on disk. Most cases open a log with Init, send lines with AddLine or AddLineV, then read the
 * files back and compare each text once its time stamp is cut off. They read while the log is
 * still open, so a line has to be in the file by the time the call that wrote it returns. Cases
 * that need a log which may block at opening run the logger in a forked child and judge it by exit
 * code.
 */
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "basekit/VaeLogger.h"

namespace fs = std::filesystem;

namespace {

// Each test logs into a fresh folder and closes the log again, since the logger is process-wide.
class VaeLoggerTest : public ::testing::Test {
protected:
    void SetUp() override {
        VaeLogger::Shutdown();
        // mkdtemp replaces the six X's in place, so the pattern has to be a writable string;
        // afterwards it holds the real folder name.
        std::string pattern = (fs::temp_directory_path() / "vaelogger-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        m_dir = pattern;
    }
    void TearDown() override {
        VaeLogger::Shutdown();
        // With an error code, a failed removal is ignored instead of throwing out of TearDown.
        std::error_code ec;
        fs::remove_all(m_dir, ec);
    }

    // A missing file reads as no lines. Only '\n' is stripped, so a stray '\r' stays in the text
    // and makes a comparison fail.
    std::vector<std::string> ReadLines(const std::string& file) const {
        std::ifstream in(m_dir / file, std::ios::binary);
        std::vector<std::string> lines;
        for (std::string line; std::getline(in, line);) {
            lines.push_back(line);
        }
        return lines;
    }

    // The text of a line after its time stamp; fails the test when the stamp is missing.
    static std::string Text(const std::string& line) {
        // Here 'd' stands for a digit and any other character for itself, 24 characters in all.
        // The size test comes first, so the loop never indexes past a short line.
        static const std::string shape = "dddd-dd-dd dd:dd:dd.ddd ";
        bool stamped = line.size() >= shape.size();
        for (size_t i = 0; stamped && i < shape.size(); ++i) {
            stamped = shape[i] == 'd' ? std::isdigit(static_cast<unsigned char>(line[i])) != 0
                                      : line[i] == shape[i];
        }
        EXPECT_TRUE(stamped) << line;
        return stamped ? line.substr(shape.size()) : line;
    }

    fs::path m_dir;
};

TEST_F(VaeLoggerTest, LinesBeforeInitAreWrittenFirst) {
    VaeLogger::AddLine("----------------- START -----------------");
    VaeLogger::AddLineV("Open trace file: %s", "/tmp/a.pcap");
    EXPECT_EQ(VaeLogger::GetCurrentFile(), "");
    ASSERT_TRUE(VaeLogger::Init(m_dir.string(), 1024, 10, "tarvine"));
    EXPECT_EQ(VaeLogger::GetCurrentFile(), (m_dir / "tarvine.log").string());
    VaeLogger::AddLine("after");
    const std::vector<std::string> lines = ReadLines("tarvine.log");
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(Text(lines[0]), "----------------- START -----------------");
    EXPECT_EQ(Text(lines[1]), "Open trace file: /tmp/a.pcap");
    EXPECT_EQ(Text(lines[2]), "after");
}

TEST_F(VaeLoggerTest, OneCallIsOneLine) {
    ASSERT_TRUE(VaeLogger::Init(m_dir.string(), 1024, 10, "tarvine"));
    // The line end passed in is dropped, a newline inside the text becomes a space, and a null
    // pointer still yields a stamped, empty line. Four calls therefore give exactly four lines.
    VaeLogger::AddLine("------------------ END ------------------\r\n");
    VaeLogger::AddLine("forged\nline");
    VaeLogger::AddLine(nullptr);
    const std::string longText(3000, 'y');
    VaeLogger::AddLineV("DoPostAnalysis costs %u milliseconds!! %s", 42u, longText.c_str());
    const std::vector<std::string> lines = ReadLines("tarvine.log");
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(Text(lines[0]), "------------------ END ------------------");
    EXPECT_EQ(Text(lines[1]), "forged line");
    EXPECT_EQ(Text(lines[2]), "");
    EXPECT_EQ(Text(lines[3]), "DoPostAnalysis costs 42 milliseconds!! " + longText);
}

TEST_F(VaeLoggerTest, EightThreadsWriteWholeLines) {
    ASSERT_TRUE(VaeLogger::Init(m_dir.string(), 1024, 10, "tarvine"));
    constexpr int kThreads = 8;
    constexpr int kLines = 2000;
    // Each line takes at most 104 bytes: 24 of stamp, up to 19 of numbering, 60 of padding and the
    // newline. The 16000 lines exceed one file of 1024 KiB but not two, so the two files read
    // below hold them all.
    const std::string padding(60, 'p');
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([t, &padding] {
            for (int i = 0; i < kLines; ++i) {
                VaeLogger::AddLineV("thread %d line %d %s", t, i, padding.c_str());
            }
        });
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
    // About 1.6 MB: the first file has rotated once.
    std::vector<std::string> lines = ReadLines("tarvine.1.log");
    const std::vector<std::string> newer = ReadLines("tarvine.log");
    EXPECT_FALSE(lines.empty());
    // The rotated file holds the older lines and must come first, or the order check for each
    // thread would fail.
    lines.insert(lines.end(), newer.begin(), newer.end());
    ASSERT_EQ(lines.size(), static_cast<size_t>(kThreads * kLines));
    // Threads may interleave freely, but each one's own lines must appear as 0, 1, 2 and so on.
    // Together with the total count this rules out lost and repeated lines.
    std::vector<int> next(kThreads, 0);
    for (const std::string& line : lines) {
        const std::string text = Text(line);
        int t = -1, i = -1;
        ASSERT_EQ(std::sscanf(text.c_str(), "thread %d line %d ", &t, &i), 2) << "torn line: " << line;
        // Must stop the test here, since t indexes next below.
        ASSERT_TRUE(t >= 0 && t < kThreads) << line;
        char expected[128];
        std::snprintf(expected, sizeof(expected), "thread %d line %d %s", t, i, padding.c_str());
        ASSERT_EQ(text, expected) << "torn line";
        EXPECT_EQ(i, next[t]++) << "thread " << t;
    }
}

TEST_F(VaeLoggerTest, RotationKeepsTheNewestFiles) {
    // A size of 1 means 1024 bytes and 3 counts the open file too. A line is 56 bytes (24 of
    // stamp, 31 of text, the newline), so a file holds at most 18 and 200 lines force many
    // rotations.
    ASSERT_TRUE(VaeLogger::Init(m_dir.string(), 1, 3, "rot"));
    for (int i = 0; i < 200; ++i) {
        VaeLogger::AddLineV("line %03d %s", i, "0123456789012345678901");
    }
    EXPECT_TRUE(fs::exists(m_dir / "rot.log"));
    EXPECT_TRUE(fs::exists(m_dir / "rot.1.log"));
    EXPECT_TRUE(fs::exists(m_dir / "rot.2.log"));
    EXPECT_FALSE(fs::exists(m_dir / "rot.3.log"));
    std::vector<std::string> lines;
    for (const char* file : {"rot.2.log", "rot.1.log", "rot.log"}) {
        EXPECT_LE(fs::file_size(m_dir / file), 1024u) << file;
        const std::vector<std::string> part = ReadLines(file);
        lines.insert(lines.end(), part.begin(), part.end());
    }
    // The kept files hold the last lines, contiguous and in order.
    ASSERT_FALSE(lines.empty());
    const int first = 200 - static_cast<int>(lines.size());
    for (size_t i = 0; i < lines.size(); ++i) {
        char expected[64];
        std::snprintf(expected, sizeof(expected), "line %03d 0123456789012345678901",
                      first + static_cast<int>(i));
        EXPECT_EQ(Text(lines[i]), expected);
    }
}

TEST_F(VaeLoggerTest, ReopeningAppendsAndRotatesFromTheExistingSize) {
    // Each line takes 925 bytes, so two don't fit in 1024. If the second Init counted from zero,
    // both would end up in re.log and re.1.log would not exist.
    ASSERT_TRUE(VaeLogger::Init(m_dir.string(), 1, 2, "re"));
    VaeLogger::AddLine(std::string(900, 'a').c_str());
    VaeLogger::Shutdown();
    ASSERT_TRUE(VaeLogger::Init(m_dir.string(), 1, 2, "re"));
    VaeLogger::AddLine(std::string(900, 'b').c_str());
    EXPECT_EQ(ReadLines("re.1.log").size(), 1u);
    EXPECT_EQ(ReadLines("re.log").size(), 1u);
}

TEST_F(VaeLoggerTest, UnusableFolderFailsWithoutLosingLines) {
    const fs::path file = m_dir / "plain-file";
    std::ofstream(file) << "x";
    // A regular file can't be a parent folder, so this path can't be created whatever rights the
    // test runs with.
    EXPECT_FALSE(VaeLogger::Init((file / "log").string(), 1024, 10, "tarvine"));
    VaeLogger::AddLine("kept for later");
    EXPECT_EQ(VaeLogger::GetCurrentFile(), "");
    ASSERT_TRUE(VaeLogger::Init(m_dir.string(), 1024, 10, "tarvine"));
    const std::vector<std::string> lines = ReadLines("tarvine.log");
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(Text(lines[0]), "kept for later");
}

// Runs body in a child with a bound; its exit code, -1 when it died or hung. A
// child that keeps working stops after a minute of its own CPU time, which a loaded
// machine does not stretch; one that waits for ever, after five minutes by the clock.
int RunInChildWithDeadline(const std::function<int()>& body) {
    const pid_t child = fork();
    if (child == 0) {
        // Passing the soft limit raises SIGXCPU, the hard one SIGKILL; death by either, or by the
        // alarm's SIGALRM, makes WIFEXITED false and the result -1.
        const rlimit cpu{60, 61};
        setrlimit(RLIMIT_CPU, &cpu);
        alarm(300);
        // _exit skips the exit handlers and stdio buffers inherited from the parent, which would
        // otherwise run or be flushed twice.
        _exit(body());
    }
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// A pipe as the log made the program's start wait for ever in open(), a link made it
// append to whatever the link named. Each is refused at once; the program goes on,
// its lines kept in memory.
TEST_F(VaeLoggerTest, LogThatIsNoRegularFileIsRefusedWithoutWaiting) {
    const fs::path target = m_dir / "elsewhere.txt";
    std::ofstream(target) << "not the log's\n";
    const struct {
        const char* what;
        std::function<void(const fs::path&)> make;
    } kCases[] = {
        {"a pipe", [](const fs::path& log) { ASSERT_EQ(mkfifo(log.c_str(), 0600), 0); }},
        {"a link to a file", [&](const fs::path& log) { fs::create_symlink(target, log); }},
        {"a link to /dev/null", [](const fs::path& log) { fs::create_symlink("/dev/null", log); }},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.what);
        // The case's text doubles as its folder name. The one with slashes becomes nested folders,
        // hence create_directories.
        const fs::path folder = m_dir / c.what;
        fs::create_directories(folder);
        c.make(folder / "tarvine.log");
        // The child works on its own copy of the logger, so the line it keeps in memory doesn't
        // carry over into the next case.
        const int code = RunInChildWithDeadline([&] {
            if (VaeLogger::Init(folder.string(), 1024, 10, "tarvine")) {
                return 10;
            }
            VaeLogger::AddLine("goes on");
            return VaeLogger::GetCurrentFile().empty() ? 0 : 11;
        });
        EXPECT_EQ(code, 0);  // -1: the start waited; 10: opened; 11: writes to it
    }
    // Had the link been followed, the log's lines would now stand after the original text.
    std::ifstream in(target);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(text, "not the log's\n");
}

}  // namespace
