/*
 * Recognises HTTP messages at the start of a payload and keeps what the flow shows of them.
 * Process sends a payload starting with "HTTP/" to ParseStatus and a GET, POST or PUT to
 * ParseRequest, after counting the request; other payloads pass unread. Both parsers walk the
 * header lines with NextLine, working on views into the frame and copying only the texts they
 * keep. ParseRequest also completes relative URLs before handing them to the application's page
 * table. The description and attribute getters build their answers from the stored counts and
 * texts.
 */
#include "probecore/stats/AppFlowHttp.h"

#include <algorithm>
#include <cstring>

#include "basekit/VaeUtil.h"
#include "probecore/engine/ConstructFrame.h"
#include "probecore/stats/AppObjHttp.h"
#include "probecore/stats/HttpMessage.h"

namespace {

// The first word of a request line that is counted, with its counter.
struct RequestRow {
    std::string_view word;
    // Plain numbers, because the Method enum is private to the class. They must match both that
    // enum and the index into kMethodNames.
    uint8_t method;  // AppFlowHttp::Method
    uint32_t counter;
};
constexpr RequestRow kRequests[] = {
    {"GET", 1, AppObjHttp::kGetRequests},
    {"POST", 2, AppObjHttp::kPostRequests},
    {"PUT", 3, AppObjHttp::kPutRequests},
};
constexpr const char* kMethodNames[] = {"", "GET", "POST", "PUT"};

constexpr std::string_view kUserAgent = "User-Agent: ";
constexpr std::string_view kHost = "Host: ";
constexpr std::string_view kReferer = "Referer: ";
constexpr std::string_view kServer = "Server: ";
constexpr std::string_view kScheme = "http://";

// The next line of payload from pos (pos moves past it): false at the end of the
// payload or at the empty line that ends the headers.
bool NextLine(std::string_view payload, uint32_t& pos, std::string_view& line) {
    const uint32_t start = pos;
    const int length = VaeUtil::GetLine(payload.data(), uint32_t(payload.size()), pos);
    if (length <= 0) {
        return false;
    }
    // A view into payload without a copy, valid only as long as the frame's data.
    line = payload.substr(start, uint32_t(length));
    return true;
}

// Room for an absolute URL: one byte past what a record keeps, which is all that
// LockedText::Cut reads.
using UrlBuffer = char[LockedText::kMaxLength + 1];

// "http://" + host + path in out, cut to the buffer.
std::string_view Absolute(UrlBuffer& out, std::string_view host, std::string_view path) {
    size_t size = 0;
    for (const std::string_view part : {kScheme, host, path}) {
        // Clips each part to the room left, so size never passes the buffer. Once it is full, the
        // remaining parts add zero bytes.
        const size_t length = std::min(part.size(), sizeof(out) - size);
        memcpy(out + size, part.data(), length);
        size += length;
    }
    // The view points into the caller's buffer and has no terminating zero, so the buffer must
    // outlive every use of the result.
    return {out, size};
}

}  // namespace

AppFlowHttp::AppFlowHttp(AppObjHttp* http)
    : AppFlowBase(http),
      m_http(http),
      m_firstUrl(http->TextLock()),
      m_userAgent(http->TextLock()),
      m_server(http->TextLock()),
      m_lastError(http->TextLock()) {}

AppFlowHttp::~AppFlowHttp() = default;

void AppFlowHttp::ResetAppData() {
    // With kNoMethod and an empty first URL, the next request counts as the first one of the
    // re-used flow.
    m_method.Set(kNoMethod);
    m_firstUrl.Clear();
    m_userAgent.Clear();
    m_server.Clear();
    m_lastError.Clear();
    m_gets.Set(0);
    m_posts.Set(0);
    m_puts.Set(0);
}

bool AppFlowHttp::Process(ConstructFrame& frame) {
    AppFlowBase::Process(frame);
    if (frame.reassemblyState != ConstructFrame::REASM_NONE &&
        frame.reassemblyState != ConstructFrame::REASM_DATAGRAM) {
        return false;
    }
    // A bare TCP acknowledgement ends here. A negative length must not get further either, since
    // the cast below would turn -1 into 4294967295.
    if (frame.l4PayloadLength <= 0) {
        return true;
    }
    const std::string_view payload(reinterpret_cast<const char*>(frame.data + frame.payloadOffset),
                                   uint32_t(frame.l4PayloadLength));
    // Only a payload that starts like a message is searched: a body segment is not.
    if (payload.starts_with("HTTP/")) {
        ParseStatus(payload, HttpFirstSpace(payload));
        return true;
    }
    for (const RequestRow& row : kRequests) {
        const uint32_t space = uint32_t(row.word.size());
        // The word must be followed by a space or by the end of the payload: "GETX" does not
        // match, "GET" alone does. The size test comes first, so payload[space] is read only when
        // that byte exists.
        if (payload.starts_with(row.word) && (payload.size() == space || payload[space] == ' ')) {
            m_http->CountRequest(row.counter);
            Relaxed<uint32_t>& count = row.method == kGet ? m_gets : row.method == kPost ? m_posts : m_puts;
            count.Add(1);
            return ParseRequest(payload, Method(row.method), space, frame);
        }
    }
    return true;  // other methods and anything else are not read
}

void AppFlowHttp::ParseStatus(std::string_view payload, uint32_t space) {
    const int32_t code = HttpParseNumber(payload.substr(space));
    uint32_t pos = space + 1;
    // For "HTTP/1.1 404 Not Found" space is 8 and start is 9, so the text kept below is "404 Not
    // Found". The clip matters when space is at the end, as substr throws for a start beyond the
    // size.
    const uint32_t start = std::min<uint32_t>(pos, uint32_t(payload.size()));
    const int length = VaeUtil::GetLine(payload.data(), uint32_t(payload.size()), pos);
    if (code >= 400) {
        m_lastError.Assign(payload.substr(start, length > 0 ? uint32_t(length) : 0));
        m_http->CountError(code);
    }
    // The headers are searched only while the flow has no server text, which spares later
    // responses the walk.
    if (!m_server.Empty() || length < 0) {
        return;
    }
    std::string_view line;
    while (NextLine(payload, pos, line)) {
        const std::string_view value = HttpHeaderValue(line, kServer);
        if (!value.empty()) {
            m_server.Assign(value);
            return;
        }
    }
}

bool AppFlowHttp::ParseRequest(std::string_view payload, Method method, uint32_t methodLength,
                               const ConstructFrame& frame) {
    // Only the first request sets the method; GetDescription names it when the flow has a single
    // request.
    if (m_method.Get() == kNoMethod) {
        m_method.Set(method);
    }
    const uint32_t size = uint32_t(payload.size());
    // In "GET /a HTTP/1.1" the path starts at 4 and ends at 6, and reading goes on at 7. A payload
    // of just "GET" is clipped to a start of 3.
    const uint32_t pathStart = std::min(methodLength + 1, size);
    const uint32_t pathEnd = pathStart + HttpFirstSpace(payload.substr(pathStart));
    const std::string_view path = payload.substr(pathStart, pathEnd - pathStart);
    uint32_t pos = std::min(pathEnd + 1, size);
    VaeUtil::GetLine(payload.data(), size, pos);  // the rest of the request line

    std::string_view host;
    std::string_view referer;
    std::string_view line;
    // Stops as soon as all three values are known. The user agent is kept from earlier requests of
    // the flow, while host and referer are looked up anew for each one.
    while (m_userAgent.Empty() || host.empty() || referer.empty()) {
        if (!NextLine(payload, pos, line)) {
            break;
        }
        if (const std::string_view value = HttpHeaderValue(line, kUserAgent); !value.empty()) {
            m_userAgent.Assign(value);
        } else if (const std::string_view value = HttpHeaderValue(line, kHost); !value.empty()) {
            host = value;
        } else if (const std::string_view value = HttpHeaderValue(line, kReferer); !value.empty()) {
            referer = value;
        }
    }
    // Without a Host line, a relative URL is made absolute with the server's address.
    char address[VaeUtil::TEXT_BUFFER];
    // The address is formatted only if the path or the referer needs a host. The buffer is
    // declared outside this block because host goes on pointing into it.
    if (host.empty() && (path.starts_with('/') || referer.starts_with('/'))) {
        host = std::string_view(address, VaeUtil::FormatIPv4Address(frame.dstIp.Data(), address));
    }
    HttpPageTable& pages = m_http->GetPages();
    // Two buffers, because url and referer may both be built here and must both be intact when the
    // request is recorded.
    UrlBuffer urlBuffer;
    UrlBuffer refererBuffer;
    // A path without a leading slash, such as the full URL sent to a proxy, is used as it stands.
    const std::string_view url = path.starts_with('/') ? Absolute(urlBuffer, host, path) : path;
    if (referer.starts_with('/')) {
        referer = Absolute(refererBuffer, host, referer);
    }
    if (m_firstUrl.Empty()) {
        m_firstUrl.Assign(url);
    }
    // Every parsed request is recorded with its own URL, while the flow itself keeps only the
    // first.
    pages.RecordRequest(frame.srcIp, url, referer, frame.timestamp);
    return true;
}

std::string AppFlowHttp::GetDescription() const {
    const uint32_t gets = m_gets.Get();
    const uint32_t posts = m_posts.Get();
    const uint32_t puts = m_puts.Get();
    const uint32_t total = gets + posts + puts;
    std::string text;
    if (total == 1) {
        // The mask keeps the index within the four names whatever the stored value.
        text = std::string(kMethodNames[m_method.Get() & 3]) + " " + m_firstUrl.Get();
    } else if (total > 1) {
        for (const auto& [count, word] : {std::pair{gets, "GET"}, std::pair{posts, "POST"}, std::pair{puts, "PUT"}}) {
            if (count != 0) {
                text += std::to_string(count) + " " + word + " Requests";
            }
        }
        text += "; First URL: " + m_firstUrl.Get();
    }
    const std::string lastError = m_lastError.Get();
    if (!lastError.empty()) {
        text += "; Last error: " + lastError;
    }
    // The base's client and server text appears only for a flow with neither a counted request nor
    // an error response.
    return text.empty() ? AppFlowBase::GetDescription() : text;
}

uint32_t AppFlowHttp::GetExtIntAttr(uint32_t index) const {
    // The attribute numbers put PUT before POST, unlike the method numbers, so the two cannot
    // stand in for each other.
    switch (index) {
        case kIntGets: return m_gets.Get();
        case kIntPuts: return m_puts.Get();
        case kIntPosts: return m_posts.Get();
        default: return 0;
    }
}

std::string AppFlowHttp::GetExtStringAttr(uint32_t index) const {
    switch (index) {
        case kStringFirstUrl: return m_firstUrl.Get();
        case kStringLastError: return m_lastError.Get();
        case kStringUserAgent: return m_userAgent.Get();
        case kStringServer: return m_server.Get();
        default: return {};
    }
}
