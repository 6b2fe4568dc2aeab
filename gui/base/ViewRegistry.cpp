/*
 * Keeps the tables that say which views a page can hold and how to make them. Register files a
 * factory under each pair of page kind and name, and Create later looks that pair up and calls the
 * factory for the requested place. Layer items work in a similar way, with one builder per layer
 * name. Both registrations refuse a duplicate with a log line rather than replacing the first.
 * Lookups find only what was registered before them, so registration comes first.
 */
#include "gui/base/ViewRegistry.h"

#include <wx/intl.h>

#include "basekit/VaeLogger.h"

namespace {

// The pages' navigation items. Names are marked for the catalog: the tab shows
// wxGetTranslation(name).
constexpr PageNavigationItem kMonitorItems[] = {
    {wxTRANSLATE("Overview"), "capture_status.png", true},
    {wxTRANSLATE("Layered View"), "layered.png", false},
    {wxTRANSLATE("Events"), "clock_24.png", false},
    {wxTRANSLATE("Matrix Map"), "matrix.png", false},
    {wxTRANSLATE("Graphs"), "graph.png", false},
};
// Neither is selected: the notebook selects its first page itself.
constexpr PageNavigationItem kCaptureItems[] = {
    {wxTRANSLATE("Capture Status"), "capture_status.png", false},
    {wxTRANSLATE("Packets"), "packet.png", false},
};
constexpr PageNavigationItem kTraceFileItems[] = {
    {wxTRANSLATE("Overview"), "capture_status.png", true},
    {wxTRANSLATE("Layered View"), "layered.png", false},
    {wxTRANSLATE("Packets"), "packet.png", false},
    {wxTRANSLATE("Events"), "clock_24.png", false},
    {wxTRANSLATE("Matrix Map"), "matrix.png", false},
    {wxTRANSLATE("Graphs"), "graph.png", false},
};

const char* KindName(int kind) {
    switch (kind) {
        case PAGE_MONITOR:
            return "monitor";
        case PAGE_CAPTURE:
            return "capture";
        case PAGE_TRACE_FILE:
            return "trace-file";
        default:
            return "unknown";
    }
}

// Register walks this list and tests each kind as a bit of its mask, so a kind left out here can
// never be registered.
constexpr int kKinds[] = {PAGE_MONITOR, PAGE_CAPTURE, PAGE_TRACE_FILE};

}  // namespace

std::span<const PageNavigationItem> PageNavigationItems(PageType kind) {
    switch (kind) {
        case PAGE_MONITOR:
            return kMonitorItems;
        case PAGE_CAPTURE:
            return kCaptureItems;
        case PAGE_TRACE_FILE:
            return kTraceFileItems;
    }
    // Reached only for a value outside the three kinds; the empty span gives the caller no items.
    return {};
}

ViewRegistry& ViewRegistry::Instance() {
    static ViewRegistry registry;
    return registry;
}

bool ViewRegistry::Register(int kinds, const wxString& name, ViewFactory factory) {
    bool any = false;
    // This first pass only checks, so a clash on one kind refuses the whole call before anything
    // is stored: a mask of two kinds does not end up half registered.
    for (int kind : kKinds) {
        if ((kinds & kind) == 0) {
            continue;
        }
        any = true;
        if (m_factories.count({kind, name}) != 0) {
            VaeLogger::AddLineV(
                "View registry: a view named \"%s\" is already registered for the %s page; "
                "the second registration is refused",
                static_cast<const char*>(name.utf8_str()), KindName(kind));
            return false;
        }
    }
    if (!any || !factory) {
        VaeLogger::AddLineV("View registry: the view \"%s\" names no page kind or no factory; refused",
                            static_cast<const char*>(name.utf8_str()));
        return false;
    }
    for (int kind : kKinds) {
        if (kinds & kind) {
            // The factory is copied, not moved, because the next matching kind needs it too.
            m_factories.emplace(std::make_pair(kind, name), factory);
        }
    }
    return true;
}

bool ViewRegistry::IsRegistered(PageType kind, const wxString& name) const {
    return m_factories.count({kind, name}) != 0;
}

MadeView ViewRegistry::Create(const wxString& name, const ViewPlace& place) const {
    const auto found = m_factories.find({place.kind, name});
    // An unknown pair yields a default MadeView, so callers must be ready for that result.
    return found == m_factories.end() ? MadeView() : found->second(place);
}

bool ViewRegistry::RegisterLayerItems(const wxString& layer, LayerItemsBuilder builder) {
    if (!builder || m_layerItems.count(layer) != 0) {
        VaeLogger::AddLineV("View registry: the items of the layer \"%s\" are %s; refused",
                            static_cast<const char*>(layer.utf8_str()),
                            builder ? "already registered" : "given no builder");
        return false;
    }
    m_layerItems.emplace(layer, std::move(builder));
    return true;
}

const LayerItemsBuilder* ViewRegistry::FindLayerItems(const wxString& layer) const {
    const auto found = m_layerItems.find(layer);
    // Points into the table, so the registry stays the owner; null means no builder was registered
    // for the layer.
    return found == m_layerItems.end() ? nullptr : &found->second;
}
