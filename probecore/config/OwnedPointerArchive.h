#pragma once

// Objects owned through pointers (rule trees, filters, actions, dashboard components)
// in a configuration archive. Reading never goes through the library's own pointer
// reading, which trusts the file: it takes the file's class numbers as indexes into
// its class table (a foreign or hand-edited file made it read and write past the
// table), keeps a pointer whose class is not of the pointer's kind, and lets a file
// name one object twice or inside itself (an owner would then delete it twice or
// recurse without end). Here the class numbers of a file are only names within that
// file (ConfigInputArchive), a named class must be of the pointer's kind, and only
// objects that the read itself creates are kept. To tell a new object from a
// reference, the serialize of every class read through these wrappers calls
// OwnedPointers::Loading() first when it loads.
//
// Included only by .cpp files, after ConfigArchive.h's archives.

#include <boost/archive/detail/iserializer.hpp>
#include <boost/serialization/extended_type_info.hpp>
#include <boost/serialization/type_info_implementation.hpp>
#include <cstdint>
#include <vector>

#include "probecore/config/ConfigArchive.h"

class OwnedPointers {
public:
    // Called by the serialize of each class kept through these wrappers when it loads.
    static void Loading();

    // Reads the pointer written as the element name into slot (deleting what slot
    // held). Throws, with slot null, when the element carries no class number, names
    // an object read before, a class the file cannot make or one that is not a T, or
    // when reading the object fails (the half-read object is freed); when the element
    // fails to close, the object is in slot already.
    template <class Archive, class T>
    static void Read(Archive& archive, const char* name, T*& slot) {
        delete slot;
        slot = nullptr;
        using TypeInfo = typename boost::serialization::type_info_implementation<T>::type;
        const boost::serialization::extended_type_info& kind =
            boost::serialization::singleton<TypeInfo>::get_const_instance();
        ConfigInputArchive& input = InputOf(archive);
        input.StartPointerElement(name);
        // Owned by slot before the element's end is read: a damaged end must not leak it.
        slot = static_cast<T*>(ReadObject(input, kind, OwnSerializer<T>()));
        input.EndPointerElement(name);
    }

    // Lists nest one level per rule; a deeper file is refused before the stack runs out.
    static constexpr int kMaxNesting = 64;

    // Counts the lists being read on this thread; throws past kMaxNesting.
    class NestingGuard {
    public:
        NestingGuard();
        ~NestingGuard();
        NestingGuard(const NestingGuard&) = delete;
        NestingGuard& operator=(const NestingGuard&) = delete;
    };

    [[noreturn]] static void ThrowShared();
    [[noreturn]] static void ThrowNullItem();

private:
    // The archive of a ConfigArchive::Read; throws for any other (the class exports
    // instantiate the reading for every archive type).
    template <class Archive>
    static ConfigInputArchive& InputOf(Archive& archive) {
        auto* input = dynamic_cast<ConfigInputArchive*>(&archive);
        if (input == nullptr) {
            ThrowForeignArchive();
        }
        return *input;
    }
    [[noreturn]] static void ThrowForeignArchive();
    // The object of the pointer element just opened, as the address of its `kind`
    // part; null for the null-pointer marker. own: how to make a `kind` object itself,
    // null when it is abstract.
    static void* ReadObject(ConfigInputArchive& archive, const boost::serialization::extended_type_info& kind,
                            const boost::archive::detail::basic_pointer_iserializer* own);

    template <class T>
    static const boost::archive::detail::basic_pointer_iserializer* OwnSerializer() {
        if constexpr (boost::serialization::is_abstract<T>::value) {
            return nullptr;
        } else {
            return &boost::serialization::singleton<boost::archive::detail::pointer_iserializer<
                ConfigInputArchive, T>>::get_const_instance();
        }
    }
};

// One owned object or null as the element name, written as the library writes a
// pointer (the null-pointer marker for null): archive& AsOwned("config.smellFilter",
// m_smellFilter). It is its own element, not wrapped in make_nvp: reading it must
// come before the element's tag is read (ConfigInputArchive::StartPointerElement).
template <class T>
class OwnedPointer : public boost::serialization::wrapper_traits<const OwnedPointer<T>> {
public:
    OwnedPointer(const char* name, T*& pointer) : m_name(name), m_pointer(pointer) {}

    template <class Archive>
    void save(Archive& archive, unsigned /*version*/) const {
        const T* pointer = m_pointer;
        archive << boost::serialization::make_nvp(m_name, pointer);
    }

    template <class Archive>
    void load(Archive& archive, unsigned /*version*/) {
        OwnedPointers::Read(archive, m_name, m_pointer);
    }

    BOOST_SERIALIZATION_SPLIT_MEMBER()

private:
    const char* m_name;
    T*& m_pointer;
};

// A std::vector of owned objects, written as ArchiveList writes a list ("count",
// "item_version", one "item" per pointer). A null item or one naming an object read
// before makes the file damaged. Reading frees what the vector held.
template <class T>
class OwnedList : public boost::serialization::wrapper_traits<const OwnedList<T>> {
public:
    explicit OwnedList(std::vector<T*>& items) : m_items(items) {}

    template <class Archive>
    void save(Archive& archive, unsigned version) const {
        AsList(m_items).save(archive, version);
    }

    template <class Archive>
    void load(Archive& archive, unsigned /*version*/) {
        for (T* item : m_items) {
            delete item;
        }
        m_items.clear();
        OwnedPointers::NestingGuard nesting;
        boost::serialization::collection_size_type count(0);
        archive >> BOOST_SERIALIZATION_NVP(count);
        if (boost::archive::library_version_type(3) < archive.get_library_version()) {
            boost::serialization::item_version_type item_version(0);
            archive >> BOOST_SERIALIZATION_NVP(item_version);
        }
        // Item by item, so a damaged count cannot make it allocate more than the file holds.
        for (size_t i = 0; i < count; ++i) {
            m_items.push_back(nullptr);
            const OwnedPointer<T> item("item", m_items.back());
            archive >> item;
            if (m_items.back() == nullptr) {
                m_items.pop_back();
                OwnedPointers::ThrowNullItem();
            }
        }
    }

    BOOST_SERIALIZATION_SPLIT_MEMBER()

private:
    std::vector<T*>& m_items;
};

template <class T>
const OwnedPointer<T> AsOwned(const char* name, T*& pointer) {
    return OwnedPointer<T>(name, pointer);
}

template <class T>
const OwnedList<T> AsOwnedList(std::vector<T*>& items) {
    return OwnedList<T>(items);
}

// Items of owned objects for ArchiveList: a pointer is read as AsOwned reads one (null
// allowed), a nested vector as a list of such items.
struct OwnedItems {
    template <class Archive, class T>
    static void Item(Archive& archive, T*& item) {
        archive& AsOwned("item", item);
    }
    template <class Archive, class T>
    static void Item(Archive& archive, std::vector<T>& items) {
        const ArchiveList<std::vector<T>, OwnedItems> list(items);
        archive& boost::serialization::make_nvp("item", list);
    }
};

// Rows of owned objects (the dashboard matrices), written as a list of lists. Read
// only into empty rows: like AsList, reading empties the container first.
template <class T>
const ArchiveList<std::vector<std::vector<T*>>, OwnedItems> AsOwnedRows(std::vector<std::vector<T*>>& rows) {
    return ArchiveList<std::vector<std::vector<T*>>, OwnedItems>(rows);
}
