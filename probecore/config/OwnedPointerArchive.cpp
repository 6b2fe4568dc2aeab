#include "probecore/config/OwnedPointerArchive.h"

#include <boost/archive/archive_exception.hpp>
#include <boost/archive/detail/archive_serializer_map.hpp>
#include <boost/serialization/void_cast.hpp>
#include <new>
#include <stdexcept>
#include <string>

#include "probecore/config/XmlReader.h"

// A list nests three elements ("m_childRules", "item", the pointer's "px"): every file
// this archive takes passes the nesting check that runs before it.
static_assert(kMaxXmlNesting >= 3 * OwnedPointers::kMaxNesting + 16,
              "the nesting check refuses files the archive takes");

namespace {

using boost::archive::detail::basic_pointer_iserializer;

// Reads are synchronous, so the counters of one thread belong to the read running on it.
thread_local uint64_t t_loaded = 0;
thread_local int t_nesting = 0;

// The class a pointer element names by its class name attribute; without one, the
// pointer's own kind. number: the element's class number, for the message.
const basic_pointer_iserializer* NamedClass(ConfigInputArchive& archive, int number,
                                            const basic_pointer_iserializer* own) {
    char key[BOOST_SERIALIZATION_MAX_KEY_SIZE] = {};
    boost::archive::class_name_type name(key);
    archive >> name;
    if (key[0] == '\0') {
        if (own == nullptr) {
            throw std::runtime_error("class " + std::to_string(number) + " is not defined");
        }
        return own;
    }
    const boost::serialization::extended_type_info* type =
        boost::serialization::extended_type_info::find(key);
    const auto* serializer =
        type == nullptr
            ? nullptr
            : static_cast<const basic_pointer_iserializer*>(
                  boost::archive::detail::archive_serializer_map<ConfigInputArchive>::find(*type));
    if (serializer == nullptr) {
        throw boost::archive::archive_exception(boost::archive::archive_exception::unregistered_class, key);
    }
    return serializer;
}

}  // namespace

void OwnedPointers::Loading() {
    ++t_loaded;
}

void OwnedPointers::ThrowForeignArchive() {
    throw std::logic_error("owned pointers are read through ConfigArchive::Read");
}

void* OwnedPointers::ReadObject(ConfigInputArchive& archive,
                                const boost::serialization::extended_type_info& kind,
                                const basic_pointer_iserializer* own) {
    // The element's class_id or class_id_reference: a name for a class within this file.
    const int number = archive.GetPointerClassId();
    if (number == BOOST_SERIALIZATION_NULL_POINTER_TAG) {
        return nullptr;
    }
    const basic_pointer_iserializer* serializer = archive.FindClass(number);
    if (serializer == nullptr) {
        serializer = NamedClass(archive, number, own);
        archive.AddClass(number, serializer);
    }
    // Raw memory for the object; its `kind` part lies inside it, so the cast is checked
    // before anything is built there.
    void* memory = serializer->heap_allocation();
    void* object = boost::serialization::void_upcast(serializer->get_eti(), kind, memory);
    if (object == nullptr) {
        ::operator delete(memory);  // heap_allocation takes it from the global operator new
        const char* name = serializer->get_eti().get_key();
        throw std::runtime_error(std::string("class \"") + (name != nullptr ? name : "?") +
                                 "\" does not belong here");
    }
    const uint64_t before = t_loaded;
    const uint64_t builtBefore = archive.Built();
    try {
        // Builds the object in memory, then reads it: class preamble, object number, fields.
        serializer->load_object_ptr(archive, memory, 0);
    } catch (...) {
        // A built object is destroyed; one whose construction failed is raw memory,
        // with no destructor to run.
        if (archive.Built() != builtBefore) {
            serializer->get_basic_serializer().destroy(memory);
        } else {
            ::operator delete(memory);
        }
        throw;
    }
    // An element that names an object read before leaves the new one unread.
    if (t_loaded == before) {
        serializer->get_basic_serializer().destroy(memory);
        ThrowShared();
    }
    return object;
}

void OwnedPointers::ThrowShared() {
    throw std::runtime_error("an object is named twice or inside itself");
}

void OwnedPointers::ThrowNullItem() {
    throw std::runtime_error("a list holds a null item");
}

OwnedPointers::NestingGuard::NestingGuard() {
    if (t_nesting >= kMaxNesting) {
        throw std::runtime_error("lists nested too deep");
    }
    ++t_nesting;
}

OwnedPointers::NestingGuard::~NestingGuard() {
    --t_nesting;
}
