/*
 * Checks how SortDescriptor orders values and records. compareValues is tested on pairs taken both
 * ways round, so each order must also hold reversed. sortArray is tested with two keys in turn,
 * and must keep equal rows in their given order. sortTree is tested on nested records, and must
 * sort the child arrays under a named key at every depth. Dates come from the local helper at,
 * which parses ISO 8601 text with its zone.
 */
#include "platform/ui/SortDescriptor.h"

#include <gtest/gtest.h>

#include <functional>

using namespace platform;

namespace {

// Parses ISO 8601 text such as "2024-03-05T00:00:00Z" into a QDateTime, so that date cases read as
// plain text.
QDateTime at(const char* iso)
{
    return QDateTime::fromString(QString::fromLatin1(iso), Qt::ISODate);
}

// Each case gives the expected sign. Numbers of different types compare by value: 2 sorts before
// 10.5, and 1.50 equals 1.5. Texts compare without regard to case and not as numbers, so "10"
// sorts before "9". Across kinds the cases show null first, then numbers, then texts, then dates,
// and invalid equals null.
TEST(SortDescriptor, ComparesValuesByKindThenByValue)
{
    const struct {
        Value a;
        Value b;
        int order;
    } cases[] = {
        {Value(2), Value(Decimal::fromString(u"10.5")), -1},
        {Value(Decimal::fromString(u"1.50")), Value(Decimal::fromString(u"1.5")), 0},
        {Value(-1), Value(quint64(3)), -1},
        {Value("apple"), Value("Apple"), 0},
        {Value("Catering services"), Value("CREDIT NOTE"), -1},
        {Value(QStringLiteral(u"b\u00e4r")), Value("BAR"), 1},
        {Value("10"), Value("9"), -1},
        {Value(at("2024-03-05T00:00:00Z")), Value(at("2023-12-31T23:59:59Z")), 1},
        {Value(), Value::null(), 0},
        {Value::null(), Value(0), -1},
        {Value(5), Value(""), -1},
        {Value("z"), Value(at("2024-01-01T00:00:00Z")), -1},
        {Value(QByteArray("\x01")), Value(QByteArray("\x02")), -1},
    };
    for (const auto& given : cases) {
        EXPECT_EQ(SortDescriptor::compareValues(given.a, given.b), given.order)
            << qPrintable(given.a.toString() + " ? " + given.b.toString());
        // Swapping the operands must flip the sign, so no case passes while being inconsistent in
        // one direction.
        EXPECT_EQ(SortDescriptor::compareValues(given.b, given.a), -given.order);
    }
}

TEST(SortDescriptor, SortsRecordsByEachKeyInTurnKeepingTheOrderOfEquals)
{
    const auto row = [](const char* journal, int refNo, const char* note) {
        // Each row carries a note so that its final position can be read back after sorting.
        return Record{{"vouJournalType", journal}, {"vouRefNo", refNo}, {"note", note}};
    };
    Array rows{row("GE", 2, "a"), row("CP", 1, "b"), row("GE", 1, "c"), row("CP", 1, "d"), row("AR", 7, "e")};
    // Journal type is sorted descending first and reference ascending second. GE gives c (1) then
    // a (2). CP gives b and d, which are equal on both keys and so keep their input order. AR
    // gives e last.
    SortDescriptor::sortArray(rows, {{"vouJournalType", false}, {"vouRefNo", true}});
    QStringList notes;
    for (const Value& sorted : rows)
        notes.append(sorted.record().objectForKey(QStringLiteral("note")).toString());
    EXPECT_EQ(notes, (QStringList{"c", "a", "b", "d", "e"}));
}

// Texts sort in the user's language, letter case aside, at every level of
// a tree; each level keeps the order of its equals.
TEST(SortDescriptor, SortsEveryLevelOfATree)
{
    // A row whose children array is empty is a leaf, and the recursion in titles stops there.
    const auto row = [](const char* title, Array children = {}) {
        return Record{{"acctTitle", title}, {"subAccounts", children}};
    };
    Array tree{row("sales", Array{row("Travel"), row("CREDIT NOTE"), row("Catering services")}),
               row("Assets", Array{row("petty cash", Array{row("Till 2"), row("till 1")}), row("Bank")}),
               row("Liabilities")};
    // The single key sorts the top level and every subAccounts array below it. Letter case is
    // ignored, so "till 1" sorts before "Till 2".
    SortDescriptor::sortTree(tree, QStringLiteral("subAccounts"), {{"acctTitle", true}});
    // Flattens the tree depth first, indenting each title by two spaces per level, so one list
    // comparison checks both order and nesting.
    std::function<QStringList(const Array&, int)> titles = [&](const Array& rows, int level) {
        QStringList shown;
        for (const Value& item : rows) {
            shown << QString(level * 2, QLatin1Char(' ')) +
                         item.record().objectForKey(QStringLiteral("acctTitle")).toString();
            shown << titles(item.record().objectForKey(QStringLiteral("subAccounts")).array(), level + 1);
        }
        return shown;
    };
    EXPECT_EQ(titles(tree, 0),
              QStringList({"Assets", "  Bank", "  petty cash", "    till 1", "    Till 2", "Liabilities",
                           "sales", "  Catering services", "  CREDIT NOTE", "  Travel"}));
}

} // namespace
