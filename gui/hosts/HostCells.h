#pragma once

// The texts of the host views' cells and values: one function per list or
// group, so a column, a copied row and a CSV export show the same string. Counts
// and times stay 64-bit from the record to the text. GUI thread (the texts go
// through the translation catalog and the name resolver).

#include <wx/string.h>

#include <cstdint>

class wxWindow;

#include "gui/hosts/RecordRows.h"
#include "probecore/include/ListRecords.h"

// A frame time (ns since 1970) as the lists show it: local date and time to the
// millisecond, "2026-12-12 10:22:46.123".
wxString AbsTimeText(uint64_t ns);
// Pixels a list column needs to show an AbsTimeText whole in window's font: the
// widest such text and the cell's padding. Time columns are at least this wide.
int AbsTimeColumnWidth(const wxWindow* window);
// Hundredths of a percent as "12.34%".
wxString HundredthsPercentText(uint32_t hundredths);
// count * 100 / divisor as "40.00%"; 0 when the divisor is 0. Shares above 100
// (a count read after its divisor) show as 100.
wxString PercentText(uint64_t count, uint64_t divisor);
// "3 (75.00%)": the count with thousands separators and its share of total.
wxString FormatCountShare(uint64_t count, uint64_t total);

// The cell of a host row (HostRows columns); names gives the host column.
template <class Record>
wxString HostCellText(const Record& host, int column, const AddressNamer& names);
// The cell of a conversation row (MatrixRows columns).
template <class Record>
wxString MatrixCellText(const Record& pair, int column, const AddressNamer& names);
// The cell of a VLAN row (VlanRows columns; column 0 is empty).
wxString VlanCellText(const VLAN_ENTRY& vlan, int column);
