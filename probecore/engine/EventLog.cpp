/*
 * Turns the type, layer and severity numbers of an event record into translated display text; an
 * unlisted type reads as Advanced and an unlisted layer as Physical Layer.
 */
#include "probecore/include/EventLog.h"

#include <wx/intl.h>

#include "basekit/VaeUtil.h"

wxString EventLog::GetTypeName() const {
    switch (type) {
        case EVENT_PACKET:
            return _("Packet");
        case EVENT_STATISTIC:
            return _("Statistic");
        default:
            return _("Advanced");
    }
}

wxString EventLog::GetLayerName() const {
    switch (layer) {
        case LAYER_APPLICATION:
            return _("Application Layer");
        case LAYER_NET:
            return _("Net/Transport Layer");
        default:
            return _("Physical Layer");
    }
}

wxString EventLog::GetSeverityName() const {
    // Translated once, on first use (any thread: a static's initialisation is safe).
    static const wxString kNames[] = {_("Informational"), _("Minor"), _("Major"), _("Severe")};
    // The severity is a bit flag: 4 gives index 2, Major, and a bit above the fourth gives empty
    // text.
    const int index = VaeUtil::ZeroBitsOnRight(severity);
    return index < 4 ? kNames[index] : wxString();
}
