#pragma once

// How a PersistentID is stored: a free serialization function, so that its fields
// are written as "pid.mod" and "pid.id". Included only by the .cpp files of the
// components that store them.

#include <boost/serialization/nvp.hpp>
#include <boost/serialization/string.hpp>

#include "probecore/include/PersistentID.h"

template <class Archive>
void serialize(Archive& archive, PersistentID& pid, unsigned /*version*/) {
    archive& BOOST_SERIALIZATION_NVP(pid.mod);
    archive& BOOST_SERIALIZATION_NVP(pid.id);
}
