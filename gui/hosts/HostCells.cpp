/*
 * Turns engine records and plain numbers into the strings of the host views. The cell functions
 * pick a field by column number and hand it to the time, count or byte formatters, while addresses
 * go through the caller's AddressNamer. The column numbers have to match the order of the views'
 * column tables. A column without a case gives an empty string.
 */
#include "gui/hosts/HostCells.h"

#include <wx/window.h>

#include <algorithm>

#include "basekit/VaeUtil.h"
#include "gui/base/SharedHelpers.h"

wxString AbsTimeText(uint64_t ns) {
    // Milliseconds, as the status bar's duration: hosts of a short trace would
    // otherwise all start and end in the same second.
    return ProseToWxString(VaeUtil::ToAbsTimeString(ns, TIME_RES_MILLISECOND));
}

int AbsTimeColumnWidth(const wxWindow* window) {
    // Every digit is as wide as "0" in the fonts lists use.
    return window->GetTextExtent("0000-00-00 00:00:00.000").x + 20;
}

wxString HundredthsPercentText(uint32_t hundredths) {
    // Dividing by a double keeps the fraction: 1234 becomes 12.34, where an integer division would
    // leave 12.
    return wxString::Format("%.2f%%", hundredths / 100.0);
}

wxString PercentText(uint64_t count, uint64_t divisor) {
    // The count becomes a double before the multiplication, so a large 64-bit count cannot wrap
    // around: 3 of 4 gives 75.00%, and 5 of 4 gives 125, capped to 100.00%.
    const double share = divisor == 0 ? 0.0 : std::min(100.0, static_cast<double>(count) * 100.0 / divisor);
    return wxString::Format("%.2f%%", share);
}

wxString FormatCountShare(uint64_t count, uint64_t total) {
    return FormatCount64(count) + " (" + PercentText(count, total) + ")";
}

template <class Record>
wxString HostCellText(const Record& host, int column, const AddressNamer& names) {
    switch (column) {
        case 0:
            return names(host.address.Load());
        case 1:
            // The total is added up from the two directions at each call: 300 bytes in and 200 out
            // are formatted as 500.
            return FormatByteSize(host.bytesIn.Get() + host.bytesOut.Get());
        case 2:
            return FormatByteSize(host.bytesIn.Get());
        case 3:
            return FormatByteSize(host.bytesOut.Get());
        case 4:
            return FormatCount64(host.packetsIn.Get() + host.packetsOut.Get());
        case 5:
            return FormatCount64(host.packetsIn.Get());
        case 6:
            return FormatCount64(host.packetsOut.Get());
        case 7:
            return AbsTimeText(host.firstSeen.Get());
        case 8:
            return AbsTimeText(host.lastSeen.Get());
        default:
            return wxString();
    }
}
// The template's body is in this source file, so a record type needs its own line here; without
// it, callers elsewhere compile but fail to link.
template wxString HostCellText<NET_HOST>(const NET_HOST&, int, const AddressNamer&);
template wxString HostCellText<PHY_HOST>(const PHY_HOST&, int, const AddressNamer&);

template <class Record>
wxString MatrixCellText(const Record& pair, int column, const AddressNamer& names) {
    switch (column) {
        case 0:
            return names(pair.a.Load());
        case 1:
            return names(pair.b.Load());
        case 2:
            // What the first host received is what the second one sent, hence bytesBtoA under "1
            // Rx Bytes" and bytesAtoB under "2 Rx Bytes".
            return FormatCount64(pair.bytesBtoA.Get());
        case 3:
            return FormatCount64(pair.bytesAtoB.Get());
        case 4:
            return FormatCount64(pair.packetsBtoA.Get());
        case 5:
            return FormatCount64(pair.packetsAtoB.Get());
        case 6:
            return AbsTimeText(pair.firstSeen.Get());
        case 7:
            return AbsTimeText(pair.lastSeen.Get());
        default:
            return wxString();
    }
}
template wxString MatrixCellText<NET_MATRIX>(const NET_MATRIX&, int, const AddressNamer&);
template wxString MatrixCellText<PHY_MATRIX>(const PHY_MATRIX&, int, const AddressNamer&);

wxString VlanCellText(const VLAN_ENTRY& vlan, int column) {
    switch (column) {
        case 1:
            return FormatCount(vlan.vlanId.Get());
        case 2:
            return FormatCount64(vlan.packets.Get());
        case 3:
            return FormatCount64(vlan.bytes.Get());
        case 4:
            return FormatCount(vlan.errors.Get());
        case 5:
            return FormatCount(vlan.broadcastPackets.Get());
        case 6:
            return FormatCount(vlan.multicastPackets.Get());
        case 7:
            return AbsTimeText(vlan.firstSeen.Get());
        case 8:
            return AbsTimeText(vlan.lastSeen.Get());
        default:
            return wxString();
    }
}
