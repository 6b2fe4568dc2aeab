#pragma once

// Looks at a rectangle of the screen as the X server holds it, every period, from
// a thread of its own with its own connection: when it looks is not decided by the
// GUI thread's pace, so it sees every frame that stays on screen longer than the
// period, whatever the program paints in between. For each look it keeps when it
// was taken and whether the rectangle was one colour only (nothing drawn in it but
// its background).

#include <wx/gdicmn.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace guitest {

class ScreenSampler {
public:
    struct Look {
        std::chrono::steady_clock::duration at;  // since the sampler started
        bool oneColour;
    };

    // rect: in screen coordinates. Starts looking at once; Ok() is false (with
    // Why()) where the display cannot be opened.
    ScreenSampler(const wxRect& rect, std::chrono::milliseconds period);
    ~ScreenSampler();
    ScreenSampler(const ScreenSampler&) = delete;
    ScreenSampler& operator=(const ScreenSampler&) = delete;

    bool Ok() const { return m_ok; }
    const std::string& Why() const { return m_why; }
    // Ends the looking (idempotent); the looks are complete after it.
    void Stop();
    std::vector<Look> Looks() const;
    // The stretches of consecutive one-colour looks: each as the time of its first
    // look and how long it lasted (from its first look to the next look that was not
    // one colour, or to its last look).
    struct Stretch {
        std::chrono::steady_clock::duration from;
        std::chrono::steady_clock::duration length;
        int looks;
    };
    std::vector<Stretch> OneColourStretches() const;

    // One look now, on the GUI thread: what the toolkit has drawn so far is flushed
    // to the server first, and nothing else is handled meanwhile (no idle, no
    // paint). False also where the display cannot be read.
    static bool OneColourNow(const wxRect& rect);

private:
    void Run(void* display);

    wxRect m_rect;
    std::chrono::milliseconds m_period;
    bool m_ok = false;
    std::string m_why;
    std::atomic<bool> m_stop{false};
    mutable std::mutex m_lock;
    std::vector<Look> m_looks;
    std::thread m_thread;
};

}  // namespace guitest
