/*
 * Expands a pattern's percent letters into the details of an event, and stores the severity that
 * the subclasses share. FormatEventLog walks the pattern once and asks the helpers above it for
 * addresses and ports, which they spell N/A when absent. A subclass's own serialize reaches the
 * one here through its base object.
 */
#include "probecore/include/ActionBase.h"

#include <boost/archive/xml_wiarchive.hpp>
#include <boost/archive/xml_woarchive.hpp>
#include <boost/serialization/nvp.hpp>

#include "basekit/text/Utf8Codec.h"
#include "basekit/VaeUtil.h"
#include "probecore/config/OwnedPointerArchive.h"
#include "probecore/include/EventLog.h"

namespace {

const wchar_t kNone[] = L"N/A";

std::wstring AddressText(const Address& address) {
    return address.kind == Address::NONE ? kNone : Utf8ToWide(address.ToString());
}

// Port 0 stands for no port: 0 gives "N/A", 443 gives "443".
std::wstring PortText(uint16_t port) {
    return port == 0 ? kNone : std::to_wstring(port);
}

}  // namespace

ActionBase::~ActionBase() = default;

bool ActionBase::NeedEventLog() const {
    return true;
}

// Without a record the pattern comes back with its letters unfilled. Inserted text is not scanned
// again, so a description holding "%H" stays as it is.
std::wstring ActionBase::FormatEventLog(const EventLog* record, const std::wstring& pattern) {
    if (record == nullptr) {
        return pattern;
    }
    std::wstring text;
    text.reserve(pattern.size());
    for (size_t i = 0; i < pattern.size(); ++i) {
        // A percent sign at the very end has no letter to pair with and is copied: "100%" stays
        // "100%".
        if (pattern[i] != L'%' || i + 1 == pattern.size()) {
            text += pattern[i];
            continue;
        }
        // A pair is consumed whole, so "%%d" is "%%" then "d".
        const wchar_t letter = pattern[++i];
        // Case matters: H and P are the destination, h and p the source; T is the type, t the
        // time.
        switch (letter) {
            case L'd':
                text += record->description;
                break;
            case L't':
                text += Utf8ToWide(VaeUtil::ToAbsTimeString(record->timestamp, TIME_RES_SECOND));
                break;
            case L's':
                text += record->GetSeverityName().ToStdWstring();
                break;
            case L'H':
                text += AddressText(record->dstAddress);
                break;
            case L'P':
                text += PortText(record->dstPort);
                break;
            case L'h':
                text += AddressText(record->srcAddress);
                break;
            case L'p':
                text += PortText(record->srcPort);
                break;
            case L'T':
                text += record->GetTypeName().ToStdWstring();
                break;
            case L'l':
                text += record->GetLayerName().ToStdWstring();
                break;
            // An unknown pair is kept as written: "%x" stays "%x", and "%%" stays two signs, not
            // one.
            default:
                text += L'%';
                text += letter;
                break;
        }
    }
    return text;
}

template <class Archive>
void ActionBase::serialize(Archive& archive, unsigned /*version*/) {
    // Actions are owned through pointers; this tells a new one from a reference.
    if constexpr (Archive::is_loading::value) {
        OwnedPointers::Loading();
    }
    archive& BOOST_SERIALIZATION_NVP(m_severity);
}

// The subclasses store this part through base_object in their own files.
template void ActionBase::serialize(ConfigInputArchive&, unsigned);
// Never read with, but the class exports instantiate their types for every archive.
template void ActionBase::serialize(boost::archive::xml_wiarchive&, unsigned);
// The template's body is in this file alone, so an archive type the subclasses use needs its line
// here, or they fail to link.
template void ActionBase::serialize(boost::archive::xml_woarchive&, unsigned);
