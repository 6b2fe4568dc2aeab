/*
 * Turns numbers, sizes, addresses and texts into the strings the windows show, and finds the
 * program's own files. The integer counts are printed as plain digits first and then grouped by
 * AddThousandsSeparators, while FormatByteSize and FormatScaledCount divide step by step to pick a
 * unit. FormatAddress sends a full IPv6 address through FormatIpv6 and leaves the rest to
 * Address::ToString. Apart from the cached program folder, the functions keep no changing state
 * between calls.
 */
#include "gui/base/SharedHelpers.h"

#include <wx/filename.h>
#include <wx/intl.h>
#include <wx/menu.h>
#include <wx/stdpaths.h>
#include <wx/window.h>

#include <cinttypes>
#include <cmath>
#include <cstdio>

#include "basekit/text/DisplayText.h"

wxString NameToWxString(std::string_view text) {
    return wxString(Utf8ToDisplay(text));
}

wxString ProseToWxString(std::string_view text) {
    return wxString(Utf8ProseToDisplay(text));
}

wxString UrlToWxString(std::string_view url) {
    return wxString(Utf8UrlToDisplay(url));
}

wxString ToDisplayText(const wxString& text) {
    return wxString(UserTextToDisplay(text.ToStdWstring()));
}

wxString AddThousandsSeparators(const wxString& digits) {
    static const wxString separator(",");
    wxString text = digits;
    wxString result;
    // Strictly above 3, so a group is split off only while digits remain in front of it: 1234567
    // gives ",567", then ",234,567", and the remaining "1" goes in front without a stray comma.
    while (text.length() > 3) {
        result.Prepend(separator + text.Right(3));
        text.RemoveLast(3);
    }
    if (!text.empty()) {
        result.Prepend(text);
    }
    return result;
}

wxString FormatCount(unsigned int value) {
    return AddThousandsSeparators(wxString::Format("%u", value));
}

wxString FormatCount64(uint64_t value) {
    return AddThousandsSeparators(wxString::Format("%" PRIu64, value));
}

uint64_t NearestCount(double value) {
    if (!std::isfinite(value) || value <= 0.0) {
        return 0;
    }
    const double rounded = value + 0.5;
    // The limit is 2^64 once stored as a double, and converting a double that large to uint64_t is
    // undefined, so it is capped before the cast.
    return rounded >= 18446744073709551615.0 ? UINT64_MAX : static_cast<uint64_t>(rounded);
}

wxString FormatCountOrNA(unsigned int value) {
    return value == 0xFFFFFFFFu ? wxString("N/A") : FormatCount(value);
}

wxString FormatByteSize(uint64_t bytes) {
    static const char* const kUnits[] = {" B", " KB", " MB", " GB", " TB"};
    double d = static_cast<double>(bytes);
    int i = 0;
    // 1536 becomes 1.5 after one step and prints as "1.50 KB"; the bound on i keeps the index
    // within kUnits.
    while (d > 1024 && i < 4) {
        d *= 1.0 / 1024;
        ++i;
    }
    if (i == 0) {
        return wxString::Format("%" PRIu64 "%s", bytes, kUnits[0]);
    }
    return wxString::Format("%.2f%s", d, kUnits[i]);
}

Address AddressFromBytes(const std::string& bytes) {
    Address address;
    switch (bytes.size()) {
        case 4: address.kind = Address::IPV4; break;
        case 6: address.kind = Address::MAC; break;
        case 16: address.kind = Address::IPV6; break;
        default: address.kind = Address::NONE; break;
    }
    address.bytes.assign(bytes.data(), bytes.size());
    return address;
}

std::string FormatIpv6(const uint8_t* bytes) {
    uint16_t groups[8];
    for (int i = 0; i < 8; ++i) {
        groups[i] = static_cast<uint16_t>(bytes[2 * i] << 8 | bytes[2 * i + 1]);
    }
    // The longest run of zero groups, at least two long; the first of equal runs.
    int bestStart = -1;
    // Starting at 1 with a strict comparison below is what rejects a lone zero group and keeps the
    // first of equal runs.
    int bestLength = 1;
    for (int i = 0; i < 8;) {
        if (groups[i] != 0) {
            ++i;
            continue;
        }
        int j = i;
        while (j < 8 && groups[j] == 0) {
            ++j;
        }
        if (j - i > bestLength) {
            bestStart = i;
            bestLength = j - i;
        }
        i = j;
    }
    std::string text;
    char group[8];
    for (int i = 0; i < 8; ++i) {
        if (i == bestStart) {
            text += "::";
            // The loop's own ++i takes the last step past the run. For 2001:db8:0:0:0:0:0:1 the
            // run starts at 2 and is 5 long, so i goes to 6, then 7, and "1" follows the "::".
            i += bestLength - 1;
            continue;
        }
        if (!text.empty() && text.back() != ':') {
            text += ':';
        }
        snprintf(group, sizeof group, "%x", groups[i]);
        text += group;
    }
    return text;
}

wxString FormatAddress(const Address& address) {
    // FormatIpv6 reads 16 bytes unconditionally, so the length is checked along with the kind.
    if (address.kind == Address::IPV6 && address.bytes.size() == 16) {
        return NameToWxString(FormatIpv6(address.Data()));
    }
    return NameToWxString(address.ToString());
}

wxString MakePortListRegex() {
    const wxString port =
        "(6553[0-5]|655[0-2][0-9]|65[0-4][0-9][0-9]|6[0-4][0-9]{3}|[1-5][0-9]{4}|[1-9][0-9]{0,3})";
    // Both alternatives carry their own ^ and $, so the whole field has to match, not just a part
    // of it.
    return "^(" + port + "(," + port + ")*)$|^(" + port + "-" + port + ")$";
}

wxString PortFormatHelpText() {
    return wxString(_("These formats are supported:\n")) + _("1. Single port:    12345\n") +
           _("2. Multi ports:    100,200,300,400\n") + _("3. Ports range:    123-156");
}

void PopupMenuAt(wxWindow* window, wxWindow* control, wxMenu* menu, int side) {
    const wxRect r = control->GetRect();
    wxPoint at(0, 0);
    if (side == wxRIGHT) {
        at = wxPoint(r.x + r.width - 1, r.y);
    } else if (side == wxBOTTOM) {
        at = wxPoint(r.x, r.y + r.height - 1);
    }
    window->PopupMenu(menu, at);
}

wxString GetAppDir() {
    static wxString dir;
    if (dir.empty()) {
        dir = wxFileName(wxStandardPaths::Get().GetExecutablePath())
                  .GetPath(wxPATH_GET_VOLUME | wxPATH_GET_SEPARATOR);
    }
    return dir;
}

wxString FindProgramFile(const wxString& name) {
    const wxString beside = GetAppDir() + name;
    if (wxFileName::FileExists(beside)) {
        return beside;
    }
    const wxString shared = GetAppDir() + "../share/tarvine/" + name;
    if (wxFileName::FileExists(shared)) {
        wxFileName path(shared);
        path.Normalize(wxPATH_NORM_DOTS | wxPATH_NORM_ABSOLUTE);
        return path.GetFullPath();
    }
    return beside;
}

wxString FormatScaledCount(uint64_t value) {
    static const char* const kUnits[] = {"", " K", " M", " G", " T"};
    double scaled = static_cast<double>(value);
    int divisions = 0;
    while (scaled > 1000.0 && divisions < 5) {
        scaled /= 1000.0;
        ++divisions;
    }
    if (divisions == 0) {
        return wxString::Format("%" PRIu64, value);
    }
    // Five divisions would index past the last unit, so this return has to come before the lookup.
    if (divisions == 5) {
        return "N/A";
    }
    // Adding 0.005 before the two-decimal rounding pushes the value up: 1001 scales to 1.001,
    // becomes 1.006 and prints as "1.01 K".
    return wxString::Format("%.2f", scaled + 0.005) + kUnits[divisions];
}
