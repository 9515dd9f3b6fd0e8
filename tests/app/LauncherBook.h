#pragma once

#include "FreshProfile.h"

#include "datakit/RVDecimalNumberFormatter.h"

#include <memory>

// A fresh profile whose settings point at a fresh SQLite book.
class LauncherBook : public FreshProfile {
protected:
    void SetUp() override
    {
        FreshProfile::SetUp();
        QString problem;
        book_ = quor::test::TestBook::create(QStringLiteral("SQLite"), &problem);
        ASSERT_TRUE(book_) << problem.toStdString();
        storeConnectionTo(*book_);
    }

    // The archive of a money format with the given fraction digits.
    static QByteArray formatWithDigits(int fractionDigits)
    {
        RVDecimalNumberFormatter formatter;
        formatter.setMaximumFractionDigits(fractionDigits);
        return formatter.archivedData();
    }

    // A currency with a stored format; without one when the archive is empty.
    void addCurrency(const QString& code, const QByteArray& archive)
    {
        Record currency{{QStringLiteral("currencyCode"), code}};
        if (!archive.isEmpty())
            currency.setObject(archive, QStringLiteral("currencyFormatter"));
        book_->insert(QStringLiteral("act_currency"), currency);
    }

    std::unique_ptr<quor::test::TestBook> book_;
};
