#pragma once

// How configuration components read and write their files: one Boost wide-character
// XML archive per file. Included only by the components' .cpp files.

#include <wx/string.h>

#include <boost/archive/detail/basic_pointer_iserializer.hpp>
#include <boost/archive/xml_wiarchive.hpp>
#include <boost/archive/xml_woarchive.hpp>
#include <boost/serialization/collection_size_type.hpp>
#include <boost/serialization/item_version_type.hpp>
#include <boost/serialization/nvp.hpp>
#include <boost/serialization/split_member.hpp>
#include <boost/serialization/string.hpp>
#include <boost/serialization/wrapper.hpp>
#include <cerrno>
#include <cstdint>
#include <exception>
#include <istream>
#include <list>
#include <map>
#include <memory>
#include <new>
#include <stdexcept>
#include <streambuf>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "basekit/ProgressCallback.h"
#include "probecore/config/ConfigOutputFile.h"
#include "probecore/config/SettingsXmlGuard.h"
#include "probecore/include/EditableName.h"
#include "probecore/include/ProbeCoreExport.h"

struct ListItems;
class ConfigTextBuffer;

// A std::vector or std::list member as the library writes one: "count",
// "item_version", then one "item" each; Items::Item reads or writes each item's element
// (ListItems: the item itself, a nested vector as a list of its own).
// Reading appends item by item, so a damaged count cannot make it allocate more than
// the file holds. The container is emptied first: it must not own objects then.
// The library's own list writes class attributes on the list's element, which
// nothing here reads, so files of either form load.
template <class Container, class Items = ListItems>
class ArchiveList : public boost::serialization::wrapper_traits<const ArchiveList<Container, Items>> {
public:
    explicit ArchiveList(Container& items) : m_items(items) {}

    template <class Archive>
    void save(Archive& archive, unsigned /*version*/) const {
        const boost::serialization::collection_size_type count(m_items.size());
        archive << BOOST_SERIALIZATION_NVP(count);
        const boost::serialization::item_version_type item_version(0);
        archive << BOOST_SERIALIZATION_NVP(item_version);
        for (auto& item : m_items) {
            Items::Item(archive, item);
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
            Items::Item(archive, m_items.back());
        }
    }

    BOOST_SERIALIZATION_SPLIT_MEMBER()

private:
    Container& m_items;
};

struct ListItems {
    template <class Archive, class T>
    static void Item(Archive& archive, T& item) {
        archive& boost::serialization::make_nvp("item", item);
    }
    template <class Archive, class T>
    static void Item(Archive& archive, std::vector<T>& items) {
        const ArchiveList<std::vector<T>> list(items);
        archive& boost::serialization::make_nvp("item", list);
    }
};

// Wraps a list member for make_nvp: archive & make_nvp("m_columns", AsList(m_columns)).
template <class Container>
const ArchiveList<Container> AsList(Container& items) {
    return ArchiveList<Container>(items);
}

// The input archive of one ConfigArchive::Read: the library's wide-character XML
// archive, made an archive type of its own that reads the markup itself, as XML reads
// it: the header (a byte order mark, any XML declaration or none, comments, processing
// instructions and a document type before the root), every start and end tag (either
// quote around an attribute value, references in it, blanks around "=", an empty-element
// tag read as a start and an end tag with nothing between), comments, processing
// instructions and CDATA sections inside a text (the text is the characters around
// them, a CDATA section's as spelled), and blanks around a number. What the archive
// cannot carry stays refused: a number is read by the library's stream reading, which
// knows no markup, so a reference or a comment inside one is refused; the archive reads
// its elements in the order and number it writes them, so text between elements, an
// element it does not expect or one missing is refused. A line end inside a text is
// read as the file spells it (CR LF stays CR LF), as the program has always read back
// what it wrote. The library's grammar is built
// once a thread and holds only the values of the tag last read: building it for every
// file was most of the cost of reading a file of a few kilobytes.
// Besides that it keeps what the pointer elements of this file named as
// classes (OwnedPointers reads pointers with it: the library's own pointer reading
// trusts the file's class numbers as indexes into its class table, and a file whose
// numbers do not match what this program registers made it read and write past that
// table).
class PROBECORE_API ConfigInputArchive : public boost::archive::xml_wiarchive_impl<ConfigInputArchive> {
    friend class boost::archive::detail::interface_iarchive<ConfigInputArchive>;
    friend class boost::archive::basic_xml_iarchive<ConfigInputArchive>;
    friend class boost::archive::load_access;

public:
    // Reads the archive's header; throws as the library's archive does.
    explicit ConfigInputArchive(std::wistream& stream);
    ~ConfigInputArchive() override;

    // Reads the rest of the file, which must close the archive; throws when it does
    // not. Called after the object is read: the library's archive reads the closing
    // tag in its destructor otherwise, and a file cut short there makes it throw from
    // the destructor, which ends the program.
    void ReadEnd();

    // Opens and closes the element of a pointer (OwnedPointers reads what is between).
    // The library's grammar keeps the class number of the last element that carried
    // one, and before the first such element it holds whatever its memory held; a
    // pointer element without the attribute would take that number. So the number is
    // set to kNoClassId before the element's tag is read.
    void StartPointerElement(const char* name);
    void EndPointerElement(const char* name);
    // The class number of the pointer element just opened (its class_id or
    // class_id_reference attribute); throws when it carries neither.
    int GetPointerClassId();

    // Objects read through a pointer built so far (load_construct_data below): a
    // reading that fails tells a built object, to be destroyed, from raw memory.
    uint64_t Built() const { return m_built; }
    void NoteBuilt() { ++m_built; }

    // The class that number stands for in this file; null while the file has not named it.
    const boost::archive::detail::basic_pointer_iserializer* FindClass(int number) const;
    void AddClass(int number, const boost::archive::detail::basic_pointer_iserializer* serializer);

    // The most characters a name read after KeepOfNextName keeps (SIZE_MAX: all); returns
    // the bound it replaces. NamesCut sets it.
    size_t SetNamesKept(size_t kept) { return std::exchange(m_namesKept, kept); }
    // The next text read keeps as many characters as SetNamesKept allows.
    void KeepOfNextName() { m_nextKept = m_namesKept; }

private:
    // A text element's characters, read in place of the library's string reading (which
    // took the stream a character at a time through a parser with an action each): the
    // characters before the next tag, with the five named entities and decimal and
    // hexadecimal character references decoded as its grammar decodes them. Throws as
    // it does: an input stream error when the text ends first, a parsing error at any
    // other '&'.
    using Base = boost::archive::xml_wiarchive_impl<ConfigInputArchive>;
    using Base::load;
    void load(std::wstring& text);
    void load(std::string& text);
    // A number, with blanks before it as XML allows (the library's reading stops at
    // the first blank after it).
    template <class T>
    void load(T& value) {
        ToNumber();
        Base::load(value);
    }
    void load(boost::serialization::item_version_type& value) {
        ToNumber();
        Base::load(value);
    }
    // Skips blanks before a number; throws where the element is empty.
    void ToNumber();
    // Reads the header through the root's start tag: the library's signature and a
    // version it can read.
    void ReadHeader();
    // Reads a start or end tag into the grammar's values.
    void ReadStartTag(bool prolog);
    void ReadEndTag();
    // Moves to the next tag: past blanks, comments and processing instructions (and in
    // the prolog a document type), with its '<' read (m_afterLt); throws at other text.
    void ToNextTag(bool prolog);
    // Reads a text up to the next tag, its references decoded, its comments and
    // processing instructions left out, its CDATA sections as spelled.
    void ReadText(std::wstring& text);

    // Open and close the element name around what the archive reads of it, in place of
    // the library's own: its load_end indexed name by the length of the name closing
    // the element in the file, reading as far past name as that file name was long.
    // The root's closing name is not compared; every other one must equal name.
    void load_start(const char* name);
    void load_end(const char* name);

    std::wistream& m_stream;
    ConfigTextBuffer* m_text;  // the stream's buffer when it is one; null for another
    bool m_afterLt = false;    // the '<' of the next tag is read
    bool m_empty = false;      // the last start tag was an empty-element tag
    std::wstring m_emptyName;  // its name
    std::wstring m_attribute;  // the name and value of the attribute read last
    std::wstring m_value;
    unsigned m_depth = 0;      // elements opened and not yet closed
    std::wstring m_read;       // the text load reads, before it is the object's
    std::wstring m_piece;      // a piece of it between comments
    size_t m_namesKept = SIZE_MAX;  // what SetNamesKept set
    size_t m_nextKept = SIZE_MAX;   // the most the next text keeps
    uint64_t m_built = 0;
    std::map<int, const boost::archive::detail::basic_pointer_iserializer*> m_classes;
};

// Builds each object a ConfigInputArchive reads through a pointer as the library
// does, and counts it (found by argument-dependent lookup, in place of the library's
// general one for every archive).
template <class T>
void load_construct_data(ConfigInputArchive& archive, T* object, const unsigned int version) {
    boost::serialization::load_construct_data<ConfigInputArchive, T>(archive, object, version);
    archive.NoteBuilt();
}

BOOST_SERIALIZATION_REGISTER_ARCHIVE(ConfigInputArchive)

// While one lives, a list's entry names read through KeepOfName keep at most one
// character more than any name that composes within editorLimit can have
// (kMaxCharactersComposedIntoOne to a character): for a list whose merge refuses a
// longer name, so that such a name is read to its end but never held whole, and is
// still refused for its length. Nothing for an archive that writes.
template <class Archive>
class NamesCut {
public:
    NamesCut(Archive& archive, size_t editorLimit) : m_archive(archive) {
        if constexpr (std::is_same_v<Archive, ConfigInputArchive>) {
            m_was = archive.SetNamesKept(editorLimit * kMaxCharactersComposedIntoOne + 1);
        }
    }
    ~NamesCut() {
        if constexpr (std::is_same_v<Archive, ConfigInputArchive>) {
            m_archive.SetNamesKept(m_was);
        }
    }
    NamesCut(const NamesCut&) = delete;
    NamesCut& operator=(const NamesCut&) = delete;

private:
    Archive& m_archive;
    size_t m_was = SIZE_MAX;
};

// Called by an entry's serialize just before its name: the name then keeps what a
// NamesCut allows.
template <class Archive>
void KeepOfName(Archive& archive) {
    if constexpr (std::is_same_v<Archive, ConfigInputArchive>) {
        archive.KeepOfNextName();
    }
}

// The text of a settings or exchange file, read whole before it is parsed, handed to
// the archive as wide characters (UTF-8 decoded a piece at a time, so the file is
// held once as bytes only). Reports through progress, when given, as it is read, and
// ends the text early when progress says stop. Any thread; one read.
class PROBECORE_API ConfigTextBuffer : public std::wstreambuf {
public:
    ConfigTextBuffer(const std::string& bytes, ProgressCallback progress, void* context);

    // The line (from 1) of the character the archive reads next.
    unsigned GetLine() const;
    // The text ended early: progress said stop.
    bool IsCancelled() const { return m_cancelled; }
    // The text ended early at bytes that are not UTF-8.
    bool IsBadText() const { return m_badText; }
    // Appends to text the characters up to the next stop, which stays unread; false when
    // the text ends first (everything is read then).
    bool TakeUntil(wchar_t stop, std::wstring& text);
    // Appends to name the characters up to the next blank, '/', '>', '=' or the end of
    // the text, which stay unread.
    void TakeName(std::wstring& name);

protected:
    int_type underflow() override;

private:
    // With the piece read whole: appends to text the ASCII bytes before stop (an ASCII
    // character) straight from the file's bytes, in runs of sixteen.
    void TakeAsciiPast(char stop, std::wstring& text);

    const std::string& m_bytes;
    ProgressCallback m_progress;
    void* m_context;
    size_t m_at = 0;              // bytes decoded so far
    size_t m_pieceAt = 0;         // the byte the current piece starts at
    bool m_cancelled = false;
    bool m_badText = false;
    wchar_t m_piece[4096];
};

// Why a settings or exchange file was not read, as ConfigArchive::Parse found it.
enum class ConfigReadFailure {
    none,
    missing,    // no file at the path
    unopened,   // the system would not open or read it
    refused,    // not a regular file, or larger than the limit: never parsed
    damaged,    // parsed, and its archive failed (or its text is not UTF-8)
    cancelled,  // the caller's progress callback stopped the read
};

// Settings files that hold no list with a limit of its own (general options,
// dissection, protocols, event settings, advanced events, components) are written in
// a few kilobytes; a larger one is refused unread.
constexpr uint64_t kMaxSettingsBytes = 16u << 20;

class PROBECORE_API ConfigArchive {
public:
    // What Parse reports besides its result.
    struct ReadReport {
        ConfigReadFailure failure = ConfigReadFailure::none;
        // For the user, translated: the file, and what was wrong (with the line of a
        // damaged file); empty on success and for a cancelled read.
        wxString reason;
        // The same without the file, for a list that names it beside: "not a regular
        // file", "damaged at line 3: ...".
        wxString cause;
    };

    // Reads object from the file at path under the root name "*this"; the root's own
    // name is not compared, every element below it is. The file is opened once and
    // checked on its descriptor: only a regular file (a symbolic link to one is
    // followed) of at most maxBytes is read, at most maxBytes + 1 bytes of it, so a
    // pipe, a device or a file far beyond what its list can hold never stalls the
    // caller. False when the file is missing (not logged), cannot be opened or read,
    // is refused (both logged with the reason) or the archive fails (logged with the
    // damage and where it is); report, when given, says which and why. object may
    // then be half read, so callers read into a copy and take it only on success.
    // progress (optional) hears how much of the archive's reading is done; when it
    // says stop, the read fails as cancelled and nothing is logged. Whether it is
    // given changes nothing else. Touches nothing but object: any thread.
    template <class T>
    static bool Parse(const std::string& path, T& object, uint64_t maxBytes, ReadReport& result,
                      ProgressCallback progress, void* context) {
        result = ReadReport();
        const Remembered remembered(result);
        // What a file holds decides what its reading allocates: an allocation that
        // fails refuses the file.
        try {
            return ParseBytes(path, object, maxBytes, result, progress, context);
        } catch (const std::bad_alloc&) {
            OutOfMemory(path, result);
            return false;
        }
    }

    // The archive's reading of bytes, the file at path, that CheckXml passed, as Parse
    // does it; progress as there.
    template <class T>
    static bool ReadArchive(const std::string& path, const std::string& bytes, T& object, ReadReport& result,
                            ProgressCallback progress, void* context) {
        ConfigTextBuffer text(bytes, progress, context);
        std::wistream stream(&text);
        try {
            ConfigInputArchive archive(stream);
            archive >> boost::serialization::make_nvp("*this", object);
            archive.ReadEnd();
            if (text.IsCancelled() || text.IsBadText()) {
                throw std::runtime_error("the text ends early");
            }
        } catch (const std::bad_alloc&) {
            OutOfMemory(path, result);
            return false;
        } catch (const std::exception& e) {
            if (IsFailedConversion(e)) {
                OutOfMemory(path, result);
            } else {
                Damaged(path, text, e, result);
            }
            return false;
        }
        return true;
    }

private:
    // Parse but for a failed allocation, which it throws.
    template <class T>
    static bool ParseBytes(const std::string& path, T& object, uint64_t maxBytes, ReadReport& result,
                           ProgressCallback progress, void* context) {
        std::string bytes;
        if (!ReadBytes(path, maxBytes, bytes, result)) {
            return false;
        }
        // A kind whose file may be large reads it as its component wrote it in the
        // guard's pass (T::WrittenForm, a SettingsXmlWatcher with Take(T&), false for
        // any spelling the archive might read otherwise), a load and an import alike;
        // the archive reads every other spelling.
        if constexpr (HasWrittenForm<T>::value) {
            typename T::WrittenForm written;
            // The guard's pass is then the reading: it tells progress; the archive tells
            // it again from the start for a spelling the written form leaves to it.
            if (!CheckXml(path, bytes, result, &written, progress, context)) {
                return false;
            }
            if (written.Take(object)) {
                return true;
            }
        } else if (!CheckXml(path, bytes, result, nullptr)) {
            return false;
        }
        return ReadArchive(path, bytes, object, result, progress, context);
    }

public:

    // What the calling thread's last Parse reported, whatever its caller asked for:
    // the configuration manager tells the user why a component's file was not read.
    static const ReadReport& LastReport();
    // A file refused because an allocation its reading asked for failed outside a
    // Parse (a component's copy or merge): logged, and LastReport says so.
    static void RefuseForMemory(const std::string& path);

    // Reads a settings file, the program's own, as Parse does. One that exists but
    // was not read holds what the user set: it is kept from being written over
    // (KeepUnreadSettings).
    template <class T>
    static bool Read(const std::string& path, T& object, uint64_t maxBytes) {
        ReadReport report;
        const bool read = Parse(path, object, maxBytes, report, nullptr, nullptr);
        KeepUnreadSettings(path, report);
        return read;
    }
    // After a read of the settings file at path: one that exists but was not read
    // (it could not be opened, was refused or is damaged; not a folder, which no
    // save replaces) is kept from being written over (ConfigOutputFile::KeepUnread),
    // and one read whole no longer is. Exchange files are the user's to replace and
    // are never kept. Any thread.
    static void KeepUnreadSettings(const std::string& path, const ReadReport& report);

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
            // The file's own UTF-8 writing, which keeps to XML 1.0, not the archive's.
            boost::archive::xml_woarchive archive(file.GetStream(), boost::archive::no_codecvt);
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

    // The file's bytes, at most maxBytes of them, read from one descriptor that is
    // checked to be a regular file; false (report set, logged unless missing)
    // otherwise. A read that a signal interrupts is retried. Any thread.
    static bool ReadBytes(const std::string& path, uint64_t maxBytes, std::string& bytes, ReadReport& report);
    // False (report set as for a damaged file, logged) when bytes hold what the archive
    // cannot be trusted with (GuardSettingsXml: malformed XML, text not UTF-8, nesting
    // deeper than kMaxXmlNesting, an internal subset, a name too long, a tag with more
    // attributes or a text longer than any field holds): checked before
    // the archive reads them. Whether the file is then kept from being written over is
    // the caller's (Read keeps a settings file, an import keeps nothing). progress, when
    // given, hears how far the check is; when it says stop, false as cancelled, not
    // logged. Any thread.
    static bool CheckXml(const std::string& path, const std::string& bytes, ReadReport& report,
                         SettingsXmlWatcher* watcher, ProgressCallback progress = nullptr,
                         void* context = nullptr);
    template <class T, class = void>
    struct HasWrittenForm : std::false_type {};
    template <class T>
    struct HasWrittenForm<T, std::void_t<typename T::WrittenForm>> : std::true_type {};
    // Whether failure is the toolkit's conversion of a narrow text (a translated
    // literal an object's constructor names itself with) that found no memory: it
    // gives a null text, which the standard string refuses with a bare
    // std::logic_error. A failed allocation, refused as one.
    static bool IsFailedConversion(const std::exception& failure);
    // Sets report as for a file refused because an allocation its reading asked for
    // failed, and logs it. With memory still short, the log line is written all the
    // same and the report keeps its failure, its texts possibly empty.
    static void OutOfMemory(const std::string& path, ReadReport& report);
    // Sets report as for a file damaged at fault.line (fault.what says how), and logs it.
    static void DamagedXml(const std::string& path, const XmlFault& fault, ReadReport& report);
    static void LogReadFailure(const std::string& path, const char* what);
    // A file whose archive failed: logs what is damaged and at which line (the
    // archive's own text for some failures ends in an unrelated system error, which
    // is left out); a cancelled read only says so in report.
    static void Damaged(const std::string& path, const ConfigTextBuffer& text, const std::exception& failure,
                        ReadReport& report);
    static void LogWriteFailure(const std::string& path, const char* what);
    static void LogOpenFailure(const std::string& path, const std::string& why);
    static void LogClamped(const std::string& path, const char* name, long long value, long long clamped);

private:
    // Copies a Read's report into LastReport when the Read returns.
    struct PROBECORE_API Remembered {
        explicit Remembered(const ReadReport& report) : report(report) {}
        ~Remembered();
        const ReadReport& report;
    };
};
