// The protocol reference: its rows from basekit's name tables, sorting that
// survives a change of type, and the value it hands back.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "basekit/ProtoTypeResolver.h"
#include "gui/filters/ProtoReferenceDlg.h"
#include "tests/gui/filters/FilterTestSupport.h"

namespace {

// Checks the protocol name rows and the dialog that shows them against the tables
// ProtoTypeResolver supplies. TableSize walks such a table up to the entry whose text is null, and
// its count is what the row and list sizes are compared with. The ProtoNameRows tests work on the
// rows alone, with no window. The ProtoReference test drives a real dialog on the fixture's frame,
// acting inside the modal loop through filtertest::RunModal and reading the picked value once that
// loop has ended.
size_t TableSize(const ValueString* table) {
    size_t n = 0;
    while (table[n].text != nullptr) {
        ++n;
    }
    return n;
}

TEST(ProtoNameRows, LoadsEitherTableInItsOrder) {
    ProtoNameRows rows;
    rows.Load(0);
    const ValueString* eth = ProtoTypeResolver::EthTypeNames();
    ASSERT_EQ(rows.Size(), TableSize(eth));
    // Two empty tables would pass the size check as 0 == 0, and the line below needs a first row.
    ASSERT_GT(rows.Size(), 0u);
    EXPECT_EQ(rows.Row(0).value, eth[0].value);
    rows.Load(1);
    EXPECT_EQ(rows.Size(), TableSize(ProtoTypeResolver::IpProtoNames()));
    rows.Load(7);  // any other type: the IP protocols
    EXPECT_EQ(rows.Size(), TableSize(ProtoTypeResolver::IpProtoNames()));
    EXPECT_EQ(ProtoNameRows::FormatValue(6), "0x0006");
    EXPECT_EQ(ProtoNameRows::FormatValue(0x86DD), "0x86DD");
    EXPECT_EQ(ProtoNameRows::FormatValue(0x12345), "0x12345") << "a value above 16 bits is shown in full";
}

TEST(ProtoNameRows, SortsByNameBytesOrByValueStably) {
    ProtoNameRows rows;
    rows.Load(1);
    // Sort reports whether it took the column; the hidden one is refused with false.
    EXPECT_FALSE(rows.Sort(ProtoNameRows::COLUMN_HIDDEN, false));
    ASSERT_TRUE(rows.Sort(ProtoNameRows::COLUMN_NAME, false));
    for (size_t i = 1; i < rows.Size(); ++i) {
        ASSERT_LE(std::strcmp(rows.Row(i - 1).text, rows.Row(i).text), 0) << i;
    }
    // Bytes compare by code: upper-case initials before lower-case ones.
    size_t lastUpper = 0;
    // The row count stands for "no lower-case initial found", which skips the comparison below for
    // a table without one.
    size_t firstLower = rows.Size();
    for (size_t i = 0; i < rows.Size(); ++i) {
        const char c = rows.Row(i).text[0];
        if (c >= 'A' && c <= 'Z') {
            lastUpper = i;
        }
        if (c >= 'a' && c <= 'z' && firstLower == rows.Size()) {
            firstLower = i;
        }
    }
    if (firstLower < rows.Size()) {
        EXPECT_LT(lastUpper, firstLower);
    }
    // No reload comes between this sort and the one by name, since the tie check below relies on
    // the order that sort left.
    ASSERT_TRUE(rows.Sort(ProtoNameRows::COLUMN_VALUE, true));
    for (size_t i = 1; i < rows.Size(); ++i) {
        ASSERT_GE(rows.Row(i - 1).value, rows.Row(i).value) << i;
    }
    // Equal values keep the order the name sort gave them.
    for (size_t i = 1; i < rows.Size(); ++i) {
        if (rows.Row(i - 1).value == rows.Row(i).value) {
            // Strictly less, where the name sort's check allowed equality: two rows sharing both
            // value and text would fail here.
            EXPECT_LT(std::strcmp(rows.Row(i - 1).text, rows.Row(i).text), 0) << rows.Row(i).text;
        }
    }
}

class ProtoReference : public testing::Test {
protected:
    // The frame is the parent of the dialog each test makes as a local, so the dialog is gone
    // before the frame is.
    ProtoReference() : m_frame(wxSize(300, 200)) {}
    guitest::TestFrame m_frame;
};

TEST_F(ProtoReference, PicksAValueAndKeepsItsSortAcrossATypeSwitch) {
    ProtoReferenceDlg dialog(m_frame.get(), "Protocol Reference", 1);
    EXPECT_EQ(dialog.GetTypeChoice()->GetSelection(), 1);
    EXPECT_EQ(dialog.GetProtocolType(), 1);
    EXPECT_EQ(dialog.GetSize(), wxSize(280, 420));
    ProtoNameListCtrl* list = dialog.GetList();
    EXPECT_EQ(static_cast<size_t>(list->GetItemCount()), TableSize(ProtoTypeResolver::IpProtoNames()));
    EXPECT_FALSE(dialog.HasSelectedValue());
    EXPECT_EQ(dialog.GetSelectedValue(), 0) << "OK with no row gives 0";

    const int result = filtertest::RunModal(dialog, [&] {
        list->SortByColumn(ProtoNameRows::COLUMN_VALUE);
        ASSERT_EQ(list->GetSortColumn(), ProtoNameRows::COLUMN_VALUE);
        // Read from the list instead of assumed, so the checks below hold whichever direction the
        // first sort by a column gives.
        const bool descending = list->IsSortDescending();
        filtertest::Choose(dialog.GetTypeChoice(), 0);
        EXPECT_EQ(dialog.GetProtocolType(), 0);
        EXPECT_EQ(static_cast<size_t>(list->GetItemCount()), TableSize(ProtoTypeResolver::EthTypeNames()));
        EXPECT_EQ(list->GetSortColumn(), ProtoNameRows::COLUMN_VALUE) << "the sort column stays";
        EXPECT_EQ(list->IsSortDescending(), descending);
        const ProtoNameRows& rows = list->GetRows();
        for (size_t i = 1; i < rows.Size(); ++i) {
            // One comparison serves both directions. Descending wants it true for each pair of
            // neighbours; ascending wants it false, so 0x0800 followed by 0x0806 passes, while two
            // equal values would not.
            ASSERT_EQ(rows.Row(i - 1).value >= rows.Row(i).value, descending) << i;
        }
        EXPECT_FALSE(dialog.HasSelectedValue()) << "the reload drops a selection that would name another row";
        long ipv4 = -1;
        for (size_t i = 0; i < rows.Size(); ++i) {
            if (rows.Row(i).value == 0x0800) {
                ipv4 = static_cast<long>(i);
            }
        }
        ASSERT_GE(ipv4, 0);
        list->SelectItem(ipv4);
        EXPECT_EQ(list->GetItemText(ipv4, ProtoNameRows::COLUMN_VALUE), "0x0800");
        EXPECT_EQ(list->GetItemText(ipv4, ProtoNameRows::COLUMN_NAME),
                  wxString::FromUTF8(ProtoTypeResolver::Instance().GetEthTypeName(0x0800)));
        guitest::Settle();
        guitest::SaveScreenshot(&dialog, "filters_protocol_reference");
        // A double-click on a row ends the dialog as OK does.
        wxListEvent dclick(wxEVT_LISTEX_ITEM_DCLICK, ProtoReferenceDlg::ID_LIST);
        // The event is built by hand, so it has to carry the row and its source list itself.
        dclick.m_itemIndex = ipv4;
        dclick.SetEventObject(list);
        list->GetEventHandler()->ProcessEvent(dclick);
    });
    EXPECT_EQ(result, wxID_OK);
    EXPECT_TRUE(dialog.HasSelectedValue());
    EXPECT_EQ(dialog.GetSelectedValue(), 0x0800);
    EXPECT_EQ(dialog.GetProtocolType(), 0);
}

}  // namespace
