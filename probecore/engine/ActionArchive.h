#pragma once

// What an action subclass's .cpp needs to store itself: the archives that its
// BOOST_CLASS_EXPORT lines instantiate the class for. The base part is written as the
// element "ActionBase" (BOOST_SERIALIZATION_BASE_OBJECT_NVP). Included only by the
// action .cpp files.

#include <boost/archive/xml_wiarchive.hpp>
#include <boost/archive/xml_woarchive.hpp>
#include <boost/serialization/base_object.hpp>
#include <boost/serialization/export.hpp>
#include <boost/serialization/nvp.hpp>
#include <boost/serialization/string.hpp>

#include "probecore/config/ConfigArchive.h"
