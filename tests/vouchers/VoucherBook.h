/*
 * A test fixture over DelegateBook that prepares a book for voucher tests and records voucher
 * notifications. SetUp runs the base setup, then writes the user setting, fixes the clock,
 * installs the company record and adds three accounts. It then subscribes to four voucher
 * notifications, appending each one to a list guarded by a mutex that forgetHeard, heard and
 * heardNames read. The other helpers build records shaped as the editor holds them and read stored
 * rows back through SQL. addRefusingTrigger installs a trigger, written for the current back end,
 * that makes chosen statements fail.
 */
#pragma once

#include "app/Launcher.h"
#include "book/SettingKeys.h"
#include "book/VoucherNotifications.h"
#include "datakit/Decimal.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/UserDefaults.h"
#include "support/DelegateBook.h"
#include "vouchers/VoucherRecordController.h"
#include "vouchers/VoucherStore.h"

#include <QDate>
#include <QMutex>
#include <QMutexLocker>

#include <gtest/gtest.h>

#include <memory>

// A fresh book on the back end of the test's parameter, reached by the voucher
// store through the application delegate: settings in a temporary file with
// the database user "alice", today fixed at 15 March 2024, the company "MAIN"
// (base currency USD) as the delegate's company record, the accounts 1000
// Cash, 4000 Sales and 5000 Expenses, and every voucher notification recorded.
class VoucherBook : public DelegateBook {
protected:
    // One recorded notification: its name and the object it carried.
    struct Heard {
        QString name;
        QVariant object;
    };

    // A static member function, so it can be passed to OpenBook::setClock as a plain function
    // pointer.
    static QDate fixedToday() { return QDate(2024, 3, 15); }

    void SetUp() override
    {
        DelegateBook::SetUp();
        // Leaves the fixture unset when the base setup skipped or failed, so nothing below runs
        // against a book that was never opened.
        if (IsSkipped() || HasFatalFailure())
            return;
        settings().setObject(QStringLiteral("alice"), SettingKeys::databaseUserName);
        OpenBook::setClock(&VoucherBook::fixedToday);
        // The record returned by addCompany becomes the root object of the launcher's book.
        launcher_->book().setRootObject(book_->addCompany());
        book_->addAccount(QStringLiteral("1000"), QStringLiteral("Cash"), QStringLiteral("Chart of Accounts"),
                          QStringLiteral("Assets"), QStringLiteral("Debit"));
        book_->addAccount(QStringLiteral("4000"), QStringLiteral("Sales"),
                          QStringLiteral("Chart of Accounts"), QStringLiteral("Profit and Loss"),
                          QStringLiteral("Credit"));
        book_->addAccount(QStringLiteral("5000"), QStringLiteral("Expenses"),
                          QStringLiteral("Chart of Accounts"), QStringLiteral("Profit and Loss"),
                          QStringLiteral("Debit"));
        // Each observer's lambda captures this and appends under heardMutex_, keeping
        // notifications in the order they arrived.
        for (const QString& name :
             {VoucherNotifications::voucherSaved, VoucherNotifications::voucherDetailSaved,
              VoucherNotifications::periodSaved, VoucherNotifications::voucherDeleted}) {
            center().addObserver(this, name, [this](const platform::Notification& notification) {
                const QMutexLocker locker(&heardMutex_);
                heard_.append({notification.name, notification.object});
            });
        }
    }

    void TearDown() override
    {
        // Drops every observation registered for this fixture before the base teardown, because
        // the lambdas hold this.
        center().removeObserver(this);
        DelegateBook::TearDown();
    }

    void forgetHeard()
    {
        const QMutexLocker locker(&heardMutex_);
        // Lets a test ignore the notifications posted while it sets up its data.
        heard_.clear();
    }
    QList<Heard> heard()
    {
        const QMutexLocker locker(&heardMutex_);
        // Returns a copy taken under the lock, so callers iterate without holding it.
        return heard_;
    }
    QStringList heardNames()
    {
        QStringList names;
        // Names in arrival order; the list is empty when nothing was heard since SetUp or the last
        // forgetHeard.
        for (const Heard& notification : heard())
            names.append(notification.name);
        return names;
    }

    // A detail line as an editor holds it; amounts are decimal texts.
    static Record line(const QString& accountCode, const char* debit, const char* credit)
    {
        // For example, line("1000", "250", "0") gives a debit of 250 and a credit of 0 as
        // decimals; the description is always an empty string.
        return Record{{QStringLiteral("vouAcctCode"), accountCode},
                      {QStringLiteral("vouDebit"), Decimal::fromString(QString::fromLatin1(debit))},
                      {QStringLiteral("vouCredit"), Decimal::fromString(QString::fromLatin1(credit))},
                      {QStringLiteral("vouDescription"), QString()}};
    }

    // A new general voucher of a month, as the editor makes it.
    static Record newVoucher(int year, int month)
    {
        // Only the journal type "GE", year and month are given; createObjectWithDict fills in the
        // rest.
        return VoucherRecordController::createObjectWithDict(
            Record{{QStringLiteral("vouJournalType"), QStringLiteral("GE")},
                   {QStringLiteral("vouYear"), year},
                   {QStringLiteral("vouMonth"), month}});
    }

    // The stored header of a voucher, none when its row is gone.
    std::optional<Record> storedVoucher(const Value& key)
    {
        const Array rows = book_->lookup(VoucherStore::voucherQueryForKey(key.text(), book_->databaseType()));
        // Only the first row is used, and an empty result means the voucher was deleted.
        return rows.isEmpty() ? std::nullopt : std::optional<Record>(rows.recordAt(0));
    }

    // The stored lines of a voucher as "sequence:code:debit:credit".
    QStringList storedLines(const Value& key)
    {
        QStringList lines;
        // The key is quoted for the back end's dialect, and ordering by sequence number keeps the
        // output stable, for example "0:1000:250:0".
        const Array rows = book_->lookup(
            QStringLiteral("SELECT * FROM act_v_details WHERE `vouKey` = %1 ORDER BY `vouSequenceNo`")
                .arg(RVDataModeller::quotedStringForObject(key, book_->databaseType())));
        for (const Value& row : rows) {
            const Record stored = row.record();
            // The first arg fills %1 with the integer sequence; the three-string arg then fills
            // %2, %3 and %4 in order.
            lines.append(QStringLiteral("%1:%2:%3:%4")
                             .arg(stored.objectForKey(QStringLiteral("vouSequenceNo")).toInteger())
                             .arg(stored.objectForKey(QStringLiteral("vouAcctCode")).text(),
                                  stored.objectForKey(QStringLiteral("vouDebit")).toDecimal().toString(),
                                  stored.objectForKey(QStringLiteral("vouCredit")).toDecimal().toString()));
        }
        return lines;
    }

    // The payload of "VoucherDetailSaved" and "PeriodSaved" as
    // "<vouYearMonth> <code>,<code>...".
    static QString periodText(const QVariant& object)
    {
        // The object must convert to a Record; with codes 1000 and 4000 the text ends in "
        // 1000,4000", and with no codes it ends in a single space.
        const Record period = object.value<Record>();
        QStringList codes;
        for (const Value& code : period.objectForKey(VoucherNotifications::accountCodes).array())
            codes.append(code.text());
        return period.objectForKey(VoucherNotifications::yearMonth).text() + QLatin1Char(' ') +
               codes.join(QLatin1Char(','));
    }

    qint64 count(const QString& table)
    {
        const Array rows = book_->lookup(QStringLiteral("SELECT COUNT(*) AS `n` FROM %1").arg(table));
        // Returns -1 when the query yields no row, which tells a failed lookup apart from an empty
        // table's 0.
        return rows.isEmpty() ? -1 : rows.recordAt(0).objectForKey(QStringLiteral("n")).toInteger();
    }

    // A trigger that refuses a statement on a table with `message`:
    // `event` such as "INSERT" or "DELETE", `condition` on NEW (empty: every row).
    void addRefusingTrigger(const QString& name, const QString& event, const QString& table,
                            const QString& condition, const QString& message)
    {
        const QString type = book_->databaseType();
        // The message is wrapped in single quotes as it stands, so it must contain no single
        // quote.
        const QString quotedMessage = QStringLiteral("'%1'").arg(message);
        // SQLite: RAISE(ABORT) in a BEFORE trigger cancels the statement; a WHEN clause is added
        // only when a condition is given.
        if (type == "SQLite") {
            book_->execute(QStringLiteral("CREATE TRIGGER %1 BEFORE %2 ON %3 %4 BEGIN SELECT RAISE(ABORT, %5); END")
                               .arg(name, event, table,
                                    condition.isEmpty() ? QString() : QStringLiteral("WHEN ") + condition,
                                    quotedMessage));
        } else if (type == "MySQL") {
            // MySQL: SQLSTATE '45000' signals a user-defined error, inside an IF when a condition
            // limits it to some rows.
            const QString signal = QStringLiteral("SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = %1;").arg(quotedMessage);
            book_->execute(QStringLiteral("CREATE TRIGGER %1 BEFORE %2 ON %3 FOR EACH ROW BEGIN %4 END")
                               .arg(name, event, table,
                                    condition.isEmpty()
                                        ? signal
                                        : QStringLiteral("IF %1 THEN %2 END IF;").arg(condition, signal)));
        } else {
            // Any other back end gets a plpgsql trigger function; RETURN NEW lets rows that fail
            // the condition through.
            const QString raise = QStringLiteral("RAISE EXCEPTION %1;").arg(quotedMessage);
            book_->execute(QStringLiteral("CREATE FUNCTION %1() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN %2 "
                                          "RETURN NEW; END $$")
                               .arg(name, condition.isEmpty()
                                              ? raise
                                              : QStringLiteral("IF %1 THEN %2 END IF;").arg(condition, raise)));
            // %1 occurs twice in this text, and both occurrences take the trigger name, which is
            // also the function's name.
            book_->execute(QStringLiteral("CREATE TRIGGER %1 BEFORE %2 ON %3 FOR EACH ROW EXECUTE FUNCTION %1()")
                               .arg(name, event, table));
        }
    }

private:
    QMutex heardMutex_;
    // Written by the observers and read by the accessors, always under heardMutex_.
    QList<Heard> heard_;
};
