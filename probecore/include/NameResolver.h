#pragma once

#include <wx/string.h>

#include <cstdint>
#include <string>

#include "basekit/Address.h"
#include "probecore/include/INameTable.h"
#include "probecore/include/ProbeCoreExport.h"

class IConfigManager;

// Names that DNS answers gave for IPv4 addresses: the DNS application keeps them.
class PROBECORE_API IDnsNameSource {
public:
    virtual ~IDnsNameSource() = default;
    // The name for an IPv4 address text; empty when there is none. GUI thread.
    virtual std::string GetName(const std::string& address) = 0;
};

// Turns a MAC or IPv4 address into the text a view shows for it. Sources, in order: the user's
// name table; the well-known IPv4 addresses ("wellknownip.xml") for IP, the adapter vendors
// ("vendorcode.xml") for MAC; names learnt from DNS for IP; else the address text itself.
// With address resolution switched off in the general options, always the address text.
// The text is in its display form: a name of the name table, the user's own, as
// typed (UserTextToDisplay, a copy pastes back as the same name); a name from a
// data file or from DNS with its control and direction characters written out
// (WideToDisplay, Utf8ToDisplay), so no name can reorder or split what is shown
// beside it.
//
// The two data files and the name table are shared by every resolver and set up by
// SetConfigManager (or by the first resolver built); edits of the files take effect at the next
// start. GUI thread only.
class PROBECORE_API NameResolver {
public:
    // The configuration manager whose name table, general options and data files the
    // resolvers use: the module root hands it over at start-up, after loading the
    // configuration, and takes it back (null) before deleting it. Not owned. The tables of
    // the data files are loaded from it at once; an earlier manager's are dropped. Without
    // one there is no name table step and resolution is on.
    // A data file that cannot be read (not a regular file, larger than
    // kMaxDataFileBytes, not XML, with an internal subset, or with an element or
    // attribute its kind does not have) is added to the manager's unread files with
    // the reason, and its table stays empty; one read with entries left out (without
    // an address or a name) is added with their count and the first of them named.
    // The file is never written.
    static void SetConfigManager(IConfigManager* manager);

    // The largest data file read: the shipped ones hold a few thousand entries in
    // under 2 MB, and a far larger one would keep the window away while it is parsed.
    static constexpr uint64_t kMaxDataFileBytes = 16u << 20;

    // The work of finding every entry of a data file's index once: the slots the
    // lookups visit, summed (ENTRY_NAME_IP: "wellknownip.xml", ENTRY_NAME_PHYSICAL:
    // "vendorcode.xml"; 0 for an empty one). About one and a half an entry whatever
    // addresses the file holds: the index is keyed by the process's hash key.
    static size_t IndexProbes(EntryNameType kind);

    // `dns`: not owned, may be null (no DNS step).
    explicit NameResolver(IDnsNameSource* dns = nullptr);

    void SetDnsObj(IDnsNameSource* dns) { m_dns = dns; }

    // Display text of an 8-bit address text of the given kind; another kind gives the text.
    wxString GetName(EntryNameType kind, const std::string& address) const;
    // Display text of a MAC or IPv4 address; any other kind gives "N/A".
    wxString GetName(const Address& address) const;

private:
    static void StaticInitialize();

    IDnsNameSource* m_dns;
};
