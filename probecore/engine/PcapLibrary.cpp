#include "probecore/engine/PcapLibrary.h"

#include <wx/dynlib.h>
#include <wx/log.h>

#include <mutex>
#include <type_traits>

#include "basekit/VaeLogger.h"

namespace {

constexpr const char* kDefaultNames = "libpcap.so.0.8;libpcap.so.1;libpcap.so";

std::mutex g_lock;
std::string g_names = kDefaultNames;  // guarded by g_lock
bool g_loaded = false;                // guarded by g_lock; set once every symbol is found

}  // namespace

PcapLibrary* PcapLibrary::Get() {
    // The one object of the process: never deleted, so pointers handed out (to an
    // open feed) stay valid whatever happens to the binding later.
    static PcapLibrary* const instance = new PcapLibrary();
    std::lock_guard<std::mutex> lock(g_lock);
    if (!g_loaded) {
        g_loaded = instance->Load(g_names);
    }
    return g_loaded ? instance : nullptr;
}

void PcapLibrary::OverrideLibraryNames(const std::string& names) {
    std::lock_guard<std::mutex> lock(g_lock);
    g_names = names.empty() ? kDefaultNames : names;
    g_loaded = false;
}

bool PcapLibrary::Load(const std::string& names) {
    // The toolkit would report a missing library in a message box of its own.
    wxLogNull quiet;
    wxDynamicLibrary library;
    size_t start = 0;
    std::string tried;
    while (start <= names.size() && !library.IsLoaded()) {
        size_t end = names.find(';', start);
        if (end == std::string::npos) {
            end = names.size();
        }
        const std::string name = names.substr(start, end - start);
        if (!name.empty()) {
            tried += tried.empty() ? name : ", " + name;
            library.Load(wxString::FromUTF8(name), wxDL_NOW | wxDL_VERBATIM);
        }
        start = end + 1;
    }
    if (!library.IsLoaded()) {
        VaeLogger::AddLineV("libpcap not found (tried %s): live monitoring and capture are unavailable",
                            tried.c_str());
        return false;
    }

    // Bound into a copy first: the pointers of this object stay as they were (an
    // open feed may be using them) unless every name is found.
    PcapLibrary bound;
    bool found = true;
    auto bind = [&](auto& pointer, const char* symbol) {
        if (!found) {
            return;
        }
        void* address = library.GetSymbol(symbol);
        if (address == nullptr) {
            VaeLogger::AddLineV("libpcap has no %s: live monitoring and capture are unavailable", symbol);
            found = false;
            return;
        }
        pointer = reinterpret_cast<std::remove_reference_t<decltype(pointer)>>(address);
    };
    bind(bound.findalldevs, "pcap_findalldevs");
    bind(bound.freealldevs, "pcap_freealldevs");
    bind(bound.create, "pcap_create");
    bind(bound.set_snaplen, "pcap_set_snaplen");
    bind(bound.set_promisc, "pcap_set_promisc");
    bind(bound.set_timeout, "pcap_set_timeout");
    bind(bound.set_buffer_size, "pcap_set_buffer_size");
    bind(bound.activate, "pcap_activate");
    bind(bound.datalink, "pcap_datalink");
    bind(bound.setnonblock, "pcap_setnonblock");
    bind(bound.get_selectable_fd, "pcap_get_selectable_fd");
    bind(bound.next_ex, "pcap_next_ex");
    bind(bound.stats, "pcap_stats");
    bind(bound.geterr, "pcap_geterr");
    bind(bound.close, "pcap_close");
    if (!found) {
        return false;  // the library unloads with `library`
    }
    *this = bound;
    // Kept loaded for the process's life: handles opened through it may outlive any owner.
    library.Detach();
    return true;
}
