#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "probecore/include/ProbeCoreExport.h"
#include "probecore/include/SharedValues.h"
#include "probecore/stats/AppFlowBase.h"
#include "probecore/stats/LockedText.h"

class AppObjHttp;
class ConstructFrame;

// A flow of the HTTP application: reads the request line and headers of GET, POST and
// PUT requests and the status line (and "Server" header) of responses at the start of
// each segment's payload, counts them in its application and records requests in its
// visited pages. Only the segment's own bytes are read: a message split over segments
// shows its first segment only.
//
// Owned by its AppObjHttp. Process and ResetAppData on the packet thread; the
// attributes on any thread (texts copied out under the application's text lock).
class PROBECORE_API AppFlowHttp : public AppFlowBase {
public:
    // Own attributes.
    static constexpr uint32_t kIntGets = 11;
    static constexpr uint32_t kIntPuts = 12;
    static constexpr uint32_t kIntPosts = 13;
    static constexpr uint32_t kStringFirstUrl = 5;
    static constexpr uint32_t kStringLastError = 6;
    static constexpr uint32_t kStringUserAgent = 7;
    static constexpr uint32_t kStringServer = 8;

    explicit AppFlowHttp(AppObjHttp* http);
    ~AppFlowHttp() override;

    void ResetAppData() override;
    bool Process(ConstructFrame& frame) override;
    // "GET <url>" for one request; "2 GET Requests1 POST Requests; First URL: <url>" for
    // more; then "; Last error: 404 Not Found" after an error; else the base's.
    std::string GetDescription() const override;
    uint32_t GetExtIntAttr(uint32_t index) const override;
    std::string GetExtStringAttr(uint32_t index) const override;

private:
    enum Method : uint8_t { kNoMethod, kGet, kPost, kPut };

    // The request of method (methodLength bytes) at the start of payload.
    bool ParseRequest(std::string_view payload, Method method, uint32_t methodLength, const ConstructFrame& frame);
    // The status line and headers of a response whose first space is at space.
    void ParseStatus(std::string_view payload, uint32_t space);

    AppObjHttp* m_http;
    Relaxed<uint8_t> m_method;  // of the first request
    LockedText m_firstUrl;
    LockedText m_userAgent;     // the latest "User-Agent" value
    LockedText m_server;        // the first "Server" value
    LockedText m_lastError;     // "404 Not Found" of the latest error response
    Relaxed<uint32_t> m_gets;
    Relaxed<uint32_t> m_posts;
    Relaxed<uint32_t> m_puts;
};
