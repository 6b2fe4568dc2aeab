#include "gui/kit/ActiveEventLoop.h"

ActiveEventLoop::ActiveEventLoop() : m_loop(wxEventLoopBase::GetActive()) {
    if (m_loop == nullptr) {
        m_loop = &m_own.emplace();
        m_activator.emplace(m_loop);
    }
}

ActiveEventLoop::~ActiveEventLoop() {
    End();
}

void ActiveEventLoop::End() {
    // The activator first: it gives the loop active before back while ours lives.
    m_activator.reset();
    m_own.reset();
    m_loop = nullptr;
}
