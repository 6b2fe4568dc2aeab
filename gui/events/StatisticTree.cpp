/*
 * Flattens a registry into a list of nodes in which parents are given as indices, and searches
 * that list. The constructor first sorts the statistics into lists by module, then walks layers
 * and modules and moves each list in behind its module. Both searches return indices into the
 * finished list, which does not change afterwards.
 */
#include "gui/events/StatisticTree.h"

#include <wx/intl.h>

#include <map>

#include "probecore/include/IRegisterMgr.h"
#include "probecore/include/StatisticId.h"

int StatisticLayerItem(uint32_t moduleId) {
    switch (LayerOfModule(moduleId)) {
        case Layer::Application:
            return 0;
        case Layer::NetTransport:
            return 1;
        case Layer::Physical:
            break;
    }
    return 2;
}

wxString StatisticNotFoundText(const wxString& typed) {
    return "\"" + typed + "\" " + _("not found in the statistics.");
}

StatisticTree::StatisticTree(IRegisterMgr* registry) {
    const wxString layers[] = {_("Application Layer"), _("Net/Transport Layer"), _("Physical Layer")};
    std::vector<std::pair<uint32_t, std::wstring>> modules;
    std::vector<std::pair<uint32_t, std::wstring>> statistics;
    if (registry != nullptr) {
        registry->GetModules(modules);
        registry->GetStatistics(statistics);
    }
    // Statistics by module, each list in registry order.
    std::map<uint32_t, std::vector<Node>> byModule;
    for (const auto& [id, name] : modules) {
        byModule.emplace(id, std::vector<Node>());
    }
    for (const auto& [id, name] : statistics) {
        // The upper 16 bits of a statistic's id are its module: 0x03E80005 >> 16 is 0x3E8, module
        // 1000, which is listed under the application layer.
        auto found = byModule.find(id >> 16);
        Node node{NODE_STATISTIC, 2, -1, wxString(name), {}};
        if (found == byModule.end() || !registry->ConvertToPersistentID(id, node.pid)) {
            continue;
        }
        found->second.push_back(std::move(node));
    }
    for (int layer = 0; layer < 3; ++layer) {
        const int layerIndex = static_cast<int>(m_nodes.size());
        m_nodes.push_back({NODE_LAYER, 0, -1, layers[layer], {}});
        for (const auto& [id, title] : modules) {
            if (StatisticLayerItem(id) != layer) {
                continue;
            }
            // Taken before the push, so it is the index the module is about to get. One
            // application module with two statistics gives layer 0, module 1, statistics 2 and 3,
            // then layers 4 and 5.
            const int moduleIndex = static_cast<int>(m_nodes.size());
            m_nodes.push_back({NODE_MODULE, 1, layerIndex, wxString(title), {}});
            // A module registered twice lists its statistics once.
            for (Node& statistic : byModule[id]) {
                statistic.parent = moduleIndex;
                m_nodes.push_back(std::move(statistic));
            }
            // The nodes have been moved from; without this a repeated module id would append the
            // emptied remains.
            byModule[id].clear();
        }
    }
}

int StatisticTree::Find(const PersistentID& pid) const {
    for (size_t i = 0; i < m_nodes.size(); ++i) {
        // The kind is checked because layers and modules carry a default pid, which an empty pid
        // would otherwise match.
        if (m_nodes[i].kind == NODE_STATISTIC && m_nodes[i].pid == pid) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

int StatisticTree::FindNext(int from, const wxString& text) const {
    const wxString wanted = text.Lower();
    // From the last node the start equals the size, so the loop does not run and the result is -1.
    for (size_t i = from < 0 ? 0 : static_cast<size_t>(from) + 1; i < m_nodes.size(); ++i) {
        if (m_nodes[i].text.Lower().Contains(wanted)) {
            return static_cast<int>(i);
        }
    }
    return -1;
}
