#pragma once

// The context of the capture page (PAGE_CAPTURE, "::capture"): no engine, the
// capture buffer as packet source, and the capture object.

#include "gui/base/PageContext.h"

class ICaptureObj;

class CapturePageContext : public PageContext {
public:
    using PageContext::PageContext;

    // Not owned; set right after construction.
    ICaptureObj* GetCaptureObj() const { return m_capture; }
    void SetCaptureObj(ICaptureObj* capture) { m_capture = capture; }

private:
    ICaptureObj* m_capture = nullptr;
};
