#pragma once

// A real sound server for the sound tests: Debian's PulseAudio with one null sink,
// private to the test (its own folder and socket), whose monitor a recorder reads so
// a test can tell whether a sound played. The server and the recorder are children
// of the test, stopped and reaped by their owners.

#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace soundtest {

constexpr int kRate = 44100;

// Writes a WAV file (16-bit mono PCM) holding a sine tone.
inline void WriteToneWav(const std::string& path, double seconds, double hertz = 880.0, int amplitude = 16000) {
    const uint32_t samples = static_cast<uint32_t>(seconds * kRate);
    std::ofstream out(path, std::ios::binary);
    const auto u32 = [&](uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
    const auto u16 = [&](uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
    out.write("RIFF", 4);
    u32(36 + samples * 2);
    out.write("WAVEfmt ", 8);
    u32(16);
    u16(1);  // PCM
    u16(1);  // mono
    u32(kRate);
    u32(kRate * 2);
    u16(2);
    u16(16);
    out.write("data", 4);
    u32(samples * 2);
    for (uint32_t i = 0; i < samples; ++i) {
        u16(static_cast<uint16_t>(static_cast<int16_t>(amplitude * std::sin(2 * M_PI * hertz * i / kRate))));
    }
}

// A child program with its own environment and its standard output and error in
// files; stopped and reaped by the owner.
class SoundChild {
public:
    SoundChild(const std::vector<std::string>& arguments, const std::vector<std::string>& environment,
               const std::string& outFile, const std::string& errFile) {
        std::vector<std::string> all = arguments;
        std::vector<char*> argv;
        for (std::string& argument : all) {
            argv.push_back(argument.data());
        }
        argv.push_back(nullptr);
        std::vector<std::string> env = environment;
        std::vector<char*> envp;
        for (std::string& entry : env) {
            envp.push_back(entry.data());
        }
        envp.push_back(nullptr);
        posix_spawn_file_actions_t files;
        posix_spawn_file_actions_init(&files);
        posix_spawn_file_actions_addopen(&files, 1, outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        posix_spawn_file_actions_addopen(&files, 2, errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (posix_spawnp(&m_pid, argv[0], &files, nullptr, argv.data(), envp.data()) != 0) {
            m_pid = -1;
        }
        posix_spawn_file_actions_destroy(&files);
    }
    ~SoundChild() { Stop(); }
    SoundChild(const SoundChild&) = delete;
    SoundChild& operator=(const SoundChild&) = delete;

    bool Started() const { return m_pid > 0; }
    // Whether it still runs (it is reaped when it has ended).
    bool Running() {
        if (m_pid <= 0) {
            return false;
        }
        if (waitpid(m_pid, nullptr, WNOHANG) == m_pid) {
            m_pid = -1;
            return false;
        }
        return true;
    }
    // signal: SIGTERM gives it two seconds to end; SIGKILL ends it at once.
    void Stop(int signal = SIGTERM) {
        if (m_pid <= 0) {
            return;
        }
        kill(m_pid, signal);
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(2);
        while (waitpid(m_pid, nullptr, WNOHANG) == 0) {
            if (std::chrono::steady_clock::now() > end) {
                kill(m_pid, SIGKILL);
                waitpid(m_pid, nullptr, 0);
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        m_pid = -1;
    }

private:
    pid_t m_pid = -1;
};

// Whether a program is on PATH.
inline bool OnPath(const std::string& program) {
    const char* path = std::getenv("PATH");
    std::string folders = path ? path : "/usr/bin:/bin";
    size_t start = 0;
    while (start <= folders.size()) {
        const size_t end = std::min(folders.find(':', start), folders.size());
        if (access((folders.substr(start, end - start) + "/" + program).c_str(), X_OK) == 0) {
            return true;
        }
        start = end + 1;
    }
    return false;
}

// The server; the test process's sound clients reach it through PULSE_SERVER, set
// while it lives (the value before is put back).
class SoundServer {
public:
    static constexpr const char* kSink = "tarvine_null";

    SoundServer() {
        if (!OnPath("pulseaudio") || !OnPath("parec")) {
            m_why = "pulseaudio or parec is not installed (.ci/deps installs them)";
            return;
        }
        char folder[] = "/tmp/tarvine-sound-XXXXXX";
        if (mkdtemp(folder) == nullptr) {
            m_why = std::string("mkdtemp: ") + std::strerror(errno);
            return;
        }
        m_folder = folder;
        m_socket = m_folder + "/native";
        m_server = std::make_unique<SoundChild>(
            std::vector<std::string>{"pulseaudio", "-n", "--daemonize=no", "--system=no", "--use-pid-file=no",
                                     "--exit-idle-time=-1", "--disable-shm=yes", "--high-priority=no",
                                     "--realtime=no", "--log-target=stderr",
                                     "-L", "module-native-protocol-unix socket=" + m_socket + " auth-anonymous=1",
                                     "-L", std::string("module-null-sink sink_name=") + kSink},
            Environment(), m_folder + "/server.out", m_folder + "/server.log");
        if (!m_server->Started()) {
            m_why = "cannot start pulseaudio";
            return;
        }
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(15);
        while (!Answers()) {
            if (!m_server->Running() || std::chrono::steady_clock::now() > end) {
                m_why = "pulseaudio did not come up: " + Log();
                m_server.reset();
                return;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        if (const char* before = std::getenv("PULSE_SERVER")) {
            m_before = before;
            m_hadBefore = true;
        }
        m_envSet = true;
        setenv("PULSE_SERVER", ("unix:" + m_socket).c_str(), 1);
        // The recorder of the sink's monitor runs as long as the server. The null
        // sink renders silence all the time: data means the recorder listens.
        m_recording = m_folder + "/monitor.raw";
        m_recorder = std::make_unique<SoundChild>(
            std::vector<std::string>{"parec", "--raw", "--format=s16le", "--channels=1", "--rate=44100",
                                     "--latency-msec=20", std::string("--device=") + kSink + ".monitor"},
            Environment(), m_recording, m_folder + "/parec.log");
        const auto listening = std::chrono::steady_clock::now() + std::chrono::seconds(15);
        while (RecordedBytes() == 0) {
            if (!m_recorder->Running() || std::chrono::steady_clock::now() > listening) {
                m_why = "parec did not record: " + ReadAll(m_folder + "/parec.log");
                m_recorder.reset();
                m_server.reset();
                return;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    }

    ~SoundServer() {
        if (m_recorder) {
            m_recorder->Stop(SIGKILL);  // what it wrote is in the file
        }
        m_server.reset();
        if (m_envSet) {
            if (m_hadBefore) {
                setenv("PULSE_SERVER", m_before.c_str(), 1);
            } else {
                unsetenv("PULSE_SERVER");
            }
        }
        if (!m_folder.empty()) {
            std::error_code ignored;
            std::filesystem::remove_all(m_folder, ignored);
        }
    }
    SoundServer(const SoundServer&) = delete;
    SoundServer& operator=(const SoundServer&) = delete;

    bool Ok() const { return m_server != nullptr; }
    const std::string& Why() const { return m_why; }
    const std::string& Folder() const { return m_folder; }

    // Waits until the last 0.3 s recorded after the call are quiet (every sample
    // below quiet); whether that came within limit.
    bool WaitQuiet(std::chrono::milliseconds limit, int quiet = 100) {
        constexpr size_t kSpan = kRate * 2 * 3 / 10;  // 0.3 s of 16-bit samples
        const size_t start = RecordedBytes();
        const auto end = std::chrono::steady_clock::now() + limit;
        while (std::chrono::steady_clock::now() < end) {
            const size_t size = RecordedBytes();
            if (size >= start + kSpan && Loudest(m_recording, size - kSpan, size) < quiet) {
                return true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return false;
    }

    // From quiet, runs act and listens until the loudest sample (of 32767) recorded
    // since reaches threshold or listen has passed; that loudest sample.
    int LoudestWhile(const std::function<void()>& act, std::chrono::milliseconds listen, int threshold) {
        EXPECT_TRUE(WaitQuiet(std::chrono::seconds(10))) << "the sink never fell quiet";
        const size_t skip = RecordedBytes();
        act();
        const auto end = std::chrono::steady_clock::now() + listen;
        int loudest = 0;
        do {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            loudest = Loudest(m_recording, skip, RecordedBytes());
        } while (loudest < threshold && std::chrono::steady_clock::now() < end);
        return loudest;
    }

    std::string Log() const { return ReadAll(m_folder + "/server.log"); }

private:
    // The server's and recorder's environment: this one, with a home and runtime
    // folder of the test's own.
    std::vector<std::string> Environment() const {
        std::vector<std::string> env;
        for (char** entry = environ; *entry != nullptr; ++entry) {
            const std::string text = *entry;
            if (text.rfind("HOME=", 0) != 0 && text.rfind("XDG_", 0) != 0 && text.rfind("PULSE_", 0) != 0 &&
                text.rfind("DISPLAY=", 0) != 0 && text.rfind("DBUS_", 0) != 0) {
                env.push_back(text);
            }
        }
        env.push_back("HOME=" + m_folder);
        env.push_back("XDG_RUNTIME_DIR=" + m_folder);
        env.push_back("XDG_CONFIG_HOME=" + m_folder + "/config");
        env.push_back("PULSE_SERVER=unix:" + m_socket);
        return env;
    }

    bool Answers() const {
        const int probe = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::strncpy(address.sun_path, m_socket.c_str(), sizeof(address.sun_path) - 1);
        const bool ok = connect(probe, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0;
        close(probe);
        return ok;
    }

    static size_t FileSize(const std::string& path) {
        std::error_code error;
        const auto size = std::filesystem::file_size(path, error);
        return error ? 0 : static_cast<size_t>(size);
    }

    static std::string ReadAll(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    size_t RecordedBytes() const { return FileSize(m_recording) & ~size_t{1}; }

    // The loudest sample in bytes [from, to) of a recording.
    static int Loudest(const std::string& raw, size_t from, size_t to) {
        if (to <= from) {
            return 0;
        }
        std::ifstream in(raw, std::ios::binary);
        in.seekg(static_cast<std::streamoff>(from));
        std::string bytes(to - from, '\0');
        in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        bytes.resize(static_cast<size_t>(in.gcount()));
        int loudest = 0;
        for (size_t i = 0; i + 1 < bytes.size(); i += 2) {
            const int16_t sample = static_cast<int16_t>(static_cast<uint8_t>(bytes[i]) |
                                                        (static_cast<uint8_t>(bytes[i + 1]) << 8));
            loudest = std::max(loudest, std::abs(static_cast<int>(sample)));
        }
        return loudest;
    }

    std::string m_folder;
    std::string m_socket;
    std::string m_why;
    std::string m_before;
    bool m_hadBefore = false;
    bool m_envSet = false;  // PULSE_SERVER is ours
    std::string m_recording;
    std::unique_ptr<SoundChild> m_server;
    std::unique_ptr<SoundChild> m_recorder;
};

}  // namespace soundtest
