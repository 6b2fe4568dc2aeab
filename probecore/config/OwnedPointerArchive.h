#pragma once

// Objects owned through pointers (rule trees, filters, actions) in a configuration
// archive. The library's object tracking lets a file name one object twice, or name
// an object inside itself; an owner would then delete it twice or recurse without
// end. Reading therefore keeps only objects that the read itself creates: a pointer
// to an object read before makes the file damaged. To tell a new object from such a
// reference, the serialize of every class read through these wrappers calls
// OwnedPointers::Loading() first when it loads.
//
// Included only by .cpp files, after ConfigArchive.h's archives.

#include <cstdint>
#include <vector>

#include "probecore/config/ConfigArchive.h"

class OwnedPointers {
public:
    // Called by the serialize of each class kept through these wrappers when it loads.
    static void Loading();

    // Reads the pointer written at the current element into slot (deleting what slot
    // held). Throws when the file names an object read before; slot is then null. When
    // reading fails inside the new object, slot holds it, half read, for its owner to free.
    template <class Archive, class T>
    static void Read(Archive& archive, T*& slot) {
        delete slot;
        slot = nullptr;
        const uint64_t before = LoadedCount();
        archive >> boost::serialization::make_nvp(nullptr, slot);
        if (slot != nullptr && LoadedCount() == before) {
            slot = nullptr;
            ThrowShared();
        }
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
    static uint64_t LoadedCount();
};

// One owned object or null, written as the library writes a pointer (the null-pointer
// marker for null): archive & make_nvp("config.smellFilter", AsOwned(m_smellFilter)).
template <class T>
class OwnedPointer : public boost::serialization::wrapper_traits<const OwnedPointer<T>> {
public:
    explicit OwnedPointer(T*& pointer) : m_pointer(pointer) {}

    template <class Archive>
    void save(Archive& archive, unsigned /*version*/) const {
        const T* pointer = m_pointer;
        archive << boost::serialization::make_nvp(nullptr, pointer);
    }

    template <class Archive>
    void load(Archive& archive, unsigned /*version*/) {
        OwnedPointers::Read(archive, m_pointer);
    }

    BOOST_SERIALIZATION_SPLIT_MEMBER()

private:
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
            const OwnedPointer<T> item(m_items.back());
            archive >> boost::serialization::make_nvp("item", item);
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
const OwnedPointer<T> AsOwned(T*& pointer) {
    return OwnedPointer<T>(pointer);
}

template <class T>
const OwnedList<T> AsOwnedList(std::vector<T*>& items) {
    return OwnedList<T>(items);
}
