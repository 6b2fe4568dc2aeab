#pragma once

// The wx-free rows of the top-host components: the ten hosts of a page's ranking
// with the most bytes, read once per refill (names, counters and the total of the
// shares all from that one copy), sorted stably by a header's column; and the pie
// chart's model over the same rows. GUI thread only.

#include <wx/string.h>

#include <array>
#include <cstdint>
#include <functional>
#include <vector>

#include "gui/base/HostRanking.h"
#include "gui/overview/PlotModel.h"

// Hosts a top-host component shows.
constexpr size_t kTopHostCount = 10;

// A host's share of total in percent; 0 for a total of 0.
double HostShare(uint64_t bytes, uint64_t total);

struct TopHostRow {
    RankedHost host;
    wxString name;  // resolved when the row was read
};

// The columns of the list.
enum TopHostColumn { TOPHOST_HOST, TOPHOST_PERCENTAGE, TOPHOST_BYTES, TOPHOST_PACKETS, TOPHOST_COLUMNS };

class TopHostTable {
public:
    using Namer = std::function<wxString(const Address&)>;

    // The top hosts of ranking (none for a null ranking), named by namer.
    template <class Record>
    void Refill(HostRanking<Record>* ranking, const Namer& namer) {
        std::vector<RankedHost> hosts;
        if (ranking != nullptr) {
            ranking->GetTopHosts(hosts, kTopHostCount, true);
        }
        Fill(hosts, namer);
    }
    void Fill(const std::vector<RankedHost>& hosts, const Namer& namer);
    // Stable: column 0 by names as text, 1 and 2 by bytes, 3 by packets.
    void Sort(int column, bool descending);

    size_t Count() const { return m_rows.size(); }
    const TopHostRow& Row(size_t row) const { return m_rows[row]; }
    uint64_t Total() const { return m_total; }
    double Share(size_t row) const { return HostShare(m_rows[row].host.bytes, m_total); }

private:
    std::vector<TopHostRow> m_rows;
    uint64_t m_total = 0;
};

// One slice: a host's name and bytes.
class TopDataset : public YDataset {
public:
    TopDataset() = default;
    void Set(const wxString& name, const wxColour& colour, uint64_t bytes);
    double GetValue() override { return static_cast<double>(m_value); }

private:
    uint64_t m_value = 0;
};

// The pie's model: one dataset per row, coloured by position from the palette.
class TopPlotModel : public YPlotModel {
public:
    TopPlotModel();
    void SetHosts(const TopHostTable& table);
    int GetCount() override { return static_cast<int>(m_count); }
    void GetDatasets(std::vector<YDataset*>& out) override;

private:
    std::array<TopDataset, kTopHostCount> m_datasets;
    std::array<wxColour, kTopHostCount> m_colours;
    size_t m_count = 0;
};
