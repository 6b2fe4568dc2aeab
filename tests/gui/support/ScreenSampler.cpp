/*
 * Grabs a rectangle of the X root window again and again on a worker thread and notes for each
 * grab whether its pixels all match. The constructor opens the connection and hands it to the
 * thread, which closes it when its loop ends; Stop raises an atomic flag and joins. The looks are
 * shared between the threads under a mutex, and the stretches are worked out from a copy of them.
 */
#include "tests/gui/support/ScreenSampler.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <dlfcn.h>

namespace guitest {

namespace {

// Whether every pixel of image is the colour of its first.
bool AllOneColour(XImage* image) {
    const unsigned long first = XGetPixel(image, 0, 0);
    for (int y = 0; y < image->height; ++y) {
        for (int x = 0; x < image->width; ++x) {
            if (XGetPixel(image, x, y) != first) {
                return false;
            }
        }
    }
    return true;
}

}  // namespace

ScreenSampler::ScreenSampler(const wxRect& rect, std::chrono::milliseconds period) : m_rect(rect), m_period(period) {
    // A connection of its own: Xlib calls on one connection from two threads would
    // need the toolkit's connection to have been made thread-safe first.
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        m_why = "the display cannot be opened";
        return;
    }
    if (rect.IsEmpty()) {
        XCloseDisplay(display);
        m_why = "an empty rectangle";
        return;
    }
    m_ok = true;
    // Started last: Run reads the rectangle and period without the lock, so they must be set by
    // now and stay unchanged.
    m_thread = std::thread(&ScreenSampler::Run, this, display);
}

ScreenSampler::~ScreenSampler() {
    Stop();
}

void ScreenSampler::Stop() {
    m_stop = true;
    // Not joinable after a failed start or an earlier Stop. The flag is read once a round, so the
    // join can wait out a sleep and a grab.
    if (m_thread.joinable()) {
        m_thread.join();
    }
}

void ScreenSampler::Run(void* connection) {
    auto* display = static_cast<Display*>(connection);
    const Window root = DefaultRootWindow(display);
    const auto start = std::chrono::steady_clock::now();
    auto next = start;
    while (!m_stop) {
        XImage* image = XGetImage(display, root, m_rect.x, m_rect.y, unsigned(m_rect.width),
                                  unsigned(m_rect.height), AllPlanes, ZPixmap);
        const auto at = std::chrono::steady_clock::now() - start;
        if (image != nullptr) {
            // Compared before the lock is taken, so a caller of Looks() waits for no more than the
            // push.
            const bool one = AllOneColour(image);
            XDestroyImage(image);
            std::lock_guard<std::mutex> lock(m_lock);
            m_looks.push_back({at, one});
        }
        // At a steady pace from the start: a slow grab does not push the later ones.
        next += m_period;
        const auto now = std::chrono::steady_clock::now();
        // After an overrun the schedule restarts from now, without a burst of missed looks: with a
        // period of 10 ms and a first grab of 35 ms, the second look follows at once and the third
        // is due 10 ms after that.
        if (next < now) {
            next = now;
        }
        std::this_thread::sleep_until(next);
    }
    XCloseDisplay(display);
}

bool ScreenSampler::OneColourNow(const wxRect& rect) {
    // The toolkit's connection is flushed and its requests done by the server
    // before the look, which another connection makes.
    using DisplayFn = void* (*)();
    using SyncFn = void (*)(void*);
    static const auto display = reinterpret_cast<DisplayFn>(dlsym(RTLD_DEFAULT, "gdk_display_get_default"));
    static const auto sync = reinterpret_cast<SyncFn>(dlsym(RTLD_DEFAULT, "gdk_display_sync"));
    if (display == nullptr || sync == nullptr || display() == nullptr || rect.IsEmpty()) {
        return false;
    }
    sync(display());
    Display* own = XOpenDisplay(nullptr);
    if (own == nullptr) {
        return false;
    }
    XImage* image = XGetImage(own, DefaultRootWindow(own), rect.x, rect.y, unsigned(rect.width),
                              unsigned(rect.height), AllPlanes, ZPixmap);
    const bool one = image != nullptr && AllOneColour(image);
    if (image != nullptr) {
        XDestroyImage(image);
    }
    XCloseDisplay(own);
    return one;
}

std::vector<ScreenSampler::Look> ScreenSampler::Looks() const {
    std::lock_guard<std::mutex> lock(m_lock);
    return m_looks;
}

std::vector<ScreenSampler::Stretch> ScreenSampler::OneColourStretches() const {
    const std::vector<Look> looks = Looks();
    std::vector<Stretch> stretches;
    for (size_t i = 0; i < looks.size(); ++i) {
        if (!looks[i].oneColour) {
            continue;
        }
        size_t end = i;
        while (end + 1 < looks.size() && looks[end + 1].oneColour) {
            ++end;
        }
        // Looks at 0, 10, 20 and 30 ms, the middle two of one colour, give from 10, length 20,
        // looks 2. Without the look at 30 the length is 10, and a lone last look has length zero.
        const auto until = end + 1 < looks.size() ? looks[end + 1].at : looks[end].at;
        stretches.push_back({looks[i].at, until - looks[i].at, int(end - i + 1)});
        i = end;
    }
    return stretches;
}

}  // namespace guitest
