/*
 * Builds the rows of a host table, sorts them and feeds them to a pie model. Fill replaces rows
 * and total together; SetHosts copies the rows in their current order, so it has to be called
 * again after a Fill or Sort to show the change.
 */
#include "gui/overview/TopHostRows.h"

#include <algorithm>

double HostShare(uint64_t bytes, uint64_t total) {
    return total == 0 ? 0.0 : static_cast<double>(bytes) * 100.0 / static_cast<double>(total);
}

void TopHostTable::Fill(const std::vector<RankedHost>& hosts, const Namer& namer) {
    m_rows.clear();
    m_total = 0;
    for (const RankedHost& host : hosts) {
        m_rows.push_back(TopHostRow{host, namer(host.address)});
        // Sums only the hosts passed in, so shares are relative to the listed rows.
        m_total += host.bytes;
    }
}

void TopHostTable::Sort(int column, bool descending) {
    const auto key = [column](const TopHostRow& row) { return column == TOPHOST_PACKETS ? row.host.packets : row.host.bytes; };
    std::stable_sort(m_rows.begin(), m_rows.end(), [&](const TopHostRow& a, const TopHostRow& b) {
        if (column == TOPHOST_HOST) {
            const int order = a.name.compare(b.name);
            return descending ? order > 0 : order < 0;
        }
        // Swapping the comparison instead of reversing the result keeps equal rows in their
        // previous order in both directions.
        return descending ? key(a) > key(b) : key(a) < key(b);
    });
}

void TopDataset::Set(const wxString& name, const wxColour& colour, uint64_t bytes) {
    m_shortName = name;
    m_colour = colour;
    m_value = bytes;
}

TopPlotModel::TopPlotModel() {
    unsigned position = 0;
    for (wxColour& colour : m_colours) {
        colour = NextPaletteColour(position);
    }
}

void TopPlotModel::SetHosts(const TopHostTable& table) {
    // Fill accepts any number of hosts, but the arrays hold ten.
    m_count = std::min(table.Count(), kTopHostCount);
    for (size_t i = 0; i < m_count; ++i) {
        m_datasets[i].Set(table.Row(i).name, m_colours[i], table.Row(i).host.bytes);
    }
}

void TopPlotModel::GetDatasets(std::vector<YDataset*>& out) {
    out.clear();
    for (size_t i = 0; i < m_count; ++i) {
        out.push_back(&m_datasets[i]);
    }
}
