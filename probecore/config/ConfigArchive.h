#pragma once

// How configuration components read and write their files: one Boost wide-character
// XML archive per file. Included only by the components' .cpp files.

#include <boost/archive/xml_wiarchive.hpp>
#include <boost/archive/xml_woarchive.hpp>
#include <boost/serialization/collection_size_type.hpp>
#include <boost/serialization/item_version_type.hpp>
#include <boost/serialization/nvp.hpp>
#include <boost/serialization/split_member.hpp>
#include <boost/serialization/string.hpp>
#include <boost/serialization/wrapper.hpp>
#include <fstream>
#include <list>
#include <string>
#include <vector>

#include "probecore/config/ConfigOutputFile.h"
#include "probecore/include/ProbeCoreExport.h"

// A std::vector or std::list member as the library writes one: "count",
// "item_version", then one "item" each; a vector of vectors nests the same way.
// Reading appends item by item, so a damaged count cannot make it allocate more than
// the file holds. The container is emptied first: it must not own objects then.
template <class Container>
class ArchiveList : public boost::serialization::wrapper_traits<const ArchiveList<Container>> {
public:
    explicit ArchiveList(Container& items) : m_items(items) {}

    template <class Archive>
    void save(Archive& archive, unsigned /*version*/) const {
        const boost::serialization::collection_size_type count(m_items.size());
        archive << BOOST_SERIALIZATION_NVP(count);
        const boost::serialization::item_version_type item_version(0);
        archive << BOOST_SERIALIZATION_NVP(item_version);
        for (auto& item : m_items) {
            archive << boost::serialization::make_nvp("item", Item(item));
        }
    }

    template <class Archive>
    void load(Archive& archive, unsigned /*version*/) {
        boost::serialization::collection_size_type count(0);
        archive >> BOOST_SERIALIZATION_NVP(count);
        // Files of library version 3 and older have no item version.
        if (boost::archive::library_version_type(3) < archive.get_library_version()) {
            boost::serialization::item_version_type item_version(0);
            archive >> BOOST_SERIALIZATION_NVP(item_version);
        }
        m_items.clear();
        for (size_t i = 0; i < count; ++i) {
            // Read in place, so an object read through a pointer is owned at once.
            m_items.emplace_back();
            archive >> boost::serialization::make_nvp("item", Item(m_items.back()));
        }
    }

    BOOST_SERIALIZATION_SPLIT_MEMBER()

private:
    template <class T>
    static T& Item(T& item) {
        return item;
    }
    template <class T>
    static const ArchiveList<std::vector<T>> Item(std::vector<T>& items) {
        return ArchiveList<std::vector<T>>(items);
    }

    Container& m_items;
};

// Wraps a list member for make_nvp: archive & make_nvp("m_columns", AsList(m_columns)).
template <class Container>
const ArchiveList<Container> AsList(Container& items) {
    return ArchiveList<Container>(items);
}

class PROBECORE_API ConfigArchive {
public:
    // Reads object from the file at path under the root name "*this"; the root's own
    // name is not compared, every element below it is. False when the file cannot be
    // opened (not logged) or the archive fails (logged). object may then be half
    // read, so callers read into a copy and take it only on success.
    template <class T>
    static bool Read(const std::string& path, T& object) {
        std::wifstream stream(path);
        if (!stream.is_open()) {
            return false;
        }
        try {
            boost::archive::xml_wiarchive archive(stream);
            archive >> boost::serialization::make_nvp("*this", object);
        } catch (const std::exception& e) {
            LogReadFailure(path, e.what());
            return false;
        }
        return true;
    }

    // Writes object through a pointer to it, under root, into the file at path
    // (ConfigOutputFile: temporary file, check, rename). False, logged, on failure;
    // the old file is then untouched.
    template <class T>
    static bool Write(const std::string& path, const char* root, const T& object) {
        ConfigOutputFile file(path);
        if (!file.IsOpen()) {
            LogOpenFailure(path, file.GetError());
            return false;
        }
        try {
            boost::archive::xml_woarchive archive(file.GetStream());
            const T* self = &object;
            archive << boost::serialization::make_nvp(root, self);
        } catch (const std::exception& e) {
            LogWriteFailure(path, e.what());
            return false;
        }
        if (!file.Commit()) {
            LogWriteFailure(path, file.GetError().c_str());
            return false;
        }
        return true;
    }

    // Brings a number read from path into [low, high], logging the change: files are
    // user-editable, and the options never store a value outside these ranges.
    template <class T>
    static void Clamp(const std::string& path, const char* name, T& value, T low, T high) {
        if (value < low || value > high) {
            const T clamped = value < low ? low : high;
            LogClamped(path, name, static_cast<long long>(value), static_cast<long long>(clamped));
            value = clamped;
        }
    }

    static void LogReadFailure(const std::string& path, const char* what);
    static void LogWriteFailure(const std::string& path, const char* what);
    static void LogOpenFailure(const std::string& path, const std::string& why);
    static void LogClamped(const std::string& path, const char* name, long long value, long long clamped);
};
