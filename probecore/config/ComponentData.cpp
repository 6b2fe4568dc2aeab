#include "probecore/include/ComponentData.h"

#include "probecore/config/ConfigArchive.h"
#include "probecore/config/OwnedPointerArchive.h"

ComponentData::~ComponentData() = default;

ComponentData* ComponentData::Clone() const {
    return new ComponentData(*this);
}

template <class Archive>
void ComponentData::serialize(Archive& archive, unsigned /*version*/) {
    // Components are owned through pointers; this tells a new one from a reference.
    if constexpr (Archive::is_loading::value) {
        OwnedPointers::Loading();
    }
    archive& BOOST_SERIALIZATION_NVP(m_type);
    archive& BOOST_SERIALIZATION_NVP(m_shown);
}

// The subclasses and the component configuration serialize the base through these.
template void ComponentData::serialize(boost::archive::xml_woarchive&, unsigned);
template void ComponentData::serialize(ConfigInputArchive&, unsigned);
// Never read with, but the class exports instantiate their types for every archive.
template void ComponentData::serialize(boost::archive::xml_wiarchive&, unsigned);
