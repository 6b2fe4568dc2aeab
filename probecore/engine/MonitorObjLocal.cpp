#include "probecore/engine/MonitorObjLocal.h"

#include <linux/ethtool.h>
#include <linux/sockios.h>
#include <net/if.h>
#include <net/if_arp.h>
#include <netinet/in.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <utility>

#include "basekit/CounterGrowth.h"
#include "basekit/VaeLogger.h"
#include "probecore/engine/CaptureObjLocal.h"
#include "probecore/engine/ConstructFrame.h"
#include "probecore/engine/EngineConfig.h"
#include "probecore/engine/EventManagerLocal.h"
#include "probecore/engine/PacketClock.h"
#include "probecore/engine/PacketFeed.h"
#include "probecore/engine/PcapLibrary.h"
#include "probecore/engine/ThreadRealtimeRx.h"
#include "probecore/engine/VaEngineLocal.h"

namespace {

// Devices libpcap lists that carry no Ethernet traffic of a network.
bool IsPseudoDevice(const std::string& name) {
    static const char* const kPrefixes[] = {"nflog", "nfqueue", "usbmon", "dbus", "bluetooth"};
    if (name == "any") {
        return true;
    }
    for (const char* prefix : kPrefixes) {
        if (name.rfind(prefix, 0) == 0) {
            return true;
        }
    }
    return false;
}

// Device queries through ioctls on a socket of the calling thread's network
// namespace (sysfs shows the namespace it was mounted from, which may differ).
class DeviceQuery {
public:
    explicit DeviceQuery(const std::string& name) : m_fd(socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0)) {
        // A name that fits the request, nothing cut.
        m_valid = m_fd >= 0 && !name.empty() && name.size() < IFNAMSIZ;
        if (m_valid) {
            std::memcpy(m_request.ifr_name, name.c_str(), name.size() + 1);
        }
    }
    ~DeviceQuery() {
        if (m_fd >= 0) {
            close(m_fd);
        }
    }
    DeviceQuery(const DeviceQuery&) = delete;
    DeviceQuery& operator=(const DeviceQuery&) = delete;

    bool Call(unsigned long request) { return m_valid && ioctl(m_fd, request, &m_request) == 0; }
    bool Ethtool(void* command) {
        m_request.ifr_data = static_cast<char*>(command);
        return Call(SIOCETHTOOL);
    }
    ifreq& Request() { return m_request; }

    // Carrier: the driver's link state, else the running flag (up with carrier).
    bool ReadCarrier(bool& up) {
        ethtool_value link{};
        link.cmd = ETHTOOL_GLINK;
        if (Ethtool(&link)) {
            up = link.data != 0;
            return true;
        }
        if (Call(SIOCGIFFLAGS)) {
            up = (m_request.ifr_flags & IFF_RUNNING) != 0;
            return true;
        }
        return false;
    }

private:
    int m_fd;
    bool m_valid = false;
    ifreq m_request{};
};

}  // namespace

MonitorObjLocal::MonitorObjLocal() = default;

MonitorObjLocal::~MonitorObjLocal() {
    StopThread();
    if (m_linkedCapture != nullptr) {
        m_linkedCapture->SetMonitor(nullptr);
    }
    m_engine.reset();
}

std::string MonitorObjLocal::CutDescription(const std::string& description) {
    const size_t first = description.find('\'');
    if (first == std::string::npos) {
        return description;
    }
    const size_t last = description.rfind('\'');
    if (last == first) {
        return description.substr(first + 1);
    }
    return description.substr(first + 1, last - first - 1);
}

bool MonitorObjLocal::GetAdapterList(std::vector<AdapterInfo>& out) {
    PcapLibrary* pcap = PcapLibrary::Get();
    if (pcap == nullptr) {
        VaeLogger::AddLine("Failed to load symbols from libpcap !");
        return false;
    }
    pcap_if_t* list = nullptr;
    char error[PCAP_ERRBUF_SIZE] = {};
    if (pcap->findalldevs(&list, error) == -1) {
        VaeLogger::AddLineV("Error in pcap_findalldevs: %s", error);
        return false;
    }
    for (const pcap_if_t* device = list; device != nullptr; device = device->next) {
        if (device->name == nullptr || IsPseudoDevice(device->name)) {
            continue;
        }
        AdapterInfo adapter;
        adapter.name = device->name;
        // Linux devices mostly have no description: the name is the display text then.
        adapter.description = device->description != nullptr && device->description[0] != '\0'
                                  ? CutDescription(device->description)
                                  : adapter.name;
        // Linux lists the link-layer entry first: the first IPv4 entry, else the first IPv6.
        const pcap_addr_t* chosen = nullptr;
        for (const pcap_addr_t* entry = device->addresses; entry != nullptr; entry = entry->next) {
            if (entry->addr == nullptr) {
                continue;
            }
            if (entry->addr->sa_family == AF_INET) {
                chosen = entry;
                break;
            }
            if (entry->addr->sa_family == AF_INET6 && chosen == nullptr) {
                chosen = entry;
            }
        }
        if (chosen != nullptr && chosen->addr->sa_family == AF_INET) {
            adapter.ipAddress.SetValue(Address::IPV4, &reinterpret_cast<const sockaddr_in*>(chosen->addr)->sin_addr);
            if (chosen->netmask != nullptr && chosen->netmask->sa_family == AF_INET) {
                adapter.netmask.SetValue(Address::IPV4,
                                         &reinterpret_cast<const sockaddr_in*>(chosen->netmask)->sin_addr);
            }
        } else if (chosen != nullptr) {
            adapter.ipAddress.SetValue(Address::IPV6,
                                       &reinterpret_cast<const sockaddr_in6*>(chosen->addr)->sin6_addr);
        }
        QueryAdapter(adapter);
        out.push_back(adapter);
    }
    pcap->freealldevs(list);
    return true;
}

bool MonitorObjLocal::QueryAdapter(AdapterInfo& adapter) {
    DeviceQuery query(adapter.name);
    if (!query.Call(SIOCGIFHWADDR)) {
        return false;  // no such device here
    }
    if (query.Request().ifr_hwaddr.sa_family == ARPHRD_ETHER) {
        adapter.macAddress.SetValue(Address::MAC, query.Request().ifr_hwaddr.sa_data);
    }
    if (query.Call(SIOCGIFMTU) && query.Request().ifr_mtu > 0) {
        adapter.maxFrameSize = static_cast<uint32_t>(query.Request().ifr_mtu);
    }
    // Mb/s, SPEED_UNKNOWN when the driver does not know: to units of 100 bit/s, 0 unknown.
    ethtool_cmd settings{};
    settings.cmd = ETHTOOL_GSET;
    if (query.Ethtool(&settings)) {
        const uint32_t mbps = ethtool_cmd_speed(&settings);
        const uint64_t units = mbps != 0 && mbps != uint32_t(SPEED_UNKNOWN) ? uint64_t(mbps) * 10000 : 0;
        adapter.linkSpeed = units > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<uint32_t>(units);
    }
    bool up = false;
    if (query.ReadCarrier(up)) {
        adapter.linkUp = up ? 1 : 0;
    }
    return true;
}

bool MonitorObjLocal::IsLinkUp() {
    if (m_adapter.type != AdapterInfo::NETWORK) {
        return true;
    }
    DeviceQuery query(m_adapter.name);
    bool up = false;
    return query.ReadCarrier(up) && up;
}

bool MonitorObjLocal::Start(const AdapterInfo& adapter, const bool& promiscuous) {
    // Start is meant once; a second call replaces the engine after the thread is gone.
    StopThread();
    m_lastError.clear();
    m_adapter = adapter;
    ZeroCounters();
    m_engine = std::make_unique<VaEngineLocal>(0, adapter.linkSpeed, 0);
    if (m_config != nullptr) {
        ApplyConfig(*m_engine, *m_config);
    } else {
        m_engine->GetCore().Initialize();  // the layers' own defaults
    }
    if (adapter.type != AdapterInfo::NETWORK) {
        return true;  // the loopback pseudo adapter: an engine that receives nothing
    }
    PacketFeed feed;
    if (!OpenFeed(adapter, promiscuous, feed)) {
        return false;
    }
    return StartThread(feed);
}

bool MonitorObjLocal::OpenFeed(const AdapterInfo& adapter, const bool& promiscuous, PacketFeed& feed) {
    if (feed.Open(adapter, promiscuous)) {
        return true;
    }
    VaeLogger::AddLine("Start packet feed failed!");
    m_lastError = feed.GetError();
    return false;
}

bool MonitorObjLocal::StartThread(PacketFeed& feed) {
    m_thread = ThreadRealtimeRx::GetInstance();
    if (MonitorObjLocal* previous = m_thread->GetMonitor(); previous != nullptr && previous != this) {
        previous->m_thread = nullptr;  // the process has one receive thread: it is ours now
    }
    m_thread->SetMonitor(this);
    m_thread->SetConsumer(nullptr);
    m_analysisOff.store(false);
    if (!m_thread->Start(feed)) {
        m_thread = nullptr;
        m_lastError = "The thread receiving the adapter's packets could not be started.";
        return false;
    }
    return true;
}

void MonitorObjLocal::StopThread() {
    if (m_thread != nullptr) {
        m_thread->Stop();
        m_thread = nullptr;
    }
    // The receive thread is the process's: only its own monitor destroys it.
    ThreadRealtimeRx* instance = ThreadRealtimeRx::FindInstance();
    if (instance != nullptr && instance->GetMonitor() == this) {
        ThreadRealtimeRx::DestroyInstance();
    }
    m_analysisOff.store(false);
}

void MonitorObjLocal::Stop() {
    StopThread();
}

void MonitorObjLocal::Pause() {
    if (m_thread != nullptr) {
        m_thread->Pause();
    }
}

void MonitorObjLocal::Resume() {
    if (m_thread != nullptr) {
        m_thread->Resume();
    }
}

void MonitorObjLocal::ResetStatistics() {
    if (m_engine == nullptr) {
        return;
    }
    const bool wasRunning = m_thread != nullptr && m_thread->GetState() == ThreadRealtimeRx::RUN;
    if (wasRunning) {
        m_thread->Pause();
    }
    // The thread is parked (or not running): its clock and feed may be used here.
    // One reading of the kernel's drops closes the old generation and opens the new
    // one, before the engine's reset, however long that takes: a frame the kernel
    // drops meanwhile is the new generation's.
    const uint64_t drops = m_thread != nullptr ? m_thread->SampleKernelDrops() : 0;
    m_lastGeneration = {GetTotalPackets(), CounterGrowth(drops, m_dropsAtReset)};
    if (m_resetHold) {
        m_resetHold();
    }
    m_engine->Reset();
    ++m_resets;
    ZeroCounters();
    m_dropsAtReset = drops;
    if (m_thread != nullptr) {
        m_thread->NewGeneration();
    }
    if (wasRunning) {
        m_thread->Resume();
    }
}

bool MonitorObjLocal::SwitchAdapter(const AdapterInfo& adapter, const bool& promiscuous) {
    if (m_engine == nullptr) {
        return false;
    }
    // The new adapter is opened first: when it cannot be, the monitor goes on where
    // it was, its statistics untouched.
    PacketFeed feed;
    if (adapter.type == AdapterInfo::NETWORK && !OpenFeed(adapter, promiscuous, feed)) {
        VaeLogger::AddLineV("Switching to the adapter %s failed; monitoring stays on %s.",
                            adapter.name.c_str(), m_adapter.name.c_str());
        return false;
    }
    m_lastError.clear();
    m_adapter = adapter;
    StopThread();
    m_engine->Reset();
    ++m_resets;
    m_engine->SetLinkSpeed(adapter.linkSpeed);
    ZeroCounters();
    if (adapter.type != AdapterInfo::NETWORK) {
        return true;
    }
    return StartThread(feed);
}

IVaEngine* MonitorObjLocal::GetVaEngine() {
    return m_engine.get();
}

uint64_t MonitorObjLocal::GetKernelDrops() {
    if (m_thread == nullptr) {
        return 0;
    }
    if (m_thread->GetState() == ThreadRealtimeRx::PAUSE) {
        // A held thread ticks no more while the kernel may go on dropping: the count
        // read now is the one a reset would close this generation with.
        m_thread->SampleKernelDrops();
    }
    return CounterGrowth(m_thread->GetKernelDrops(), m_dropsAtReset);
}

MonitorTick MonitorObjLocal::GetLastTick() {
    std::lock_guard<std::mutex> lock(m_tickLock);
    return m_lastTick;
}

void MonitorObjLocal::GetTicksSince(uint64_t serial, std::vector<MonitorTick>& out) {
    out.clear();
    std::lock_guard<std::mutex> lock(m_tickLock);
    const uint64_t last = m_lastTick.serial;
    for (uint64_t n = std::max(serial, last > kTicksKept ? last - kTicksKept : 0) + 1; n <= last; ++n) {
        out.push_back(m_ticks[n % kTicksKept]);
    }
}

void MonitorObjLocal::KeepTick(const MonitorTick& tick) {
    m_lastTick = tick;
    m_ticks[tick.serial % kTicksKept] = tick;
}

uint64_t MonitorObjLocal::GetTotalPackets() {
    return m_totalPackets.load(std::memory_order_relaxed);
}

void MonitorObjLocal::SetResetHold(std::function<void()> hold) {
    m_resetHold = std::move(hold);
}

void MonitorObjLocal::AttachCapture(CaptureObjLocal* capture, bool analysisOff) {
    if (m_thread == nullptr || !m_thread->IsAlive()) {
        return;
    }
    // A thread the user paused stays paused: it reads the new values when resumed.
    const bool wasRunning = m_thread->GetState() == ThreadRealtimeRx::RUN;
    if (wasRunning) {
        m_thread->Pause();
    }
    m_thread->SetConsumer(capture);
    m_analysisOff.store(analysisOff);
    if (wasRunning) {
        m_thread->Resume();
    }
}

void MonitorObjLocal::DetachCapture(CaptureObjLocal* capture) {
    if (m_thread == nullptr || !m_thread->IsAlive()) {
        return;
    }
    const bool wasRunning = m_thread->GetState() == ThreadRealtimeRx::RUN;
    if (wasRunning) {
        m_thread->Pause();
    }
    if (m_thread->GetConsumer() == capture) {
        m_thread->SetConsumer(nullptr);
        m_analysisOff.store(false);
    }
    if (wasRunning) {
        m_thread->Resume();
    }
}

void MonitorObjLocal::OnPacket(ConstructFrame& frame) {
    // A frame too short to parse is still counted, and still handed on.
    frame.ConstructLogged(VaEngine::kCrcLength, m_constructFailures);
    if (!m_analysisOff.load(std::memory_order_relaxed)) {
        m_engine->Process(frame);
    }
    // One writer: plain load and store, no read-modify-write.
    m_totalPackets.store(m_totalPackets.load(std::memory_order_relaxed) + 1, std::memory_order_relaxed);
    m_secondPackets.store(m_secondPackets.load(std::memory_order_relaxed) + 1, std::memory_order_relaxed);
    m_secondBytes.store(m_secondBytes.load(std::memory_order_relaxed) + frame.frameLength,
                        std::memory_order_relaxed);
}

void MonitorObjLocal::OnSecondTick(uint64_t now, uint64_t elapsed, bool sampled) {
    const uint64_t packets = m_secondPackets.load(std::memory_order_relaxed);
    const uint64_t bytes = m_secondBytes.load(std::memory_order_relaxed);
    const VaEngine& core = m_engine->GetCore();
    m_utilisation.store(core.CalcUtilization(packets, bytes, elapsed), std::memory_order_relaxed);
    m_secondBytes.store(0, std::memory_order_relaxed);
    m_secondPackets.store(0, std::memory_order_relaxed);
    if (!m_analysisOff.load(std::memory_order_relaxed)) {
        m_engine->OnTimer(now, elapsed, false, sampled);
    }
    // After the engine's tick: the second's history sample is taken and the
    // events its tick raised count in it. The packet that made this tick is
    // counted after it (ThreadRealtimeRx), and so are its events.
    const uint32_t events = m_engine->GetEvents().GetTotalEventCount();
    std::lock_guard<std::mutex> lock(m_tickLock);
    KeepTick(MonitorTick{m_lastTick.serial + 1, now, elapsed, m_totalPackets.load(std::memory_order_relaxed),
                         core.CalcUtilizationFine(packets, bytes, elapsed), events});
}

void MonitorObjLocal::ZeroCounters() {
    {
        // The counts start again now: a tick of its own, so that a trend starting
        // again reads its start and no count from before.
        std::lock_guard<std::mutex> lock(m_tickLock);
        KeepTick(MonitorTick{m_lastTick.serial + 1, PacketClock::WallNow(), 0, 0, 0});
    }
    m_totalPackets.store(0);
    m_secondBytes.store(0);
    m_secondPackets.store(0);
    m_utilisation.store(0);
    m_dropsAtReset = 0;
}
