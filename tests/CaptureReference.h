#pragma once

// The tshark reference answers that lie beside the shared captures: every test
// program that compares with them reads them through this one table. Also short
// traces cut from the captures, for tests of what a short trace shows.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace capturetest {

// A fixture that is not there. Thrown out of a test, it fails that test at once
// with the path looked for, instead of letting it go on over nothing.
class MissingFixture : public std::runtime_error {
public:
    explicit MissingFixture(const std::string& path)
        : std::runtime_error("missing fixture " + path + " (the shared captures lie beside the checkout)") {}
};

// Path of a file in the shared captures folder, whether or not it is there (for
// references a capture may lack).
inline std::string OptionalCapturePath(const std::string& name) {
    return std::string(TARVINE_CAPTURES) + "/" + name;
}

// Path of a file in the shared captures folder; throws MissingFixture when the
// file is not there.
inline std::string CapturePath(const std::string& name) {
    std::string path = OptionalCapturePath(name);
    if (!std::filesystem::exists(path)) {
        throw MissingFixture(path);
    }
    return path;
}

// The shared captures folder itself; throws MissingFixture when it is not there.
inline std::string CapturesFolder() {
    return CapturePath("");
}

// A tab-separated tshark reference file: a header line, then one row per frame.
class ReferenceTable {
public:
    explicit ReferenceTable(const std::string& path) {
        std::ifstream in(path);
        if (!in) {
            ADD_FAILURE() << "cannot read " << path;
        }
        std::string line;
        bool header = true;
        while (std::getline(in, line)) {
            std::vector<std::string> cells;
            std::stringstream stream(line);
            std::string cell;
            while (std::getline(stream, cell, '\t')) {
                cells.push_back(cell);
            }
            // A line ending in a tab has one more (empty) cell than getline yields.
            if (!line.empty() && line.back() == '\t') {
                cells.emplace_back();
            }
            if (header) {
                m_columns = cells;
                header = false;
            } else {
                cells.resize(m_columns.size());
                m_rows.push_back(cells);
            }
        }
    }

    size_t Rows() const { return m_rows.size(); }
    const std::string& Get(size_t row, const std::string& column) const {
        const auto it = std::find(m_columns.begin(), m_columns.end(), column);
        static const std::string kMissing = "<no column>";
        if (it == m_columns.end()) {
            ADD_FAILURE() << "no column " << column;
            return kMissing;
        }
        return m_rows[row][static_cast<size_t>(it - m_columns.begin())];
    }
    // The first of a comma-separated list of occurrences.
    std::string First(size_t row, const std::string& column) const {
        const std::string& all = Get(row, column);
        return all.substr(0, all.find(','));
    }

private:
    std::vector<std::string> m_columns;
    std::vector<std::vector<std::string>> m_rows;
};

// ns since 1970 of tshark's "1797070294.010393000".
inline uint64_t EpochNs(const std::string& text) {
    const size_t dot = text.find('.');
    const uint64_t seconds = std::stoull(text.substr(0, dot));
    std::string fraction = dot == std::string::npos ? "" : text.substr(dot + 1);
    fraction.resize(9, '0');
    return seconds * 1000000000ULL + std::stoull(fraction);
}

// A short libpcap trace cut from a shared one (microsecond libpcap, this host's
// byte order): count frames from frame skip on, frame i stamped step seconds
// after the first (microseconds kept). Returns path, or empty when the capture
// is shorter or a file cannot be read or written.
inline std::string WriteCutCapture(const std::string& capture, int skip, int count, uint32_t step,
                                   const std::string& path) {
    std::ifstream in(CapturePath(capture), std::ios::binary);
    const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (bytes.size() < 24) {
        return {};
    }
    std::vector<char> out(bytes.begin(), bytes.begin() + 24);
    size_t at = 24;
    uint32_t first = 0;
    for (int i = -skip; i < count; ++i) {
        if (at + 16 > bytes.size()) {
            return {};
        }
        uint32_t seconds = 0;
        uint32_t captured = 0;
        std::memcpy(&seconds, &bytes[at], 4);
        std::memcpy(&captured, &bytes[at + 8], 4);
        const size_t end = at + 16 + captured;
        if (end > bytes.size()) {
            return {};
        }
        if (i >= 0) {
            first = i == 0 ? seconds : first;
            const uint32_t stamped = first + uint32_t(i) * step;
            const size_t from = out.size();
            out.insert(out.end(), bytes.begin() + long(at), bytes.begin() + long(end));
            std::memcpy(&out[from], &stamped, 4);
        }
        at = end;
    }
    std::ofstream file(path, std::ios::binary);
    file.write(out.data(), std::streamsize(out.size()));
    return file.good() ? path : std::string();
}

// The whole second of a libpcap file's first frame; 0 when it has none.
inline uint32_t FirstFrameSecond(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    char record[28] = {};
    if (!in.read(record, sizeof record)) {
        return 0;
    }
    uint32_t seconds = 0;
    std::memcpy(&seconds, record + 24, 4);
    return seconds;
}

}  // namespace capturetest
