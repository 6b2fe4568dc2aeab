// The name item editor's checks and writes without a window, over the real name
// table: field checks in the editor's order, the table's refusals under the
// editor's captions, and the limit of entries per kind.
#include <gtest/gtest.h>

#include "gui/options/NameItemForm.h"
#include "probecore/config/NameTableLocal.h"

namespace {

TEST(NameItemForm, StartsFromTheKindsDefaultsOrTheEntry) {
    // With no entry given, the form takes the defaults of its kind.
    const NameItemForm ip(nullptr, ENTRY_NAME_IP, false);
    EXPECT_EQ(ip.address, "0.0.0.0");
    EXPECT_EQ(ip.name, "Untitled");
    EXPECT_EQ(ip.colour, 0u);
    // Check returns an empty result when the fields pass, so false here means no refusal.
    EXPECT_FALSE(ip.Check()) << "the defaults pass their own expressions";
    NameItemForm mac(nullptr, ENTRY_NAME_PHYSICAL, false);
    EXPECT_EQ(mac.address, "00:00:00:00:00:00");
    EXPECT_FALSE(mac.Check());
    mac.address = "11:22:33:44:55:66";
    mac.ChooseKind(ENTRY_NAME_IP);
    EXPECT_EQ(mac.address, "0.0.0.0") << "a new kind replaces a typed address";
    const EntryName entry{L"10.0.0.1", L"gateway", 0x123456};
    const NameItemForm edit(&entry, ENTRY_NAME_IP, true);
    EXPECT_EQ(edit.address, "10.0.0.1");
    EXPECT_EQ(edit.name, "gateway");
    EXPECT_EQ(edit.colour, 0x123456u);
}

// Each row sets both fields, and the expected message also tells which field must be blamed. The
// last row breaks both rules, 400 being above 255 and the name empty, and has to give the address
// message.
TEST(NameItemForm, ChecksAddressBeforeName) {
    struct Case {
        EntryNameType kind;
        const char* address;
        wxString name;
        const char* refusal;  // nullptr when it passes
    };
    const wxString nameLength = "The length of name should be 1 - 200.";
    const Case cases[] = {
        {ENTRY_NAME_PHYSICAL, "00-11-22-33-44-55", "a", nullptr},
        {ENTRY_NAME_PHYSICAL, "00:11:22:33:44:55", "a", nullptr},
        {ENTRY_NAME_PHYSICAL, "00:11-22:33:44:55", "a", "Address format invalid!"},
        {ENTRY_NAME_PHYSICAL, "0:11:22:33:44:55", "a", "Address format invalid!"},
        {ENTRY_NAME_PHYSICAL, "00:11:22:33:44:5g", "a", "Address format invalid!"},
        {ENTRY_NAME_IP, "256.1.1.1", "a", "Address format invalid!"},
        {ENTRY_NAME_IP, "10.0.0.255", "a", nullptr},
        {ENTRY_NAME_IP, "10.0.0", "a", "Address format invalid!"},
        {ENTRY_NAME_IP, "10.0.0.1", "", "The length of name should be 1 - 200."},
        {ENTRY_NAME_IP, "10.0.0.1", wxString(200, 'n'), nullptr},
        {ENTRY_NAME_IP, "10.0.0.1", wxString(201, 'n'), "The length of name should be 1 - 200."},
        {ENTRY_NAME_IP, "1.2.3.400", "", "Address format invalid!"},  // the address is reported first
    };
    for (const Case& c : cases) {
        NameItemForm form(nullptr, c.kind, false);
        form.address = c.address;
        form.name = c.name;
        const auto refusal = form.Check();
        if (c.refusal == nullptr) {
            EXPECT_FALSE(refusal) << c.address << " / " << c.name.length();
        } else {
            // ASSERT and not EXPECT, as the refusal is dereferenced on the next lines.
            ASSERT_TRUE(refusal) << c.address << " / " << c.name.length();
            EXPECT_EQ(refusal->message, c.refusal);
            EXPECT_EQ(refusal->field, wxString(c.refusal) == nameLength ? NameItemForm::FIELD_NAME
                                                                        : NameItemForm::FIELD_ADDRESS);
        }
    }
}

TEST(NameItemForm, TableRefusalsComeUnderTheEditorsCaption) {
    NameTableLocal table;
    NameItemForm add(nullptr, ENTRY_NAME_PHYSICAL, false);
    // Dashes and mixed case are accepted as typed; the table keeps aa:bb:cc:dd:ee:ff, which is
    // what makes the second spelling below a duplicate.
    add.address = "AA-bb-cc-dd-ee-ff";
    add.name = "nic";
    add.colour = 0xff0000;
    // An empty result from Apply means the entry was written.
    ASSERT_FALSE(add.Apply(table));
    ASSERT_EQ(table.GetEntries(ENTRY_NAME_PHYSICAL).size(), 1u);
    EXPECT_EQ(table.GetEntries(ENTRY_NAME_PHYSICAL)[0].entry, L"aa:bb:cc:dd:ee:ff");
    EXPECT_EQ(table.GetEntries(ENTRY_NAME_PHYSICAL)[0].color, 0xff0000u);

    // The same address in another spelling is refused under "Add failed".
    add.address = "AA:BB:CC:DD:EE:FF";
    auto refusal = add.Apply(table);
    ASSERT_TRUE(refusal);
    EXPECT_EQ(refusal->caption, "Add failed");
    EXPECT_EQ(refusal->message, "The item with the same address already exists!");

    ASSERT_EQ(table.AddEntry(ENTRY_NAME_PHYSICAL, {L"00:00:00:00:00:01", L"other", 0}, false), RESULT_OK);
    // Copied before the edits, so it keeps the old address while the table's entry changes.
    const EntryName stored = table.GetEntries(ENTRY_NAME_PHYSICAL)[1];
    NameItemForm edit(&stored, ENTRY_NAME_PHYSICAL, true);
    // Once normalised this is the address of the first entry, so the edit would leave two entries
    // with one address.
    edit.address = "aa-bb-cc-dd-ee-ff";
    refusal = edit.Apply(table);
    ASSERT_TRUE(refusal);
    EXPECT_EQ(refusal->caption, "Edit failed");
    EXPECT_EQ(refusal->message, "The item with the same address already exists!");
    EXPECT_EQ(table.GetName(ENTRY_NAME_PHYSICAL, L"00:00:00:00:00:01"), L"other") << "a refused edit changes nothing";
    // The same form is used again after its refusal and still edits the entry it was opened on,
    // though its address field has changed twice.
    edit.address = "00:00:00:00:00:02";
    edit.name = "renamed";
    EXPECT_FALSE(edit.Apply(table));
    EXPECT_EQ(table.GetEntries(ENTRY_NAME_PHYSICAL)[1].entry, L"00:00:00:00:00:02");
    // The edit moved the entry, so the old address finds nothing and GetName gives an empty
    // string.
    EXPECT_EQ(table.GetName(ENTRY_NAME_PHYSICAL, L"00:00:00:00:00:01"), L"");
}

// Fills one kind to kMaxNameEntries directly in the table, then adds one more through the form.
// The expected message spells out 20000, so changing the constant alone makes this test fail.
TEST(NameItemForm, TheEntryPastTheLimitIsRefused) {
    NameTableLocal table;
    for (unsigned i = 0; i < kMaxNameEntries; ++i) {
        // The index is spread over the last three parts, so no address repeats: 19999 is 78 * 256
        // + 31 and gives 10.0.78.31.
        const std::wstring address = L"10." + std::to_wstring(i >> 16) + L"." + std::to_wstring((i >> 8) & 0xff) +
                                     L"." + std::to_wstring(i & 0xff);
        ASSERT_EQ(table.AddEntry(ENTRY_NAME_IP, {address, L"h", 0}, false), RESULT_OK);
    }
    NameItemForm add(nullptr, ENTRY_NAME_IP, false);
    // Outside the 10.x.x.x range filled above, so the refusal can only come from the limit and not
    // from a duplicate.
    add.address = "192.168.0.1";
    const auto refusal = add.Apply(table);
    ASSERT_TRUE(refusal);
    EXPECT_EQ(refusal->caption, "Add failed");
    EXPECT_EQ(refusal->message, "Too many items (should not more than 20000)!");
    // The refused add neither grew the table nor pushed out an older entry.
    EXPECT_EQ(table.GetEntries(ENTRY_NAME_IP).size(), kMaxNameEntries);
    // The other kind has its own limit.
    NameItemForm mac(nullptr, ENTRY_NAME_PHYSICAL, false);
    // The form's untouched default, 00:00:00:00:00:00, is written as an ordinary entry while the
    // IP kind is full.
    EXPECT_FALSE(mac.Apply(table));
}

}  // namespace
