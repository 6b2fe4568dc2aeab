#include "probecore/include/ComponentDataTopHost.h"

#include <boost/serialization/base_object.hpp>
#include <boost/serialization/export.hpp>

#include "probecore/config/ConfigArchive.h"

ComponentData* ComponentDataTopHost::Clone() const {
    return new ComponentDataTopHost(*this);
}

template <class Archive>
void ComponentDataTopHost::serialize(Archive& archive, unsigned /*version*/) {
    archive& BOOST_SERIALIZATION_BASE_OBJECT_NVP(ComponentData);
    archive& BOOST_SERIALIZATION_NVP(m_showList);
}

// The class name written on the first object of this class in a file.
BOOST_CLASS_EXPORT_KEY2(ComponentDataTopHost, "ComponentDataTopHost")
BOOST_CLASS_EXPORT_IMPLEMENT(ComponentDataTopHost)
