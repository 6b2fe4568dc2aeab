#include "gui/base/Navigator.h"

#include <algorithm>

namespace {

// inner lies at or below outer: outer's levels are the last (top) levels of inner.
bool IsWithin(const Navigator::Path& inner, const Navigator::Path& outer) {
    return outer.size() <= inner.size() && std::equal(outer.begin(), outer.end(), inner.end() - outer.size());
}

}  // namespace

void Navigator::RestartHistory() {
    m_back.clear();
    m_forward.clear();
    m_current.clear();
    GetCurrentPath(m_current);
}

void Navigator::OnNavigated() {
    Path now;
    GetCurrentPath(now);
    if (now.empty()) {
        return;
    }
    if (m_current.empty()) {
        m_current = now;
        return;
    }
    if (m_current.size() < now.size() && IsWithin(now, m_current)) {
        // The same position refined one level deeper (a view reporting its first
        // inner selection): not a move of its own. Recording the shallower path
        // would make Back re-show the same view, so it is replaced in place.
        m_current = now;
        return;
    }
    if (IsWithin(m_current, now)) {
        return;  // the position shown now, or a level above it
    }
    Append(m_back, m_current);
    m_current = now;
    m_forward.clear();
}

void Navigator::GoBackward() {
    Step(m_back, m_forward);
}

void Navigator::GoForward() {
    Step(m_forward, m_back);
}

void Navigator::Step(std::deque<Path>& from, std::deque<Path>& to) {
    if (from.empty()) {
        return;
    }
    Append(to, m_current);
    m_current = from.back();
    from.pop_back();
    NavigateByIndexPath(m_current);  // silently: going back records nothing
}

void Navigator::Append(std::deque<Path>& list, const Path& path) {
    if (list.size() > kMaxHistory) {
        list.pop_front();
    }
    list.push_back(path);
}
