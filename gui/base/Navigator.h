#pragma once

// The top level of a page's views with the page's back/forward history: every
// move the views report (OnNavigated) is recorded as an index path, and
// GoBackward/GoForward return to recorded positions without recording anything.
// Each list keeps at most kMaxHistory + 1 paths. The history lives with the page
// panel and is not saved. GUI thread only.

#include <deque>
#include <vector>

#include "gui/base/Navigatable.h"

class Navigator : public Navigatable {
public:
    using Path = std::vector<int>;
    // A list longer than this loses its oldest path before the next is appended.
    static constexpr size_t kMaxHistory = 50;

    Navigator() = default;

    // Records the position shown now (see Navigator.cpp for the cases).
    void OnNavigated() override;
    void GoBackward();
    void GoForward();
    // Forgets the recorded history: the position shown now is the first (a page
    // panel once it has opened on its view).
    void RestartHistory();

    const Path& GetCurrent() const { return m_current; }
    // Oldest first.
    const std::deque<Path>& GetBackList() const { return m_back; }
    const std::deque<Path>& GetForwardList() const { return m_forward; }

private:
    static void Append(std::deque<Path>& list, const Path& path);
    // Shows the newest path of from; the position left goes to to.
    void Step(std::deque<Path>& from, std::deque<Path>& to);

    Path m_current;
    std::deque<Path> m_back;
    std::deque<Path> m_forward;
};
