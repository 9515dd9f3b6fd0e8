#pragma once

#include "book/AccountKeys.h"
#include "book/AccountNotifications.h"
#include "support/DelegateBook.h"

#include <QDate>
#include <QVariantMap>

#include <gtest/gtest.h>

#include <memory>

// A book reached through the application delegate (DelegateBook) with the
// account roles, the company "MAIN" and this
// chart (group, side; H header, D detail):
//
//   1000 Assets            Assets, Debit        H
//     1100 Current Assets                       H
//       1110 Cash                               D  role CheckingAcct
//       1120 Bank                               D
//     1200 Equipment                            D
//   2000 Liabilities       Liabilities, Credit  H
//     2100 Tax Payable                          D  role TaxPayableAcct
//   5000 Expenses          Profit and Loss, Debit H
//     5100 Office                               H
//       5110 Supplies                           D
//       5120 Postage                            D
//
// Every "AccountSaved" and "AccountDeletedCloseAccountWindow" is recorded.
class AccountBook : public DelegateBook {
protected:
    struct Heard {
        QString name;
        QVariant object;
        std::optional<Record> payload(const QString& key) const
        {
            const QVariant value = object.toMap().value(key);
            if (value.metaType() != QMetaType::fromType<Record>())
                return std::nullopt;
            return value.value<Record>();
        }
        // "<old code>:<old value> -> <new code>:<new value>" of a column.
        QString change(const QString& column) const
        {
            const auto side = [&](const QString& key) {
                const std::optional<Record> row = payload(key);
                return row ? row->objectForKey(AccountKeys::acctCode).text() + QLatin1Char(':') +
                                 row->objectForKey(column).text()
                           : QStringLiteral("-");
            };
            return side(AccountNotifications::oldObject) + QStringLiteral(" -> ") +
                   side(AccountNotifications::newObject);
        }
    };

    void SetUp() override
    {
        DelegateBook::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        book_->addAccountRoles();
        launcher_->book().setRootObject(book_->addCompany());
        const QString root = AccountKeys::chartRoot;
        const QString assets = QStringLiteral("Assets");
        const QString debit = AccountKeys::debit;
        const QString header = AccountKeys::header;
        account("1000", "Assets", root, assets, debit, header);
        account("1100", "Current Assets", "1000", assets, debit, header);
        account("1110", "Cash", "1100", assets, debit, AccountKeys::detail, "CheckingAcct");
        account("1120", "Bank", "1100", assets, debit);
        account("1200", "Equipment", "1000", assets, debit);
        account("2000", "Liabilities", root, "Liabilities", "Credit", header);
        account("2100", "Tax Payable", "2000", "Liabilities", "Credit", AccountKeys::detail, "TaxPayableAcct");
        account("5000", "Expenses", root, "Profit and Loss", debit, header);
        account("5100", "Office", "5000", "Profit and Loss", debit, header);
        account("5110", "Supplies", "5100", "Profit and Loss", debit);
        account("5120", "Postage", "5100", "Profit and Loss", debit);
        for (const QString& name :
             {AccountNotifications::accountSaved, AccountNotifications::accountDeletedCloseAccountWindow})
            center().addObserver(this, name, [this](const platform::Notification& notification) {
                heard_.append({notification.name, notification.object});
            });
    }

    void TearDown() override
    {
        center().removeObserver(this);
        DelegateBook::TearDown();
    }

    Record account(const QString& code, const QString& title, const QString& parent, const QString& group,
                   const QString& side, const QString& headerDetail = AccountKeys::detail,
                   const QString& role = QString())
    {
        return book_->addAccount(code, title, parent, group, side, headerDetail,
                                 Record{{AccountKeys::acctRole, role}});
    }

    // One line of a voucher: account code, debit, credit as decimal text, and
    // the line's cost centre (empty for none).
    struct Line {
        const char* code;
        const char* debit;
        const char* credit;
        const char* costCentre = "";
    };

    // A "GE" voucher of the date with the description and the lines; returns
    // its header.
    Record voucher(const QDate& date, const char* description, const QList<Line>& lines)
    {
        const Record header = book_->addVoucher("GE", date, Record{{"vouDescription", description}});
        for (const Line& line : lines)
            book_->addLine(header, line.code, line.debit, line.credit, Record{{"vouCostCentre1", line.costCentre}});
        return header;
    }

    // The stored account with the code; an empty record when there is none.
    Record stored(const QString& code)
    {
        const Array rows = book_->lookup(QStringLiteral("SELECT * FROM act_accounts WHERE `acctCode` = %1")
                                             .arg(RVDataModeller::quotedStringForObject(code, book_->databaseType())));
        return rows.isEmpty() ? Record() : rows.recordAt(0);
    }

    // One column of every row of a query, in the query's order.
    QStringList column(const QString& sql, const QString& key)
    {
        QStringList values;
        for (const Value& row : book_->lookup(sql))
            values.append(row.record().objectForKey(key).text());
        return values;
    }

    qint64 count(const QString& sql)
    {
        const Array rows = book_->lookup(sql);
        return rows.isEmpty() ? -1 : rows.recordAt(0).valueAtIndex(0).toInteger();
    }

    // The stored account with its columns changed.
    Record edited(const QString& code, const Record& changes)
    {
        Record account = stored(code).clone();
        for (const QString& key : changes.allKeys())
            account.setObject(changes.objectForKey(key), key);
        return account;
    }

    // Every notification heard as "<change of one column> | <change of another>".
    QStringList heardChanges(const QString& first, const QString& second) const
    {
        QStringList changes;
        for (const Heard& notification : heard_)
            changes.append(notification.change(first) + QStringLiteral(" | ") + notification.change(second));
        return changes;
    }

    // A trigger that fails every `event` ("INSERT", "UPDATE") on `table`
    // with `message`, as a back end refuses a statement.
    void refuse(const QString& event, const QString& table, const QString& message)
    {
        const QString name = QStringLiteral("refuse_%1_%2").arg(event.toLower(), table);
        if (book_->databaseType() == QLatin1String("PostgreSQL")) {
            book_->execute(QStringLiteral("CREATE FUNCTION %1() RETURNS trigger AS $$ BEGIN RAISE EXCEPTION '%2'; "
                                          "END $$ LANGUAGE plpgsql")
                               .arg(name, message));
            book_->execute(QStringLiteral("CREATE TRIGGER %1 BEFORE %2 ON %3 FOR EACH ROW EXECUTE FUNCTION %1()")
                               .arg(name, event, table));
        } else if (book_->databaseType() == QLatin1String("MySQL")) {
            book_->execute(QStringLiteral("CREATE TRIGGER %1 BEFORE %2 ON %3 FOR EACH ROW "
                                          "SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = '%4'")
                               .arg(name, event, table, message));
        } else {
            book_->execute(QStringLiteral("CREATE TRIGGER %1 BEFORE %2 ON %3 BEGIN SELECT RAISE(ABORT, '%4'); END")
                               .arg(name, event, table, message));
        }
    }

    QStringList heardNames() const
    {
        QStringList names;
        for (const Heard& notification : heard_)
            names.append(notification.name);
        return names;
    }

    QList<Heard> heard_;
};
