#include "probecore/include/ActionBase.h"

#include <boost/archive/xml_wiarchive.hpp>
#include <boost/archive/xml_woarchive.hpp>
#include <boost/serialization/nvp.hpp>

#include "probecore/config/OwnedPointerArchive.h"

ActionBase::~ActionBase() = default;

bool ActionBase::NeedEventLog() const {
    return true;
}

template <class Archive>
void ActionBase::serialize(Archive& archive, unsigned /*version*/) {
    // Actions are owned through pointers; this tells a new one from a reference.
    if constexpr (Archive::is_loading::value) {
        OwnedPointers::Loading();
    }
    archive& BOOST_SERIALIZATION_NVP(m_severity);
}

// The subclasses store this part through base_object in their own files.
template void ActionBase::serialize(boost::archive::xml_wiarchive&, unsigned);
template void ActionBase::serialize(boost::archive::xml_woarchive&, unsigned);
