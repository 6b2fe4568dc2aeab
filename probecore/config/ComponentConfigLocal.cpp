/*
 * Keeps a default and a stored arrangement for each page kind, as rows of owned component
 * pointers. Readers get the stored matrix, or the defaults while it is empty and no file was
 * loaded. Loading fills a temporary object and swaps the result in; saving goes through serialize,
 * which puts the defaults in place of a page never arranged. The destructor frees the objects of
 * all the matrices, so a pointer may sit in one place only, and SetComponents clones where needed
 * to keep that.
 */
#include "probecore/config/ComponentConfigLocal.h"

#include <unordered_set>

#include "probecore/config/ConfigArchive.h"
#include "probecore/config/OwnedPointerArchive.h"
#include "probecore/include/ComponentDataGraph.h"
#include "probecore/include/ComponentDataTopHost.h"

namespace {

constexpr int kMonitorPage = 1;
constexpr int kCapturePage = 2;
constexpr int kTracePage = 4;
constexpr int32_t kMaxShowType = 2;  // 0 curve, 1 pie, 2 bar chart

struct DefaultComponent {
    size_t row;
    ComponentType type;
    const wchar_t* graphName;  // graphs only
    int32_t showType;
};

constexpr DefaultComponent kMonitorDefaults[] = {
    {0, COMPONENT_DASHBOARD, nullptr, 0},         {0, COMPONENT_LAYERED_SUMMARY, nullptr, 0},
    {1, COMPONENT_TOP_MAC_HOSTS, nullptr, 0},     {1, COMPONENT_TOP_IP_HOSTS, nullptr, 0},
    {2, COMPONENT_UTILIZATION_TREND, nullptr, 0}, {2, COMPONENT_GRAPH, L"Packet Size Distribution", 2},
};

constexpr DefaultComponent kTraceDefaults[] = {
    {0, COMPONENT_LAYERED_SUMMARY, nullptr, 0},
    {1, COMPONENT_TOP_MAC_HOSTS, nullptr, 0},
    {1, COMPONENT_TOP_IP_HOSTS, nullptr, 0},
    {2, COMPONENT_GRAPH, L"Current Utilization", 0},
    {2, COMPONENT_GRAPH, L"Packet Size Distribution", 2},
};

// The caller owns the result. graphName is null for the other types and is read only in the graph
// case.
ComponentData* MakeComponent(const DefaultComponent& entry) {
    switch (entry.type) {
        case COMPONENT_TOP_IP_HOSTS:
        case COMPONENT_TOP_MAC_HOSTS:
            return new ComponentDataTopHost(entry.type);
        case COMPONENT_GRAPH:
            return new ComponentDataGraph(entry.graphName, entry.showType);
        default:
            return new ComponentData(entry.type);
    }
}

template <size_t N>
void BuildDefaults(const DefaultComponent (&table)[N], ComponentMatrix& matrix) {
    for (const DefaultComponent& entry : table) {
        // Rows are created as the table names them: an entry for row 2 in an empty matrix makes
        // three rows, and skipped ones stay empty.
        if (matrix.size() <= entry.row) {
            matrix.resize(entry.row + 1);
        }
        matrix[entry.row].push_back(MakeComponent(entry));
    }
}

// Compares addresses, not contents: the question is who owns the object, so an equal clone does
// not count.
bool Holds(const ComponentMatrix& matrix, const ComponentData* component) {
    for (const auto& row : matrix) {
        for (const ComponentData* held : row) {
            if (held == component) {
                return true;
            }
        }
    }
    return false;
}

}  // namespace

ComponentConfigLocal::~ComponentConfigLocal() {
    for (ComponentMatrix* matrix : {&m_monDefault, &m_capDefault, &m_traDefault, &m_monComponents,
                                    &m_capComponents, &m_traComponents}) {
        ReleaseComponentMatrix(*matrix);
    }
}

template <class Archive>
void ComponentConfigLocal::serialize(Archive& archive, unsigned /*version*/) {
    using boost::serialization::make_nvp;
    // When saving, a page may be written from its defaults; when loading, the stored matrices
    // themselves must be filled, so GetWritten is bypassed.
    constexpr bool saving = Archive::is_saving::value;
    archive& make_nvp("m_monComponents", AsOwnedRows(saving ? GetWritten(kMonitorPage) : m_monComponents));
    // The name is part of the file format: reading compares the closing tag with it, so existing
    // files need exactly this spelling.
    archive& make_nvp("m_traCmoponents", AsOwnedRows(saving ? GetWritten(kTracePage) : m_traComponents));
}

bool ComponentConfigLocal::LoadFile(const std::string& path) {
    // What a failed read leaves in `loaded` is freed with it; each object there has
    // one owner, as a file naming an object twice is refused.
    ComponentConfigLocal loaded;
    if (!ConfigArchive::Read(path, loaded, kMaxSettingsBytes)) {
        return false;
    }
    loaded.CheckRead(path);
    // The swap leaves the former objects in the temporary, whose destructor frees them; pointers
    // to them taken before the load end here. The capture page's matrix is not touched.
    m_monComponents.swap(loaded.m_monComponents);
    m_traComponents.swap(loaded.m_traComponents);
    m_loaded = true;
    return true;
}

bool ComponentConfigLocal::Save(const std::string& path) {
    if (!ConfigArchive::Write(path, "component_config", *this)) {
        return false;
    }
    SetNeedSave(false);
    return true;
}

void ComponentConfigLocal::CheckRead(const std::string& path) {
    for (ComponentMatrix* matrix : {&m_monComponents, &m_traComponents}) {
        for (auto& row : *matrix) {
            for (ComponentData* component : row) {
                if (auto* graph = dynamic_cast<ComponentDataGraph*>(component)) {
                    // A style of 7 read from a file becomes 2, the highest allowed.
                    ConfigArchive::Clamp(path, "m_showType", graph->m_showType, 0, kMaxShowType);
                }
            }
        }
    }
}

// Defaults are built on first request and kept until destruction. A kind other than 1 or 2 gets
// the trace page's.
const ComponentMatrix& ComponentConfigLocal::GetDefaultComponents(int kind) {
    if (kind == kMonitorPage) {
        if (m_monDefault.empty()) {
            BuildDefaults(kMonitorDefaults, m_monDefault);
        }
        return m_monDefault;
    }
    if (kind == kCapturePage) {
        return m_capDefault;
    }
    if (m_traDefault.empty()) {
        BuildDefaults(kTraceDefaults, m_traDefault);
    }
    return m_traDefault;
}

const ComponentMatrix& ComponentConfigLocal::GetComponents(int kind) {
    const ComponentMatrix& stored =
        kind == kMonitorPage ? m_monComponents : (kind == kCapturePage ? m_capComponents : m_traComponents);
    // An empty matrix means "never arranged" only until a file was read; after that it is the
    // user's empty page and is returned as such.
    if (!stored.empty() || m_loaded) {
        return stored;
    }
    return GetDefaultComponents(kind);
}

ComponentMatrix& ComponentConfigLocal::GetWritten(int kind) {
    ComponentMatrix& stored = kind == kMonitorPage ? m_monComponents : m_traComponents;
    // Tells a page deliberately arranged as empty, which is written empty, from one never
    // arranged, which is written with its defaults.
    const bool given = kind == kMonitorPage ? m_monGiven : m_traGiven;
    if (given || m_loaded || !stored.empty()) {
        return stored;
    }
    // The cast only gives both branches in serialize one type; this path is taken when saving,
    // which does not change the matrix.
    return const_cast<ComponentMatrix&>(GetDefaultComponents(kind));
}

ComponentMatrix* ComponentConfigLocal::FindStored(int kind) {
    switch (kind) {
        case kMonitorPage:
            return &m_monComponents;
        case kCapturePage:
            return &m_capComponents;
        case kTracePage:
            return &m_traComponents;
        default:
            return nullptr;
    }
}

bool ComponentConfigLocal::Owns(const ComponentData* component) const {
    for (const ComponentMatrix* matrix : {&m_monDefault, &m_capDefault, &m_traDefault, &m_monComponents,
                                          &m_capComponents, &m_traComponents}) {
        if (Holds(*matrix, component)) {
            return true;
        }
    }
    return false;
}

// Takes over the caller's new objects and frees the stored ones no longer used. The new matrix is
// built completely before anything is deleted, because the argument may be the stored matrix
// itself.
void ComponentConfigLocal::SetComponents(int kind, const ComponentMatrix& matrix) {
    ComponentMatrix* stored = FindStored(kind);
    if (stored == nullptr) {
        return;
    }
    // The caller may hand back objects of ours (the matrix GetComponents returned,
    // or a default one): an object already stored here is kept once, any other of
    // ours is copied, so nothing is freed twice or left to dangle.
    std::unordered_set<const ComponentData*> taken;
    ComponentMatrix result;
    result.reserve(matrix.size());
    for (const auto& row : matrix) {
        std::vector<ComponentData*> newRow;
        newRow.reserve(row.size());
        for (ComponentData* component : row) {
            // An object given twice is kept at its first place and cloned at the second. One from
            // the defaults or another page is cloned at once, since its own matrix goes on owning
            // it. An object unknown here is adopted, and null stays null.
            const bool keep = component == nullptr ||
                              (!taken.contains(component) && (Holds(*stored, component) || !Owns(component)));
            if (component != nullptr && keep) {
                taken.insert(component);
            }
            newRow.push_back(keep ? component : component->Clone());
        }
        result.push_back(std::move(newRow));
    }
    for (const auto& row : *stored) {
        for (ComponentData* component : row) {
            // What was kept lives on in the result, so only dropped objects are deleted; this must
            // come before the assignment below, which loses the old pointers.
            if (!taken.contains(component)) {
                delete component;
            }
        }
    }
    *stored = std::move(result);
    // Once set, a flag stays set, whichever page is arranged next.
    m_monGiven = m_monGiven || kind == kMonitorPage;
    m_traGiven = m_traGiven || kind == kTracePage;
    SetNeedSave(true);
}
