#pragma once

#include <pcap/pcap.h>

#include <string>

#include "probecore/include/ProbeCoreExport.h"

// libpcap bound at run time, so that the program starts, and trace files open, on
// a machine without it. The headers give only the types; every call goes through
// the pointers below, looked up by name when the library is loaded.
//
// Threads: Get may be called from any thread; the binding is made once and then
// kept until the process ends (a failed load is tried again at the next Get).
class PROBECORE_API PcapLibrary {
public:
    // The binding with every function found, or null (the reason logged once per
    // attempt: the library or the first missing name).
    static PcapLibrary* Get();
    // Tests: the file names tried instead of "libpcap.so.0.8", "libpcap.so.1",
    // "libpcap.so" (separated by ';'; empty restores them). Drops a loaded binding.
    static void OverrideLibraryNames(const std::string& names);

    int (*findalldevs)(pcap_if_t** list, char* errbuf) = nullptr;
    void (*freealldevs)(pcap_if_t* list) = nullptr;
    pcap_t* (*create)(const char* source, char* errbuf) = nullptr;
    int (*set_snaplen)(pcap_t* handle, int snaplen) = nullptr;
    int (*set_promisc)(pcap_t* handle, int promisc) = nullptr;
    int (*set_timeout)(pcap_t* handle, int ms) = nullptr;
    int (*set_buffer_size)(pcap_t* handle, int bytes) = nullptr;
    int (*activate)(pcap_t* handle) = nullptr;
    int (*datalink)(pcap_t* handle) = nullptr;
    int (*setnonblock)(pcap_t* handle, int nonblock, char* errbuf) = nullptr;
    int (*get_selectable_fd)(pcap_t* handle) = nullptr;
    int (*next_ex)(pcap_t* handle, pcap_pkthdr** header, const u_char** data) = nullptr;
    int (*stats)(pcap_t* handle, pcap_stat* out) = nullptr;
    char* (*geterr)(pcap_t* handle) = nullptr;
    void (*close)(pcap_t* handle) = nullptr;

private:
    PcapLibrary() = default;
    PcapLibrary(const PcapLibrary&) = default;
    PcapLibrary& operator=(const PcapLibrary&) = default;
    // Loads the first of names (';'-separated) that loads and binds every function
    // into this object; false (this object unchanged) otherwise.
    bool Load(const std::string& names);
};
