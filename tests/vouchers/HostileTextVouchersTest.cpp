// Hostile text through the vouchers on every back end: descriptions, payees,
// invoice and cheque numbers and line remarks saved through the voucher
// store and read back equal, over-long ones refused before anything is
// written, and the journal and voucher lists showing, finding, printing and
// exporting them as typed.

#include "JournalListTest.h"

#include "platform/ui/OutlineView.h"
#include "platform/ui/SearchField.h"
#include "support/HostileText.h"
#include "support/PrintedPdf.h"
#include "vouchers/VoucherListController.h"

#include <QCheckBox>
#include <QComboBox>

#include <functional>
#include <vector>

#include <gtest/gtest.h>

namespace {

using quor::test::HostileText;
using quor::test::hostileTexts;
using quor::test::textOfLength;

const QString description = QStringLiteral("vouDescription");
// Header columns a user types into besides the description.
const QStringList typedHeaderColumns{QStringLiteral("vouPayorPayee"), QStringLiteral("vouInvoiceNo"),
                                     QStringLiteral("vouYourRefNo"), QStringLiteral("vouChequeNo"),
                                     QStringLiteral("vouChequeNoIn"), QStringLiteral("vouChequeNoOut")};

// One general voucher of March 2024 per text of the corpus, saved through
// the voucher store: the text is its description, payee, invoice, reference
// and cheque numbers, and the remark of both its lines. One more fills the
// description and the line remarks exactly to their length.
class HostileVouchers : public JournalListTest {
protected:
    struct Saved {
        const char* name;
        QString text;
        QString refNo;
        QString key;
    };

    void SetUp() override
    {
        JournalListTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        for (const HostileText& text : hostileTexts())
            save(text.name, text.text, text.text);
        save("AtColumnLength", textOfLength(255), textOfLength(50, 1));
    }

    void save(const char* name, const QString& text, const QString& shortText)
    {
        Record voucher = newVoucher(2024, 3);
        voucher.setObject(text, description);
        for (const QString& column : typedHeaderColumns)
            voucher.setObject(shortText, column);
        Record debit = line(QStringLiteral("5000"), "10", "0");
        Record credit = line(QStringLiteral("1000"), "0", "10");
        debit.setObject(text, description);
        credit.setObject(text, description);
        QString error;
        ASSERT_TRUE(VoucherStore().saveVoucher(voucher, Array{debit, credit}, &error))
            << name << ": " << error.toStdString();
        const Array rows = book_->lookup(QStringLiteral("SELECT `vouKey`, `vouRefNo` FROM `act_vouchers` WHERE "
                                                        "`vouKey` NOT IN (%1)")
                                             .arg(savedKeys()));
        ASSERT_EQ(rows.count(), 1) << name;
        saved_.append({name, text, rows.recordAt(0).objectForKey(QStringLiteral("vouRefNo")).text(),
                       rows.recordAt(0).objectForKey(QStringLiteral("vouKey")).text()});
        shortTexts_.insert(saved_.last().key, shortText);
    }

    QString savedKeys() const
    {
        QStringList keys{QStringLiteral("''")};
        for (const Saved& voucher : saved_)
            keys.append(RVDataModeller::quotedStringForObject(voucher.key, book_->databaseType()));
        return keys.join(QLatin1Char(','));
    }

    // Reference number to the texts a column shows.
    template <typename View>
    static QHash<QString, QString> shownColumn(View* view, const QString& identifier)
    {
        QHash<QString, QString> texts;
        for (int row = 0; row < view->numberOfRows(); ++row)
            texts.insert(view->stringValue(QStringLiteral("vouRefNo"), row), view->stringValue(identifier, row));
        return texts;
    }

    // Types each search into the list's search field and compares the
    // reference numbers `found` then gives with those of `texts` (reference
    // number to what the list shows of that voucher) holding the search,
    // case aside. The field is emptied again at the end. Returns the
    // searches that no voucher's texts hold.
    template <typename List>
    static QStringList expectSearchesFind(List* list, const std::vector<const char*>& searches,
                                          const QHash<QString, QString>& texts,
                                          const std::function<QStringList()>& found)
    {
        QStringList holdNothing;
        for (const char* search : searches) {
            const QString text = QString::fromUtf8(search);
            SCOPED_TRACE(search);
            list->searchField->setText(text);
            list->search();
            QStringList expected;
            for (auto each = texts.cbegin(); each != texts.cend(); ++each)
                if (each.value().contains(text, Qt::CaseInsensitive))
                    expected.append(each.key());
            if (expected.isEmpty())
                holdNothing.append(text);
            QStringList shown = found();
            expected.sort();
            shown.sort();
            EXPECT_EQ(shown.join(QStringLiteral(" | ")).toStdString(),
                      expected.join(QStringLiteral(" | ")).toStdString());
        }
        list->searchField->setText(QString());
        list->search();
        return holdNothing;
    }

    QList<Saved> saved_;
    QHash<QString, QString> shortTexts_;
};

TEST_P(HostileVouchers, HeadersAndLinesAreStoredAndReadBackAsTypedAndOverLongTextIsRefusedWhole)
{
    for (const Saved& voucher : saved_) {
        SCOPED_TRACE(voucher.name);
        const std::optional<Record> header = storedVoucher(voucher.key);
        ASSERT_TRUE(header);
        EXPECT_EQ(header->objectForKey(description).text(), voucher.text);
        for (const QString& column : typedHeaderColumns)
            EXPECT_EQ(header->objectForKey(column).text(), shortTexts_.value(voucher.key)) << column.toStdString();
        const Array lines = book_->lookup(
            QStringLiteral("SELECT `vouDescription` FROM `act_v_details` WHERE `vouKey` = %1 ORDER BY `vouSequenceNo`")
                .arg(RVDataModeller::quotedStringForObject(voucher.key, book_->databaseType())));
        ASSERT_EQ(lines.count(), 2);
        for (const Value& stored : lines)
            EXPECT_EQ(stored.record().objectForKey(description).text(), voucher.text);
    }

    // One character over the length of a column: the save is refused with
    // the column's limit, and nothing is written.
    struct OverLong {
        const char* name;
        QString headerDescription;
        QString headerInvoiceNo;
        QString lineRemark;
    };
    const OverLong cases[] = {
        {"description", textOfLength(256), QString(), QString()},
        {"invoice number", QString(), textOfLength(51), QString()},
        {"line remark", QString(), QString(), textOfLength(256)},
    };
    const qint64 headers = count(QStringLiteral("act_vouchers"));
    const qint64 lines = count(QStringLiteral("act_v_details"));
    for (const OverLong& c : cases) {
        SCOPED_TRACE(c.name);
        Record voucher = newVoucher(2024, 3);
        voucher.setObject(c.headerDescription, description);
        voucher.setObject(c.headerInvoiceNo, QStringLiteral("vouInvoiceNo"));
        Record debit = line(QStringLiteral("5000"), "10", "0");
        debit.setObject(c.lineRemark, description);
        QString error;
        forgetHeard();
        EXPECT_FALSE(VoucherStore().saveVoucher(voucher, Array{debit, line("1000", "0", "10")}, &error));
        EXPECT_TRUE(error.contains(QStringLiteral("longer than"))) << error.toStdString();
        EXPECT_TRUE(heard().isEmpty());
    }
    EXPECT_EQ(count(QStringLiteral("act_vouchers")), headers);
    EXPECT_EQ(count(QStringLiteral("act_v_details")), lines);
}

// The general journal's list shows every description as typed, a search
// finds exactly the vouchers whose shown texts hold it (percent signs and
// underscores only themselves), and the list prints and exports the texts
// as typed.
TEST_P(HostileVouchers, TheJournalListShowsFindsPrintsAndExportsTheTextsAsTyped)
{
    JournalListController* list = openList("GE");
    list->showWindow();
    const QHash<QString, QString> descriptions = shownColumn(list->tableListView, description);
    const QHash<QString, QString> payees = shownColumn(list->tableListView, QStringLiteral("vouPayorPayee"));
    for (const Saved& voucher : saved_) {
        SCOPED_TRACE(voucher.name);
        ASSERT_TRUE(descriptions.contains(voucher.refNo));
        EXPECT_EQ(descriptions.value(voucher.refNo), voucher.text);
    }

    // A search looks at the description and the payee; the NUL between them
    // is in no search, so no match spans the two.
    QHash<QString, QString> searched;
    for (const Saved& voucher : saved_)
        searched.insert(voucher.refNo,
                        descriptions.value(voucher.refNo) + QChar(0) + payees.value(voucher.refNo));
    expectSearchesFind(list,
                       {"%", "_", "'", "\\", "\"", "`", "{", "<b>", "&amp;", ";", "=", "漢字", "😀", "עולם"},
                       searched, [list] { return shown(list); });

    const QString printed =
        quor::test::printedText(folder_.filePath(QStringLiteral("journal.pdf")), [list] { list->printList(); });
    for (const Saved& voucher : saved_) {
        if (voucher.name == QLatin1String("AtColumnLength"))
            continue; // wider than its printed column
        EXPECT_TRUE(quor::test::printedTextShows(printed, voucher.text))
            << voucher.name << " not in:\n" << printed.toStdString();
    }

    list->exportFieldNames->setChecked(false);
    for (const char* format : {"csv", "xls"}) {
        SCOPED_TRACE(format);
        const int csvItem = list->exportFormat->findText(QStringLiteral("Comma Separated Values"));
        ASSERT_GE(csvItem, 0);
        list->exportFormat->setCurrentIndex(QString::fromLatin1(format) == QLatin1String("csv") ? csvItem : 1 - csvItem);
        const QChar separator = QString::fromLatin1(format) == QLatin1String("csv") ? QLatin1Char(',') : QLatin1Char('\t');
        const QString name = QStringLiteral("journal.") + QString::fromLatin1(format);
        const QString exported = quor::test::exportedText(folder_.path(), name, [list] { list->exportList(); });
        QString fault;
        const QList<QStringList> rows = quor::test::readExportRows(exported, separator, &fault);
        EXPECT_TRUE(fault.isEmpty()) << fault.toStdString() << " in:\n" << exported.toStdString();
        QHash<QString, QString> exportedDescriptions;
        for (const QStringList& row : rows)
            if (row.size() >= 3)
                exportedDescriptions.insert(row.at(1), row.at(2));
        for (const Saved& voucher : saved_) {
            SCOPED_TRACE(voucher.name);
            ASSERT_TRUE(exportedDescriptions.contains(voucher.refNo));
            EXPECT_EQ(exportedDescriptions.value(voucher.refNo), voucher.text);
        }
    }
}

// The voucher list shows, finds, prints and exports the descriptions of the
// vouchers and the remarks of their lines as typed.
TEST_P(HostileVouchers, TheVoucherListShowsFindsPrintsAndExportsHeadersAndLineRemarksAsTyped)
{
    auto* list = openList<VoucherListController>("", "202403", "202403", "VoucherList");
    list->showWindow();
    for (const Value& header : list->records())
        list->outlineView()->expandItem(header.record());
    QApplication::processEvents();
    const QString remarks = QStringLiteral("vouRemarks");
    // Reference number to the header's description and the lines' remarks.
    QHash<QString, QString> shownDescriptions;
    QMultiHash<QString, QString> shownRemarks;
    QString refNo;
    for (int row = 0; row < list->tableListView->numberOfRows(); ++row) {
        const QString rowRefNo = list->tableListView->stringValue(QStringLiteral("vouRefNo"), row);
        if (!rowRefNo.isEmpty() && !shownDescriptions.contains(rowRefNo)) {
            refNo = rowRefNo;
            shownDescriptions.insert(refNo, list->tableListView->stringValue(description, row));
        } else if (!list->tableListView->stringValue(QStringLiteral("vouAcctCode"), row).isEmpty()) {
            shownRemarks.insert(refNo, list->tableListView->stringValue(remarks, row));
        }
    }
    for (const Saved& voucher : saved_) {
        SCOPED_TRACE(voucher.name);
        EXPECT_EQ(shownDescriptions.value(voucher.refNo), voucher.text);
        EXPECT_EQ(shownRemarks.values(voucher.refNo), QStringList({voucher.text, voucher.text}));
    }

    const QString printed =
        quor::test::printedText(folder_.filePath(QStringLiteral("vouchers.pdf")), [list] { list->printList(); });
    for (const Saved& voucher : saved_) {
        if (voucher.name == QLatin1String("AtColumnLength"))
            continue; // wider than its printed column
        EXPECT_TRUE(quor::test::printedTextShows(printed, voucher.text))
            << voucher.name << " not in:\n" << printed.toStdString();
    }

    // Columns in the window's order: date, reference, journal, account,
    // description, debit, credit, remarks, status. An outline's export trims
    // blanks and tabs at both ends of a text.
    list->exportFieldNames->setChecked(false);
    const QString exported =
        quor::test::exportedText(folder_.path(), QStringLiteral("vouchers.csv"), [list] { list->exportList(); });
    QString fault;
    const QList<QStringList> rows = quor::test::readExportRows(exported, QLatin1Char(','), &fault);
    EXPECT_TRUE(fault.isEmpty()) << fault.toStdString() << " in:\n" << exported.toStdString();
    QHash<QString, QString> exportedDescriptions;
    QMultiHash<QString, QString> exportedRemarks;
    for (const QStringList& row : rows) {
        if (row.size() < 9)
            continue;
        if (!row.at(1).isEmpty() && !exportedDescriptions.contains(row.at(1))) {
            refNo = row.at(1);
            exportedDescriptions.insert(refNo, row.at(4));
        } else if (!row.at(3).isEmpty()) {
            exportedRemarks.insert(refNo, row.at(7));
        }
    }
    for (const Saved& voucher : saved_) {
        SCOPED_TRACE(voucher.name);
        const QString text = quor::test::outlineExportText(voucher.text);
        EXPECT_EQ(exportedDescriptions.value(voucher.refNo), text);
        EXPECT_EQ(exportedRemarks.values(voucher.refNo), QStringList({text, text}));
    }

    // A search in all columns finds exactly the vouchers whose header shows
    // the text in one of them: percent signs and underscores only themselves.
    for (const Value& header : list->records())
        list->outlineView()->collapseItem(header.record());
    QHash<QString, QString> headerTexts;
    for (int row = 0; row < list->tableListView->numberOfRows(); ++row) {
        QStringList texts;
        for (const platform::TableColumn& column : list->tableListView->tableColumns())
            texts.append(list->tableListView->stringValue(column.identifier, row));
        headerTexts.insert(list->tableListView->stringValue(QStringLiteral("vouRefNo"), row),
                           texts.join(QChar(0)));
    }
    ASSERT_EQ(headerTexts.size(), saved_.size());
    const QStringList holdNothing = expectSearchesFind(
        list, {"%", "_", "'", "\\", "\"", "`", "{DETAILS}", "<b>", ";", "=", "é", "漢字", "😀", "עולם"},
        headerTexts, [list] {
            QStringList found;
            for (const Value& header : list->records())
                found.append(header.record().objectForKey(QStringLiteral("vouRefNo")).text());
            return found;
        });
    EXPECT_TRUE(holdNothing.isEmpty())
        << "no voucher holds " << holdNothing.join(QStringLiteral(", ")).toStdString();
}

INSTANTIATE_TEST_SUITE_P(BackEnds, HostileVouchers, ::testing::ValuesIn(quor::test::TestBook::databaseTypes()),
                         quor::test::TestBook::databaseTypeName);

} // namespace
