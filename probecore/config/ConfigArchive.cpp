#include "probecore/config/ConfigArchive.h"

#include <sys/stat.h>
#include <wx/intl.h>

#include <boost/archive/archive_exception.hpp>
#include <boost/archive/impl/basic_xml_grammar.hpp>
#include <cstring>
#include <limits>
#include <stdexcept>

#include "basekit/VaeLogger.h"

ConfigInputArchive::ConfigInputArchive(std::wistream& stream)
    : boost::archive::xml_wiarchive(stream), m_stream(stream) {
    // The library's XML reader takes whatever version the envelope names (a number
    // too large for it is cut to its width); a later library may lay out its
    // elements differently, so such a file is not read at all.
    if (get_library_version() > boost::archive::BOOST_ARCHIVE_VERSION()) {
        throw boost::archive::archive_exception(boost::archive::archive_exception::unsupported_version);
    }
}

ConfigInputArchive::~ConfigInputArchive() = default;

void ConfigInputArchive::ReadEnd() {
    // To the end of the file: at its end the library's destructor reads nothing more.
    std::wstring rest;
    for (wchar_t c; m_stream.get(c);) {
        rest += c;
    }
    static const std::wstring kEnd = L"</boost_serialization";
    const size_t start = rest.find_first_not_of(L" \t\r\n");
    if (start == std::wstring::npos || rest.compare(start, kEnd.size(), kEnd) != 0) {
        throw std::runtime_error("the file ends before the archive is closed");
    }
}

namespace {

// No file names a class by it: real numbers are 0 and up, the null pointer is -1.
constexpr int_least16_t kNoClassId = std::numeric_limits<int_least16_t>::min();

}  // namespace

void ConfigInputArchive::StartPointerElement(const char* name) {
    gimpl->rv.class_id = kNoClassId;
    load_start(name);
}

void ConfigInputArchive::EndPointerElement(const char* name) {
    load_end(name);
}

int ConfigInputArchive::GetPointerClassId() {
    const int number = gimpl->rv.class_id;
    if (number == kNoClassId) {
        throw std::runtime_error("a pointer element carries no class_id");
    }
    return number;
}

const boost::archive::detail::basic_pointer_iserializer* ConfigInputArchive::FindClass(int number) const {
    const auto found = m_classes.find(number);
    return found == m_classes.end() ? nullptr : found->second;
}

void ConfigInputArchive::AddClass(int number,
                                  const boost::archive::detail::basic_pointer_iserializer* serializer) {
    m_classes[number] = serializer;
}

bool ConfigArchive::CheckExchangeSize(const std::string& path, uint64_t maxBytes, wxString& refusal) {
    refusal.clear();
    struct stat info {};
    if (stat(path.c_str(), &info) != 0) {
        return true;  // Read tells a missing or unopenable file
    }
    // A device or a pipe has no size to check and may never end.
    if (!S_ISREG(info.st_mode)) {
        VaeLogger::AddLineV("Import of %s refused: not a regular file", path.c_str());
        refusal = wxString::Format(_("\"%s\" is not a file that can be imported."), wxString::FromUTF8(path));
        return false;
    }
    if (static_cast<uint64_t>(info.st_size) > maxBytes) {
        VaeLogger::AddLineV("Import of %s refused: %llu bytes > %llu", path.c_str(),
                            static_cast<unsigned long long>(info.st_size),
                            static_cast<unsigned long long>(maxBytes));
        refusal = wxString::Format(_("\"%s\" is too large to import: %llu bytes, and no list of this kind "
                                     "takes a file of more than %llu bytes."),
                                   wxString::FromUTF8(path), static_cast<unsigned long long>(info.st_size),
                                   static_cast<unsigned long long>(maxBytes));
        return false;
    }
    return true;
}

void ConfigArchive::LogReadFailure(const std::string& path, const char* what) {
    VaeLogger::AddLine("Failed to read config file:");
    VaeLogger::AddLineV("file=%s, err:%s", path.c_str(), what);
}

void ConfigArchive::OpenFailed(const std::string& path, int error) {
    if (error == ENOENT) {
        return;
    }
    LogOpenFailure(path, error != 0 ? std::strerror(error) : "cannot be opened");
    ConfigOutputFile::KeepUnread(path);
}

void ConfigArchive::Damaged(const std::string& path, std::wistream& stream, const std::exception& failure) {
    // The library's "input stream error" (a tag it cannot parse, a value that is not
    // of its type, the end of the file) appends whatever errno holds, which was not
    // set by this read.
    std::string what = failure.what();
    const auto* archiveFailure = dynamic_cast<const boost::archive::archive_exception*>(&failure);
    if (archiveFailure != nullptr && archiveFailure->code == boost::archive::archive_exception::input_stream_error) {
        what = "XML that cannot be parsed, or a value not of its element's type";
    }
    stream.clear();
    const std::streamoff position = stream.tellg();
    if (position >= 0) {
        std::ifstream bytes(path, std::ios::binary);
        unsigned line = 1;
        char c = 0;
        for (std::streamoff i = 0; i < position && bytes.get(c); ++i) {
            line += c == '\n' ? 1 : 0;
        }
        what += ", at line " + std::to_string(line);
    }
    LogReadFailure(path, what.c_str());
    ConfigOutputFile::KeepUnread(path);
}

void ConfigArchive::LogWriteFailure(const std::string& path, const char* what) {
    VaeLogger::AddLine("Failed to write config file:");
    VaeLogger::AddLineV("file=%s, err=%s", path.c_str(), what);
}

void ConfigArchive::LogOpenFailure(const std::string& path, const std::string& why) {
    VaeLogger::AddLineV("Failed to open config file: %s", path.c_str());
    VaeLogger::AddLineV("file=%s, err=%s", path.c_str(), why.c_str());
}

void ConfigArchive::LogClamped(const std::string& path, const char* name, long long value,
                               long long clamped) {
    VaeLogger::AddLineV("Config file %s: %s = %lld is out of range, %lld used", path.c_str(), name, value,
                        clamped);
}
