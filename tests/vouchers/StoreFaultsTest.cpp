// The voucher store when the back end fails it in the middle: a connection
// lost at the COMMIT (the back end may have committed or not), a key that
// another process stored first, and the table columns a save needs, read
// before the month is locked and named with the driver's words when the
// connection is gone.

#include "PaymentBook.h"

#include "platform/ui/Alert.h"
#include "platform/ui/TestResponder.h"
#include "support/InterceptedDriver.h"
#include "support/ServerSessions.h"
#include "vouchers/PaymentAllocation.h"
#include "vouchers/ServiceRecordController.h"

#include <QThread>

using quor::test::InterceptedDriver;
using quor::test::ServerSessions;
using quor::test::TestBook;

namespace {

using Event = InterceptedDriver::Event;

// SQLite has no connection to lose: its COMMIT fails with an I/O error.
const QString sqliteCommitFailure = QStringLiteral("SQLite error: disk I/O error\nSQL statement: COMMIT\n\n");

// The payment book with the invoice J2403/0001 of 100 plus tax 7.
class StoreFaults : public PaymentBook {
protected:
    void SetUp() override
    {
        PaymentBook::SetUp();
        if (!book_)
            return;
        billed_ = invoice("AR", "100", "7");
    }

    bool isSQLite() const { return book_->databaseType() == "SQLite"; }

    // The next COMMIT fails as when the connection is lost at that moment:
    // after the back end committed, or before. On a server an administrator
    // really ends the session; the failure is the driver's own.
    std::unique_ptr<InterceptedDriver> loseConnectionAtCommit(bool committed)
    {
        auto armed = std::make_shared<std::atomic<bool>>(true);
        return std::make_unique<InterceptedDriver>(
            book_->databaseType(),
            [this, armed, committed](RVDatabase& connection, const Event& event) -> std::optional<QString> {
                if (event.kind != Event::Statement || event.text != "COMMIT" || !armed->exchange(false))
                    return std::nullopt;
                if (isSQLite()) {
                    if (committed)
                        connection.executeQuery("COMMIT");
                    return sqliteCommitFailure;
                }
                const qint64 session = ServerSessions::sessionOf(connection);
                if (!committed) {
                    ServerSessions::end(*book_, session);
                    return std::nullopt;
                }
                QString failure;
                connection.executeQuery("COMMIT", &failure);
                EXPECT_EQ(failure, "");
                ServerSessions::end(*book_, session);
                connection.executeQuery("SELECT 1", &failure);
                return failure.replace("SQL statement: SELECT 1", "SQL statement: COMMIT");
            });
    }

    // The failure of a COMMIT whose connection was lost, as the store reports it.
    void expectLostAtCommit(const QString& error)
    {
        if (isSQLite()) {
            EXPECT_EQ(error, sqliteCommitFailure);
            return;
        }
        EXPECT_TRUE(
            error.startsWith("The connection to the book was lost.\n" + book_->databaseType() + " error: "))
            << error.toStdString();
        EXPECT_TRUE(error.contains("SQL statement: COMMIT")) << error.toStdString();
    }

    const Array salesLines{line("1000", "25", "0"), line("4000", "0", "25")};

    // A general voucher of March 2024 stored by the store; nothing heard of it.
    Record storedGeneralVoucher()
    {
        const Record voucher = newVoucher(2024, 3);
        QString error;
        EXPECT_TRUE(VoucherStore().saveVoucher(voucher, salesLines, &error)) << error.toStdString();
        forgetHeard();
        return *storedVoucher(voucher.objectForKey("vouKey"));
    }

    // A receipt of `money` from the debtor, the invoice ticked.
    Record receipt(const char* money, Array& lines)
    {
        QString error;
        Record line = PaymentDetailsController::getOutstandingVoucherDetailsOfAcct(
                          "1100", "USD", std::nullopt, billed_.objectForKey("vouKey").text(), 2,
                          *book_->newModeller(), &error)
                          ->recordAt(0);
        PaymentAllocation::tick(line, Decimal());
        lines = Array{line};
        Record voucher = PaymentRecordController::createObjectWithDict(seed("1100", billed_));
        voucher.setObject(d(money), "vouPaidAmtIn");
        voucher.setObject("1200", "vouCheckAcctIn");
        return voucher;
    }

    Record billed_;
};

// --- A connection lost at the COMMIT ---------------------------------------------------------

// Each write loses its connection at the COMMIT. Where the back end
// committed, the store finds the write in the book on a new connection and
// reports it done, with its notifications; where it did not, the failure is
// reported with the driver's words and nothing is heard.
TEST_P(StoreFaults, AWriteWhoseCommitLostItsConnectionIsDoneExactlyWhenTheBookHoldsIt)
{
    struct Write {
        const char* name;
        QStringList heard;
        // The voucher written and its lines, made before the connection is lost.
        std::function<std::pair<Record, Array>()> prepare;
        std::function<bool(const Record& voucher, const Array& lines, QString* error)> run;
        // Whether the book holds the write, read on the book's own connection.
        std::function<bool(const Value& key)> inBook;
    };
    const QStringList saved{"VoucherSaved", "VoucherDetailSaved", "PeriodSaved"};
    const auto saveVoucher = [](const Record& voucher, const Array& lines, QString* error) {
        return VoucherStore().saveVoucher(voucher, lines, error);
    };
    const std::vector<Write> writes{
        {"a new voucher", saved, [this] { return std::pair(newVoucher(2024, 3), salesLines); }, saveVoucher,
         [this](const Value& key) { return storedVoucher(key).has_value(); }},
        {"a stored voucher", saved,
         [this] {
             Record voucher = storedGeneralVoucher().clone();
             voucher.setObject("edited", "vouDescription");
             voucher.setObject("Modified", "vouStatus");
             return std::pair(voucher, salesLines);
         },
         saveVoucher,
         [this](const Value& key) {
             return storedVoucher(key)->objectForKey("vouDescription").text() == "edited";
         }},
        {"a delete",
         {"VoucherDeleted", "VoucherDetailSaved", "PeriodSaved"},
         [this] { return std::pair(storedGeneralVoucher(), Array()); },
         [](const Record& voucher, const Array&, QString* error) {
             return VoucherStore().deleteVoucher(voucher, error);
         },
         [this](const Value& key) { return !storedVoucher(key).has_value(); }},
        {"a receipt", saved,
         [this] {
             Array lines;
             const Record voucher = receipt("107", lines);
             return std::pair(voucher, lines);
         },
         [](const Record& voucher, const Array& lines, QString* error) {
             return VoucherStore(std::make_shared<PaymentJournal>()).saveVoucher(voucher, lines, error);
         },
         [this](const Value& key) { return storedVoucher(key).has_value() && count("act_payments") == 1; }},
    };
    for (const Write& write : writes) {
        for (const bool committed : {true, false}) {
            SCOPED_TRACE(std::string(write.name) + (committed ? ", committed" : ", not committed"));
            book_->execute("DELETE FROM act_payments");
            book_->execute("DELETE FROM act_vouchers WHERE `vouJournalType` <> 'AR'");
            const auto [voucher, lines] = write.prepare();
            const Value key = voucher.objectForKey("vouKey");
            QString error;
            bool done = false;
            {
                const std::unique_ptr<InterceptedDriver> lost = loseConnectionAtCommit(committed);
                forgetHeard();
                done = write.run(voucher, lines, &error);
            }
            EXPECT_EQ(write.inBook(key), committed);
            EXPECT_EQ(done, committed) << error.toStdString();
            if (committed) {
                EXPECT_EQ(error, "");
                EXPECT_EQ(heardNames(), write.heard);
            } else {
                expectLostAtCommit(error);
                EXPECT_EQ(heardNames(), QStringList());
            }
        }
    }
}

// In the editor: a voucher that reached the book closes its window as any
// save does; one that did not keeps it open with the reason.
TEST_P(StoreFaults, TheEditorClosesExactlyWhenTheSaveReachedTheBook)
{
    for (const bool committed : {true, false}) {
        SCOPED_TRACE(committed ? "committed" : "not committed");
        VoucherRecordController* editor = VoucherWindow::openNew();
        addLine(editor, "1000", "Cash", "40", "0");
        addLine(editor, "4000", "Sales", "0", "40");
        const Value key = editor->rootObject().objectForKey("vouKey");
        ASSERT_TRUE(enabled(editor, "btnSave")) << message(editor).toStdString();
        platform::TestResponder<platform::Alert> alerts(QList<int>{});
        forgetHeard();
        {
            const std::unique_ptr<InterceptedDriver> lost = loseConnectionAtCommit(committed);
            click(editor, "btnSave");
        }
        EXPECT_EQ(isOpen(editor), !committed);
        EXPECT_EQ(storedVoucher(key).has_value(), committed);
        EXPECT_EQ(heardNames().size(), committed ? 3 : 0);
        EXPECT_EQ(alerts.shown().size(), committed ? 0 : 1);
        if (!committed && !alerts.shown().isEmpty()) {
            EXPECT_EQ(alerts.shown().first().messageText, "The voucher was not saved.");
            expectLostAtCommit(alerts.shown().first().informativeText);
        }
    }
}

// --- A key another process stored first --------------------------------------------------------

// Another process drew the same key and stored its voucher first: the save
// draws a new key and succeeds; the other voucher stays as it was, and the
// notifications carry the key written. A receipt's new credit note is
// treated the same.
TEST_P(StoreFaults, ARecordWhoseKeyAnotherProcessStoredIsSavedUnderANewKey)
{
    struct Case {
        const char* record;
        std::function<bool(const std::function<void(const Value& key)>& takeKey, QString* error)> save;
        qint64 vouchers; // in the book afterwards, the invoice and the other process's included
    } const cases[] = {
        {"a general voucher",
         [this](const auto& takeKey, QString* error) {
             const Record voucher = newVoucher(2024, 3);
             takeKey(voucher.objectForKey("vouKey"));
             return VoucherStore().saveVoucher(voucher, salesLines, error);
         },
         3},
        {"a receipt",
         [this](const auto& takeKey, QString* error) {
             Array lines;
             const Record voucher = receipt("107", lines);
             takeKey(voucher.objectForKey("vouKey"));
             return VoucherStore(std::make_shared<PaymentJournal>()).saveVoucher(voucher, lines, error);
         },
         3},
        {"a receipt's credit note",
         [this](const auto& takeKey, QString* error) {
             Array lines;
             const Record voucher = receipt("150", lines);
             Record note = ServiceRecordController::createObjectWithDict(
                 Record{{"vouJournalType", "AP"}, {"vouYear", 2024}, {"vouMonth", 3}});
             PaymentAllocation::fillNoteLine(note, voucher, d("43"));
             lines.append(note);
             takeKey(note.objectForKey("vouKey"));
             return VoucherStore(std::make_shared<PaymentJournal>()).saveVoucher(voucher, lines, error);
         },
         4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.record);
        book_->execute("DELETE FROM act_payments");
        book_->execute("DELETE FROM act_vouchers WHERE `vouJournalType` <> 'AR'");
        forgetHeard();
        Value taken;
        QString error;
        const bool saved = c.save(
            [&](const Value& key) {
                taken = key;
                book_->addVoucher("GE", QDate(2024, 3, 1),
                                  Record{{"vouKey", key}, {"vouDescription", "the other process's"}});
            },
            &error);

        ASSERT_TRUE(saved) << error.toStdString();
        EXPECT_EQ(storedVoucher(taken)->objectForKey("vouDescription").text(), "the other process's");
        EXPECT_EQ(count("act_vouchers"), c.vouchers);
        EXPECT_EQ(heardNames().count("VoucherSaved"), c.vouchers - 2);
        for (const Heard& notification : heard()) {
            if (notification.name != "VoucherSaved")
                continue;
            const Value key =
                notification.object.value<Record>().objectForKey("newObject").record().objectForKey("vouKey");
            EXPECT_NE(key, taken);
            EXPECT_TRUE(storedVoucher(key).has_value()) << key.text().toStdString();
        }
        EXPECT_EQ(
            book_
                ->lookup("SELECT * FROM act_payments p JOIN act_vouchers v ON v.`vouKey` = p.`vouInvoiceKey`")
                .count(),
            count("act_payments"));
    }
}

// --- The columns of the tables -------------------------------------------------------------------

// The columns a save writes are read before its transaction, once for the
// book: the first save of a fresh book reads them before it begins, the
// next reads none.
TEST_P(StoreFaults, ASaveReadsNoColumnsWhileItHoldsTheMonth)
{
    QList<Event> events;
    const InterceptedDriver driver(book_->databaseType(), [&](RVDatabase&, const Event& event) {
        if (QThread::currentThread() == qApp->thread())
            events.append(event);
        return std::optional<QString>();
    });
    const auto columnsReadInTransaction = [&] {
        QStringList tables;
        bool inTransaction = false;
        for (const Event& event : events) {
            if (event.kind == Event::Statement)
                inTransaction = event.text.startsWith("BEGIN") ||
                                event.text.startsWith("START TRANSACTION") ||
                                (inTransaction && event.text != "COMMIT" && event.text != "ROLLBACK");
            else if (inTransaction)
                tables.append(event.text);
        }
        return tables;
    };
    const auto columnsRead = [&] {
        QStringList tables;
        for (const Event& event : events)
            if (event.kind == Event::Columns)
                tables.append(event.text);
        return tables;
    };
    QString error;

    ASSERT_TRUE(VoucherStore().saveVoucher(newVoucher(2024, 3), salesLines, &error)) << error.toStdString();
    EXPECT_EQ(columnsReadInTransaction(), QStringList());
    EXPECT_TRUE(columnsRead().contains("act_v_details"));

    events.clear();
    ASSERT_TRUE(VoucherStore().saveVoucher(newVoucher(2024, 3), salesLines, &error)) << error.toStdString();
    EXPECT_EQ(columnsRead(), QStringList());
}

INSTANTIATE_TEST_SUITE_P(BackEnds, StoreFaults, ::testing::ValuesIn(TestBook::databaseTypes()),
                         TestBook::databaseTypeName);

// --- A connection lost --------------------------------------------------------------------------

class LostConnection : public VoucherBook {};

// The connection a save gets is gone: the failure says so, with the
// driver's own words after the store's, whether the columns of the
// vouchers were still to be read (the first save of a fresh book) or not.
TEST_P(LostConnection, ASaveOnALostConnectionSaysSoWithTheDriversWords)
{
    const Array lines{line("1000", "25", "0"), line("4000", "0", "25")};
    const QString lost = "The connection to the book was lost.\n" + book_->databaseType() + " error: ";
    const std::shared_ptr<RVDataModeller> ownConnection = book_->newModeller();
    OpenBook::setDataModellerProvider([&] {
        std::shared_ptr<RVDataModeller> modeller = book_->newModeller();
        ServerSessions::end(*book_, ServerSessions::sessionOf(modeller->connection()));
        return modeller;
    });
    QString error;

    EXPECT_FALSE(VoucherStore().saveVoucher(newVoucher(2024, 4), lines, &error));
    EXPECT_TRUE(error.startsWith("The columns of the table act_vouchers could not be read.\n" + lost))
        << error.toStdString();

    OpenBook::setDataModellerProvider([&] { return ownConnection; });
    ASSERT_TRUE(VoucherStore().saveVoucher(newVoucher(2024, 4), lines, &error)) << error.toStdString();
    ServerSessions::end(*book_, ServerSessions::sessionOf(ownConnection->connection()));
    EXPECT_FALSE(VoucherStore().saveVoucher(newVoucher(2024, 4), lines, &error));
    EXPECT_TRUE(error.startsWith(lost)) << error.toStdString();
}

INSTANTIATE_TEST_SUITE_P(ServerBackEnds, LostConnection, ::testing::Values("MySQL", "PostgreSQL"),
                         TestBook::databaseTypeName);

} // namespace
