/*
 * Checks platform::format, which fills printf-style directives, plus %@ for a value of any kind,
 * from a list of FormatArg. A single table pairs each format and its arguments with the exact text
 * expected, covering widths, flags, precision, positional arguments, the %% escape, arguments that
 * are missing or of the wrong kind, and directives it leaves as they are.
 */
#include "platform/core/Format.h"

#include <gtest/gtest.h>

#include <cstddef>

namespace {

// One row of the table: a UTF-8 format, the arguments in order, and the UTF-8 text expected.
struct FormatCase {
    const char* format;
    QList<platform::FormatArg> arguments;
    const char* expected;
};

TEST(Format, FillsTheDirectivesOfTheSystemsTexts)
{
    // Under %lu, -1 reads as unsigned 64-bit: 2^64 - 1 = 18446744073709551615.
    const qint64 minusOne = -1;
    // The size_t and unsigned long values make the table build FormatArg from those types as well.
    const std::size_t rowCount = 120;
    const unsigned long randomPart = 42;
    // Notable rows: %d truncates doubles toward zero (-2.7 gives -2); %.3d pads 7 to 007; the text
    // "17" prints under %d, and the %@ left without an argument prints (null); %5.2f stays
    // verbatim and uses no argument, so "kept" goes to the %@ after it.
    const FormatCase cases[] = {
        {"%@ for the Period %@ to %@", {"Trial Balance", "Jan 2024", "Mar 2024"},
         "Trial Balance for the Period Jan 2024 to Mar 2024"},
        {"%d rows displayed", {0}, "0 rows displayed"},
        {"%d rows displayed", {12345}, "12345 rows displayed"},
        {"%@/%07lu", {"20240305/14:02:09", randomPart}, "20240305/14:02:09/0000042"},
        {"%@/%07lu", {"20240305/14:02:09", 9999999}, "20240305/14:02:09/9999999"},
        {"Exporting %@, record %li of %lu", {"Ledger", 3, rowCount}, "Exporting Ledger, record 3 of 120"},
        {"%04ld%02ld", {2024, 3}, "202403"},
        {"[%-5d][%5d][%05d][%+d][% d]", {42, -42, -42, 7, 7}, "[42   ][  -42][-0042][+7][ 7]"},
        {"[%-8@][%8s][%.3@]", {"left", "right", "truncated"}, "[left    ][   right][tru]"},
        {"%.3d|%d|%d", {7, 2.7, -2.7}, "007|2|-2"},
        {"%lu", {minusOne}, "18446744073709551615"},
        {"`%@` LIKE '%%%@%%'", {"acctTitle", "bank"}, "`acctTitle` LIKE '%bank%'"},
        {"%2$@ before %1$@", {"first", "second"}, "second before first"},
        {"%@ | %@ | %@ | %@", {2.5, qint64(-7), true, QVariant()}, "2.5 | -7 | 1 | (null)"},
        {"[%@]", {QString()}, "[]"},
        {"%d of %@", {"17"}, "17 of (null)"},
        {"%5.2f and %@", {"kept"}, "%5.2f and kept"},
        {"100%", {}, "100%"},
        {"ünïcode %@", {"ök"}, "ünïcode ök"},
    };
    // Both sides go through fromUtf8 so the ü and ö rows compare as characters.
    for (const FormatCase& test : cases)
        EXPECT_EQ(platform::format(QString::fromUtf8(test.format), test.arguments), QString::fromUtf8(test.expected))
            << test.format;
}

} // namespace
