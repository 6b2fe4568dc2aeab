#include <gtest/gtest.h>

#include "gui/kit/SaveReportText.h"

// What a saved file left out is told in the singular or the plural as its counts
// ask: one packet used to be told as "1 packets are longer ...".
TEST(SaveReportText, OmissionsInSingularAndPlural) {
    struct Case {
        uint32_t tooLong;
        uint32_t unreadable;
        const char* text;
    };
    const Case cases[] = {
        {0, 0, ""},
        {1, 0,
         "The file was saved.\n\n1 packet is longer than this file format can hold and was left out."},
        {2, 0,
         "The file was saved.\n\n2 packets are longer than this file format can hold and were left out."},
        {0, 1, "The file was saved.\n\n1 packet could not be read and was left out."},
        {1, 3,
         "The file was saved.\n\n1 packet is longer than this file format can hold and was left out.\n"
         "3 packets could not be read and were left out."},
    };
    for (const Case& c : cases) {
        SaveReport report;
        report.tooLong = c.tooLong;
        report.unreadable = c.unreadable;
        EXPECT_EQ(SaveOmissionText(report), c.text) << c.tooLong << " too long, " << c.unreadable << " unreadable";
    }
}
