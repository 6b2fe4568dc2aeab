#pragma once

#include <cstdint>
#include <string>

#include "basekit/Address.h"
#include "probecore/include/AppFlow.h"
#include "probecore/include/ProbeCoreExport.h"
#include "probecore/include/SharedValues.h"
#include "probecore/stats/FlowKey.h"
#include "probecore/stats/TcpTracker.h"

class AppObjBase;
class ConstructFrame;
class VaEngine;

// The common flow of every application: client and server, packets and bytes per
// direction, frame sizes, times, and the TCP connection of a flow whose first
// frame was TCP. Application flows derive from it to decode their protocol
// (ResetAppData, Process, GetDescription and the Ext attribute slots).
//
// Owned by its application (AppObjBase), which re-uses the object for later
// conversations. Packet thread writes; the GUI reads the attributes without a
// lock (every field it reads is relaxed or sequence-locked).
class PROBECORE_API AppFlowBase : public AppFlow {
public:
    explicit AppFlowBase(AppObjBase* owner);
    ~AppFlowBase() override;
    AppFlowBase(const AppFlowBase&) = delete;
    AppFlowBase& operator=(const AppFlowBase&) = delete;

    // AppFlow. Indices the base does not know go to the Ext slot of the same type.
    bool GetBoolAttr(uint32_t index) const override;
    uint32_t GetIntAttr(uint32_t index) const override;
    uint64_t GetU64Attr(uint32_t index) const override;
    std::string GetStringAttr(uint32_t index) const override;
    uint16_t GetAppId() const override;

    // Clears the application protocol's fields before the object is re-used.
    virtual void ResetAppData();
    // One frame of the flow: counts it, tracks TCP, counts it in the application
    // and marks it with the flow. Subclasses decode their protocol and call this.
    // Allocates nothing.
    virtual bool Process(ConstructFrame& frame);
    // "client/port <--> server/port".
    virtual std::string GetDescription() const;
    virtual bool GetExtBoolAttr(uint32_t index) const;
    virtual uint32_t GetExtIntAttr(uint32_t index) const;
    virtual uint64_t GetExtU64Attr(uint32_t index) const;
    virtual std::string GetExtStringAttr(uint32_t index) const;

    // Makes the object a new flow of frame (its direction says which side is the
    // server): zero counts, a new serial, a TCP tracker for a TCP frame.
    void Init(const ConstructFrame& frame);
    // Makes the object a copy of from with a new serial; takes over from's tracker.
    void CopyFrom(AppFlowBase& from);
    void DropTracker();

    // From the tracker.
    void OnRetry(const ConstructFrame& frame);
    void OnConnectionSetup(const ConstructFrame& frame, uint64_t setup);
    // The tracker's TcpTracker::State; TCP_NONE without a tracker.
    uint32_t GetTcpState() const;

    AppObjBase* GetOwner() const { return m_owner; }
    VaEngine& GetEngine() const { return *m_engine; }
    const FlowKey& GetKey() const { return m_key; }
    uint32_t GetSerial() const override { return m_serial.Get(); }
    bool IsActive() const { return m_active.Get(); }
    void SetActive(bool active) { m_active.Set(active); }
    bool HasTracker() const { return m_hasTracker.Get(); }
    const TcpTracker& GetTracker() const { return m_tracker; }

    Address GetClientIp() const { return m_clientIp.Load(); }
    Address GetServerIp() const { return m_serverIp.Load(); }
    Address GetClientMac() const { return m_clientMac.Load(); }
    Address GetServerMac() const { return m_serverMac.Load(); }
    uint16_t GetClientPort() const { return m_clientPort.Get(); }
    uint16_t GetServerPort() const { return m_serverPort.Get(); }
    uint32_t GetRetries() const { return m_retries.Get(); }
    uint32_t GetMaxLength() const { return m_maxLength.Get(); }
    uint32_t GetMinLength() const { return m_minLength.Get(); }
    uint64_t GetPacketsToClient() const { return m_packetsToClient.Get(); }
    uint64_t GetPacketsToServer() const { return m_packetsToServer.Get(); }
    uint64_t GetBytesToClient() const { return m_bytesToClient.Get(); }
    uint64_t GetBytesToServer() const { return m_bytesToServer.Get(); }
    uint64_t GetPackets() const { return GetPacketsToClient() + GetPacketsToServer(); }
    uint64_t GetBytes() const { return GetBytesToClient() + GetBytesToServer(); }
    uint64_t GetFirstTime() const { return m_firstTime.Get(); }
    uint64_t GetLastTime() const { return m_lastTime.Get(); }

    // Whether frame goes client to server (its destination is the server side).
    bool IsToServer(const ConstructFrame& frame) const;

private:
    Relaxed<uint32_t> m_serial;
    AppObjBase* m_owner;  // not owned
    VaEngine* m_engine;   // the owner's
    SharedAddress m_clientIp;
    SharedAddress m_serverIp;
    SharedAddress m_clientMac;
    SharedAddress m_serverMac;
    Relaxed<uint16_t> m_clientPort;
    Relaxed<uint16_t> m_serverPort;
    FlowKey m_key;  // packet thread only
    Relaxed<bool> m_active;
    Relaxed<bool> m_hasTracker;
    TcpTracker m_tracker;  // meaningful while m_hasTracker
    Relaxed<uint32_t> m_retries;
    Relaxed<uint32_t> m_maxLength;
    Relaxed<uint32_t> m_minLength;
    Relaxed<uint64_t> m_packetsToClient;
    Relaxed<uint64_t> m_packetsToServer;
    Relaxed<uint64_t> m_bytesToClient;
    Relaxed<uint64_t> m_bytesToServer;
    Relaxed<uint64_t> m_firstTime;
    Relaxed<uint64_t> m_lastTime;
};
