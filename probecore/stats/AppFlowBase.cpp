#include "probecore/stats/AppFlowBase.h"

#include <cstdio>

#include "probecore/engine/ConstructFrame.h"
#include "probecore/engine/VaEngine.h"
#include "probecore/stats/AppObjBase.h"
#include "probecore/stats/KeyEqual.h"
#include "probecore/stats/NetProcessor.h"

namespace {

constexpr uint16_t kProtoTcp = 6;

// IsToServer, here so that Process inlines it (the exported member may not be).
bool GoesToServer(const FlowKey& key, const ConstructFrame& frame) {
    return frame.dstPort == key.portB && AddressCode(frame.dstIp) == key.b;
}

std::string RawBytes(const Address& address) {
    return std::string(address.bytes.view());
}

}  // namespace

AppFlowBase::AppFlowBase(AppObjBase* owner) : m_owner(owner), m_engine(&owner->GetEngine()) {}

AppFlowBase::~AppFlowBase() = default;

void AppFlowBase::Init(const ConstructFrame& frame) {
    m_maxLength.Set(frame.frameLength);
    m_minLength.Set(frame.frameLength);
    m_packetsToClient.Set(0);
    m_packetsToServer.Set(0);
    m_bytesToClient.Set(0);
    m_bytesToServer.Set(0);
    m_firstTime.Set(frame.timestamp);
    m_retries.Set(0);
    m_active.Set(true);
    // direction 1: the destination is the server.
    const bool serverIsDestination = frame.direction == 1;
    const Address& clientIp = serverIsDestination ? frame.srcIp : frame.dstIp;
    const Address& serverIp = serverIsDestination ? frame.dstIp : frame.srcIp;
    const uint16_t clientPort = serverIsDestination ? frame.srcPort : frame.dstPort;
    const uint16_t serverPort = serverIsDestination ? frame.dstPort : frame.srcPort;
    m_clientIp.Store(clientIp);
    m_serverIp.Store(serverIp);
    m_clientMac.Store(serverIsDestination ? frame.srcMac : frame.dstMac);
    m_serverMac.Store(serverIsDestination ? frame.dstMac : frame.srcMac);
    m_clientPort.Set(clientPort);
    m_serverPort.Set(serverPort);
    m_key = FlowKey{clientIp, serverIp, clientPort, serverPort};
    m_serial.Set(m_engine->NextFlowSerial());
    if (frame.ipProtocol == kProtoTcp) {
        m_tracker.Start(this, frame);
        m_hasTracker.Set(true);
    } else {
        m_hasTracker.Set(false);
    }
}

void AppFlowBase::CopyFrom(AppFlowBase& from) {
    m_clientIp.Store(from.m_clientIp.Load());
    m_serverIp.Store(from.m_serverIp.Load());
    m_clientMac.Store(from.m_clientMac.Load());
    m_serverMac.Store(from.m_serverMac.Load());
    m_clientPort.Set(from.m_clientPort.Get());
    m_serverPort.Set(from.m_serverPort.Get());
    m_key = from.m_key;
    m_active.Set(from.m_active.Get());
    if (from.m_hasTracker.Get()) {
        m_tracker.TakeOver(from.m_tracker, this);
        m_hasTracker.Set(true);
        from.m_hasTracker.Set(false);
    } else {
        m_hasTracker.Set(false);
    }
    m_retries.Set(from.m_retries.Get());
    m_maxLength.Set(from.m_maxLength.Get());
    m_minLength.Set(from.m_minLength.Get());
    m_packetsToClient.Set(from.m_packetsToClient.Get());
    m_packetsToServer.Set(from.m_packetsToServer.Get());
    m_bytesToClient.Set(from.m_bytesToClient.Get());
    m_bytesToServer.Set(from.m_bytesToServer.Get());
    m_firstTime.Set(from.m_firstTime.Get());
    m_lastTime.Set(from.m_lastTime.Get());
    m_serial.Set(m_engine->NextFlowSerial());
}

void AppFlowBase::DropTracker() {
    m_hasTracker.Set(false);
}

void AppFlowBase::ResetAppData() {}

bool AppFlowBase::IsToServer(const ConstructFrame& frame) const {
    return GoesToServer(m_key, frame);
}

bool AppFlowBase::Process(ConstructFrame& frame) {
    // A reassembled datagram: its fragments were counted as they came.
    if (frame.reassemblyState == ConstructFrame::REASM_DATAGRAM) {
        return true;
    }
    m_lastTime.Set(frame.timestamp);
    const uint32_t length = frame.frameLength;
    if (length > m_maxLength.Get()) {
        m_maxLength.Set(length);
    } else if (length < m_minLength.Get()) {
        m_minLength.Set(length);
    }
    const bool toServer = GoesToServer(m_key, frame);
    if (toServer) {
        m_packetsToServer.Add(1);
        m_bytesToServer.Add(length);
    } else {
        m_packetsToClient.Add(1);
        m_bytesToClient.Add(length);
    }
    if (m_hasTracker.Get() && frame.ipProtocol == kProtoTcp && frame.FragmentOffset() == 0 &&
        !frame.l4HeaderBad) {
        m_tracker.Process(frame, toServer);
    }
    m_owner->Process(frame);
    if (m_engine->HasFlowIndex()) {
        frame.flowSerial = m_serial.Get();
        frame.appId = m_owner->AppObjBase::GetAppId();  // no application overrides it
    }
    return true;
}

void AppFlowBase::OnRetry(const ConstructFrame& /*frame*/) {
    m_retries.Add(1);
    m_engine->GetNet().CountTcpRetry();
    m_owner->CountRetry();
}

void AppFlowBase::OnConnectionSetup(const ConstructFrame& frame, uint64_t setup) {
    m_engine->GetNet().CheckConnectionSetup(frame, setup);
}

uint32_t AppFlowBase::GetTcpState() const {
    return m_hasTracker.Get() ? m_tracker.GetState() : uint32_t(TcpTracker::TCP_NONE);
}

uint16_t AppFlowBase::GetAppId() const {
    return m_owner->GetAppId();
}

std::string AppFlowBase::GetDescription() const {
    char text[256];
    std::snprintf(text, sizeof text, "%s/%u <--> %s/%u", GetClientIp().ToString().c_str(),
                  unsigned(GetClientPort()), GetServerIp().ToString().c_str(), unsigned(GetServerPort()));
    return text;
}

bool AppFlowBase::GetBoolAttr(uint32_t index) const {
    switch (index) {
        case FLOW_BOOL_TCP:
            return HasTracker();
        case FLOW_BOOL_ACTIVE:
            return IsActive();
        default:
            return GetExtBoolAttr(index);
    }
}

uint32_t AppFlowBase::GetIntAttr(uint32_t index) const {
    const bool tcp = HasTracker();
    switch (index) {
        case FLOW_INT_CLIENT_PORT:
            return GetClientPort();
        case FLOW_INT_SERVER_PORT:
            return GetServerPort();
        case FLOW_INT_MAX_LENGTH:
            return GetMaxLength();
        case FLOW_INT_MIN_LENGTH:
            return GetMinLength();
        case FLOW_INT_AVERAGE_SIZE: {
            const uint64_t packets = GetPackets();
            return packets == 0 ? 0 : static_cast<uint32_t>(GetBytes() / packets);
        }
        case FLOW_INT_RETRIES:
            return GetRetries();
        case FLOW_INT_MIN_WINDOW_TO_SERVER:
            return tcp ? m_tracker.GetMinWindowToServer() : TcpTracker::kNoWindow;
        case FLOW_INT_MAX_WINDOW_TO_SERVER:
            return tcp ? m_tracker.GetMaxWindowToServer() : TcpTracker::kNoWindow;
        case FLOW_INT_MIN_WINDOW_TO_CLIENT:
            return tcp ? m_tracker.GetMinWindowToClient() : TcpTracker::kNoWindow;
        case FLOW_INT_MAX_WINDOW_TO_CLIENT:
            return tcp ? m_tracker.GetMaxWindowToClient() : TcpTracker::kNoWindow;
        default:
            return GetExtIntAttr(index);
    }
}

uint64_t AppFlowBase::GetU64Attr(uint32_t index) const {
    switch (index) {
        case FLOW_U64_FIRST_TIME:
            return GetFirstTime();
        case FLOW_U64_LAST_TIME:
            return GetLastTime();
        case FLOW_U64_PACKETS_TO_CLIENT:
            return GetPacketsToClient();
        case FLOW_U64_PACKETS_TO_SERVER:
            return GetPacketsToServer();
        case FLOW_U64_BYTES_TO_CLIENT:
            return GetBytesToClient();
        case FLOW_U64_BYTES_TO_SERVER:
            return GetBytesToServer();
        case FLOW_U64_SETUP_TIME:
            return HasTracker() ? m_tracker.GetSetupTime() : TcpTracker::kNoSetupTime;
        default:
            return GetExtU64Attr(index);
    }
}

std::string AppFlowBase::GetStringAttr(uint32_t index) const {
    switch (index) {
        case FLOW_STRING_DESCRIPTION:
            return GetDescription();
        case FLOW_STRING_CLIENT_IP:
            return RawBytes(GetClientIp());
        case FLOW_STRING_SERVER_IP:
            return RawBytes(GetServerIp());
        case FLOW_STRING_CLIENT_MAC:
            return RawBytes(GetClientMac());
        case FLOW_STRING_SERVER_MAC:
            return RawBytes(GetServerMac());
        default:
            return GetExtStringAttr(index);
    }
}

bool AppFlowBase::GetExtBoolAttr(uint32_t /*index*/) const {
    return false;
}

uint32_t AppFlowBase::GetExtIntAttr(uint32_t /*index*/) const {
    return 0;
}

uint64_t AppFlowBase::GetExtU64Attr(uint32_t /*index*/) const {
    return 0;
}

std::string AppFlowBase::GetExtStringAttr(uint32_t /*index*/) const {
    return {};
}
