// Texts that break naive code, pasted into the cash receipt / disbursement
// editor and the general voucher editor: into their header fields and into
// the remarks cells of their lines, saved through Save, stored exactly and
// shown as typed when the voucher opens again and in its printed documents.
// A text one character longer than its column is refused whole with its
// limit and never written.

#include "CashWindow.h"

#include "platform/ui/Beep.h"
#include "platform/ui/WindowRegistry.h"
#include "printing/PrintViewController.h"
#include "support/HostileText.h"
#include "support/PrintedPdf.h"
#include "vouchers/CashPosting.h"
#include "vouchers/CashRecordController.h"

#include <QTest>
#include <QToolTip>
#include <QWindow>

using quor::test::HostileText;
using quor::test::hostileTexts;
using quor::test::TestBook;
using quor::test::textOfLength;

namespace {

// A case of texts for one voucher: the header's description, payee and cheque
// number (the general voucher has only the description) and the remarks of
// its two lines.
struct Texts {
    QString name;
    QString description;
    QString payee;
    QString cheque;
    QString firstRemark;
    QString secondRemark;
};

// One case per corpus text, the text in every field; the second line's
// remark is the next text, so that every text is also a remark beside
// another one. Then a case of texts at their columns' lengths.
QList<Texts> casesOfTexts()
{
    QList<Texts> cases;
    const QList<quor::test::HostileText>& corpus = hostileTexts();
    for (qsizetype index = 0; index < corpus.size(); ++index) {
        const QString& text = corpus[index].text;
        cases.append({QString::fromLatin1(corpus[index].name), text, text, text, text,
                      corpus[(index + 1) % corpus.size()].text});
    }
    cases.append({QStringLiteral("at the columns' lengths"), textOfLength(255), textOfLength(255, 1),
                  textOfLength(50, 2), textOfLength(255, 3), textOfLength(255, 4)});
    return cases;
}

// The checking account 1200 "Bank" besides the voucher book's 1000 Cash,
// 4000 Sales and 5000 Expenses.
class HostileEditors : public CashWindow {
protected:
    void SetUp() override
    {
        CashWindow::SetUp();
        if (!book_)
            return;
        book_->addAccount("1200", "Bank", "Chart of Accounts", "Assets", "Debit", "Detail",
                          Record{{"acctRole", "CheckingAcct"}});
    }

    static QString shown(VoucherRecordController* editor, const char* field)
    {
        return control(editor, field)->text();
    }
    static QString remark(VoucherRecordController* editor, int row)
    {
        return table(editor)->stringValue(QStringLiteral("vouDescription"), row);
    }

    VoucherRecordController* reopen(const Value& key, const char* journal)
    {
        VoucherRecordController* editor = VoucherRecordController::showVoucherRecordWindow(
            Record{{"vouKey", key}, {"vouJournalType", journal}});
        settle();
        return editor;
    }

    // The stored remark of the voucher's posting line on `code`.
    QStringList storedRemarks(const Value& key, const char* code)
    {
        QStringList remarks;
        const Array rows = book_->lookup(
            QStringLiteral(
                "SELECT `vouDescription` FROM act_v_details WHERE `vouKey` = %1 AND `vouAcctCode` = '%2'")
                .arg(RVDataModeller::quotedStringForObject(key, book_->databaseType()), QLatin1String(code)));
        for (const Value& row : rows)
            remarks.append(row.record().objectForKey("vouDescription").text());
        return remarks;
    }

};

// Receipts and disbursements in turn: every text pasted into description,
// payee and cheque number and into the lines' remarks cells, saved, stored
// exactly in the journal's own cheque column, and shown as typed in a new
// editor of the stored voucher.
TEST_P(HostileEditors, CashVoucherTextsAreSavedAndReopenedAsTyped)
{
    const QList<Texts> cases = casesOfTexts();
    for (qsizetype index = 0; index < cases.size(); ++index) {
        const Texts& c = cases[index];
        const char* journal = index % 2 == 0 ? "CR" : "CP";
        const char* other = index % 2 == 0 ? "4000" : "5000";
        SCOPED_TRACE(c.name.toStdString() + " " + journal);
        VoucherRecordController* editor = openNewCash(journal);
        ASSERT_TRUE(qobject_cast<CashRecordController*>(editor));
        for (const auto& [field, text] :
             {std::pair{"vouDescription", c.description}, std::pair{"vouPayorPayee", c.payee},
              std::pair{"vouChequeNo", c.cheque}}) {
            paste(editor, field, text);
            EXPECT_EQ(shown(editor, field), text) << field;
        }
        chooseChecking(editor, "1200");
        typeInto(editor, "vouAmount", "100");
        addAmountLine(editor, other, "60");
        addAmountLine(editor, "1000", "40");
        pasteIntoCell(editor, 0, QStringLiteral("vouDescription"), c.firstRemark);
        pasteIntoCell(editor, 1, QStringLiteral("vouDescription"), c.secondRemark);
        EXPECT_EQ(remark(editor, 0), c.firstRemark);
        EXPECT_EQ(remark(editor, 1), c.secondRemark);
        const Value key = saveAndClose(editor);
        ASSERT_FALSE(key.isNone());

        const std::optional<Record> stored = storedVoucher(key);
        ASSERT_TRUE(stored);
        EXPECT_EQ(stored->objectForKey("vouDescription").text(), c.description);
        EXPECT_EQ(stored->objectForKey("vouPayorPayee").text(), c.payee);
        EXPECT_EQ(stored->objectForKey(CashPosting::chequeNoKey(QString::fromLatin1(journal))).text(),
                  c.cheque);
        EXPECT_EQ(storedRemarks(key, other), QStringList{c.firstRemark});
        EXPECT_EQ(storedRemarks(key, "1000"), QStringList{c.secondRemark});

        VoucherRecordController* again = reopen(key, journal);
        ASSERT_TRUE(qobject_cast<CashRecordController*>(again));
        EXPECT_EQ(shown(again, "vouDescription"), c.description);
        EXPECT_EQ(shown(again, "vouPayorPayee"), c.payee);
        EXPECT_EQ(shown(again, "vouChequeNo"), c.cheque);
        ASSERT_EQ(table(again)->numberOfRows(), 2);
        EXPECT_EQ(remark(again, 0), c.firstRemark);
        EXPECT_EQ(remark(again, 1), c.secondRemark);
        EXPECT_FALSE(enabled(again, "btnSave")) << "nothing changed by showing it";
        again->close();
        settle();
    }
}

// The general voucher: every text pasted into its description and the
// remarks of a debit and a credit line, saved, stored exactly and shown as
// typed when it opens again.
TEST_P(HostileEditors, GeneralVoucherTextsAreSavedAndReopenedAsTyped)
{
    for (const Texts& c : casesOfTexts()) {
        SCOPED_TRACE(c.name.toStdString());
        VoucherRecordController* editor = openNew();
        typeInto(editor, "vouTransDay", "15");
        paste(editor, "vouDescription", c.description);
        EXPECT_EQ(shown(editor, "vouDescription"), c.description);
        addLine(editor, "5000", "Expenses", "10", "0");
        addLine(editor, "4000", "Sales", "0", "10");
        pasteIntoCell(editor, 0, QStringLiteral("vouDescription"), c.firstRemark);
        pasteIntoCell(editor, 1, QStringLiteral("vouDescription"), c.secondRemark);
        const Value key = saveAndClose(editor);
        ASSERT_FALSE(key.isNone());

        const std::optional<Record> stored = storedVoucher(key);
        ASSERT_TRUE(stored);
        EXPECT_EQ(stored->objectForKey("vouDescription").text(), c.description);
        EXPECT_EQ(storedRemarks(key, "5000"), QStringList{c.firstRemark});
        EXPECT_EQ(storedRemarks(key, "4000"), QStringList{c.secondRemark});

        VoucherRecordController* again = reopen(key, "GE");
        ASSERT_TRUE(again);
        EXPECT_EQ(shown(again, "vouDescription"), c.description);
        ASSERT_EQ(table(again)->numberOfRows(), 2);
        EXPECT_EQ(remark(again, 0), c.firstRemark);
        EXPECT_EQ(remark(again, 1), c.secondRemark);
        again->close();
        settle();
    }
}

// A cash voucher typed with a hostile payee, description and cheque number
// and one line per corpus text prints its journal, its Dr/Cr voucher and (a
// receipt) its receipt with every text as typed: no markup read, no
// placeholder filled from a typed text.
TEST_P(HostileEditors, ACashVoucherPrintsEveryTypedTextAsTyped)
{
    const QString payee = QStringLiteral("O'Brien & <b>Sons</b> {DETAILS}");
    const QString description = QStringLiteral("%1 %s <!-- {COMPANY_NAME} --> \\");
    const QString cheque = QStringLiteral("{SNO} 'x' \"y\"");
    const struct {
        const char* journal;
        const char* other;
        QStringList documents;
    } cases[] = {
        {"CR", "4000", {"journal", "voucher", "receipt"}},
        {"CP", "5000", {"journal", "voucher"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.journal);
        VoucherRecordController* editor = openNewCash(c.journal);
        paste(editor, "vouPayorPayee", payee);
        paste(editor, "vouDescription", description);
        paste(editor, "vouChequeNo", cheque);
        chooseChecking(editor, "1200");
        typeInto(editor, "vouAmount", QString::number(hostileTexts().size()));
        for (int row = 0; row < hostileTexts().size(); ++row) {
            addAmountLine(editor, c.other, "1");
            pasteIntoCell(editor, row, QStringLiteral("vouDescription"), hostileTexts()[row].text);
        }
        const Value key = saveAndClose(editor);
        ASSERT_FALSE(key.isNone());
        VoucherRecordController* again = reopen(key, c.journal);
        ASSERT_TRUE(again);

        for (const QString& kind : c.documents) {
            SCOPED_TRACE(kind.toStdString());
            PrintViewController* document = nullptr;
            const QString printed = quor::test::printedText(
                folder_.filePath(QStringLiteral("%1-%2.pdf").arg(QLatin1String(c.journal), kind)), [&] {
                    QWindow* handle = again->window()->windowHandle();
                    if (kind == "voucher")
                        QTest::keyPress(handle, Qt::Key_Shift, Qt::ShiftModifier);
                    click(again, kind == "receipt" ? "btnShowReceipt" : "btnPrint");
                    if (kind == "voucher")
                        QTest::keyRelease(handle, Qt::Key_Shift);
                    document = shownDocument();
                    ASSERT_TRUE(document);
                    document->print();
                });
            ASSERT_TRUE(document);
            EXPECT_EQ(document->fillingError(), QString());
            QStringList expected{payee, description};
            if (kind != "voucher")
                expected.append(cheque);
            for (const HostileText& text : hostileTexts())
                expected.append(text.text);
            for (const QString& text : expected)
                EXPECT_TRUE(quor::test::printedTextShows(printed, text)) << text.toStdString() << " not in:\n"
                                                                         << printed.toStdString();
            document->close();
            settle();
        }
        again->close();
        settle();
    }
}

// In each editor a paste one character longer than the field's or the
// cell's column is refused whole: the field keeps what it held, beeps and
// says its limit; a text of exactly the length (characters outside the Basic
// Multilingual Plane counting once) is taken. Saved, the voucher holds what
// the fields held, nothing of the refused text.
TEST_P(HostileEditors, AnOverLongPasteIsRefusedWholeAndNeverWritten)
{
    const struct {
        const char* journal;
        QList<std::pair<const char*, int>> fields;
    } editors[] = {
        {"GE", {{"vouDescription", 255}}},
        {"CR", {{"vouDescription", 255}, {"vouPayorPayee", 255}, {"vouChequeNo", 50}}},
        {"CP", {{"vouDescription", 255}, {"vouPayorPayee", 255}, {"vouChequeNo", 50}}},
    };
    for (const auto& e : editors) {
        SCOPED_TRACE(e.journal);
        const bool general = QString::fromLatin1(e.journal) == "GE";
        VoucherRecordController* editor = general ? openNew() : openNewCash(e.journal);
        if (general) {
            typeInto(editor, "vouTransDay", "15");
            addLine(editor, "5000", "Expenses", "10", "0");
            addLine(editor, "4000", "Sales", "0", "10");
        } else {
            chooseChecking(editor, "1200");
            typeInto(editor, "vouAmount", "10");
            addAmountLine(editor, "4000", "10");
        }
        QHash<QString, QString> kept;
        for (const auto& [field, length] : e.fields) {
            SCOPED_TRACE(field);
            paste(editor, field, QStringLiteral("kept"));
            platform::BeepRecorder beeps;
            paste(editor, field, textOfLength(length + 1));
            EXPECT_EQ(shown(editor, field), "kept");
            EXPECT_EQ(beeps.count(), 1);
            EXPECT_EQ(message(editor),
                      QStringLiteral("This text can have at most %1 characters.").arg(length));
            paste(editor, field, textOfLength(length, 1));
            EXPECT_EQ(shown(editor, field), textOfLength(length, 1));
            kept.insert(QString::fromLatin1(field), textOfLength(length, 1));
        }
        pasteIntoCell(editor, 0, QStringLiteral("vouDescription"), QStringLiteral("kept"));
        {
            QLineEdit* cell = openCellEditor(editor, 0, QStringLiteral("vouDescription"));
            ASSERT_TRUE(cell);
            cell->selectAll();
            platform::BeepRecorder beeps;
            cell->insert(textOfLength(256));
            EXPECT_EQ(cell->text(), "kept") << "one character over is refused whole";
            EXPECT_EQ(beeps.count(), 1);
            EXPECT_EQ(QToolTip::text(), "This text can have at most 255 characters.");
            QTest::keyClick(cell, Qt::Key_Return);
            settle();
        }
        EXPECT_EQ(remark(editor, 0), "kept");

        const Value key = saveAndClose(editor);
        ASSERT_FALSE(key.isNone());
        const std::optional<Record> stored = storedVoucher(key);
        ASSERT_TRUE(stored);
        for (auto it = kept.cbegin(); it != kept.cend(); ++it) {
            const QString column = it.key() == "vouChequeNo"
                                       ? CashPosting::chequeNoKey(QString::fromLatin1(e.journal))
                                       : it.key();
            EXPECT_EQ(stored->objectForKey(column).text(), it.value()) << column.toStdString();
        }
        EXPECT_EQ(storedRemarks(key, general ? "5000" : "4000"), QStringList{QStringLiteral("kept")});
    }
}

// A remark that reaches the lines without the cell editor's limit (set
// through the table's model) is refused by Save with the field's name and
// limit on its sheet: the window stays with its input, and nothing is
// written.
TEST_P(HostileEditors, SaveRefusesAnOverLongRemarkAndWritesNothing)
{
    for (const char* journal : {"GE", "CR"}) {
        SCOPED_TRACE(journal);
        const bool general = QString::fromLatin1(journal) == "GE";
        VoucherRecordController* editor = general ? openNew() : openNewCash(journal);
        if (general) {
            typeInto(editor, "vouTransDay", "15");
            addLine(editor, "5000", "Expenses", "10", "0");
            addLine(editor, "4000", "Sales", "0", "10");
        } else {
            chooseChecking(editor, "1200");
            typeInto(editor, "vouAmount", "10");
            addAmountLine(editor, "4000", "10");
        }
        editCell(editor, 0, QStringLiteral("vouDescription"), textOfLength(256));
        ASSERT_EQ(remark(editor, 0), textOfLength(256));
        ASSERT_TRUE(enabled(editor, "btnSave")) << message(editor).toStdString();
        click(editor, "btnSave");
        ASSERT_TRUE(isOpen(editor));
        ASSERT_TRUE(sheetOf(editor->window()));
        EXPECT_EQ(sheetOf(editor->window())->text(), "The voucher was not saved.");
        EXPECT_EQ(sheetOf(editor->window())->informativeText(),
                  "Line remarks must not be longer than 255 characters.");
        answerSheet(editor->window(), "OK");
        EXPECT_EQ(remark(editor, 0), textOfLength(256));
        EXPECT_EQ(count("act_vouchers"), 0);
        EXPECT_EQ(count("act_v_details"), 0);
    }
}

INSTANTIATE_TEST_SUITE_P(BackEnds, HostileEditors, ::testing::ValuesIn(TestBook::databaseTypes()),
                         TestBook::databaseTypeName);

} // namespace
