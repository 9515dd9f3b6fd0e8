#pragma once

#include "datakit/RVDataModeller.h"

#include <QString>
#include <QStringList>

#include <vector>

namespace quor::bench {

// How large a generated book is. The same shape and seed always give the same
// book, on every back end.
struct BookShape {
    int accounts = 1000;      // rows of act_accounts, headers included
    int years = 5;            // calendar years of vouchers, from firstYear
    qint64 lines = 1000000;   // rows of act_v_details
    int firstYear = 2020;
    quint64 seed = 20201;

    // 1,000 accounts, 5 years, 1,000,000 lines: the size the benchmarks time.
    static BookShape large();
    // 60 accounts, 2 years, 3,000 lines: quick runs and differential tests.
    static BookShape small();
};

// Writes a realistic book into an empty one (the schema only): the company
// record, a chart of accounts three levels deep over the five groups with
// debtors and creditors and their addresses, level-1 and level-2 cost centres,
// vouchers of all six journals with balanced lines (some lines carry another
// cost centre than their header, some are posted to header accounts), the
// retained-earnings and closing-balance vouchers of each year end, payment
// links, monthly budgets per account and cost centre, and the period log.
//
// Everything is written through the data modeller in one transaction, many
// rows per statement, with every value quoted by the data kit.
class BookGenerator {
public:
    BookGenerator(RVDataModeller& modeller, const BookShape& shape);

    // False and *error set when a statement failed; the book is then unchanged.
    bool generate(QString* error);

    // Facts about the generated book, for the tests and benchmarks that use it.
    const BookShape& shape() const { return shape_; }
    // Every account code, in the order written (parents before children).
    const QStringList& accountCodes() const { return accountCodes_; }
    // The level-1 cost-centre codes.
    const QStringList& costCentres() const { return costCentres_; }
    // A second-level header whose sub-tree holds about a quarter of the chart.
    const QString& largeHeader() const { return largeHeader_; }
    // A header account that carries voucher lines of its own.
    const QString& headerWithLines() const { return headerWithLines_; }

private:
    class Writer;
    struct Account {
        QString code;
        QString title;
        QString parent;
        QString group;
        QString side;
        bool header = false;
        QString debtorCreditor;
    };

    void makeChart();
    bool writeBook(Writer& writer);

    RVDataModeller& modeller_;
    BookShape shape_;
    std::vector<Account> chart_;
    QStringList accountCodes_;
    QStringList costCentres_;
    QString largeHeader_;
    QString headerWithLines_;
};

} // namespace quor::bench
