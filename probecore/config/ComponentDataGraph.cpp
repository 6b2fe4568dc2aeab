#include "probecore/include/ComponentDataGraph.h"

#include <boost/serialization/base_object.hpp>
#include <boost/serialization/export.hpp>

#include "probecore/config/ConfigArchive.h"

ComponentData* ComponentDataGraph::Clone() const {
    return new ComponentDataGraph(*this);
}

template <class Archive>
void ComponentDataGraph::serialize(Archive& archive, unsigned /*version*/) {
    archive& BOOST_SERIALIZATION_BASE_OBJECT_NVP(ComponentData);
    archive& BOOST_SERIALIZATION_NVP(m_graphName);
    archive& BOOST_SERIALIZATION_NVP(m_showType);
}

// The class name written on the first object of this class in a file.
BOOST_CLASS_EXPORT_KEY2(ComponentDataGraph, "ComponentDataGraph")
BOOST_CLASS_EXPORT_IMPLEMENT(ComponentDataGraph)
