#pragma once

#include <cstdint>
#include <string>

#include "probecore/include/ComponentData.h"
#include "probecore/include/ProbeCoreExport.h"

// A graph component (COMPONENT_GRAPH): one configured graph in one chart style.
class PROBECORE_API ComponentDataGraph : public ComponentData {
public:
    ComponentDataGraph() : ComponentData(COMPONENT_GRAPH) {}
    ComponentDataGraph(const std::wstring& graphName, int32_t showType)
        : ComponentData(COMPONENT_GRAPH), m_graphName(graphName), m_showType(showType) {}

    ComponentData* Clone() const override;

    std::wstring m_graphName;  // a graph of the graph configuration; empty: none
    int32_t m_showType = 0;    // 0 curve chart, 1 pie chart, 2 bar chart

private:
    friend class boost::serialization::access;
    template <class Archive>
    void serialize(Archive& archive, unsigned version);
};
