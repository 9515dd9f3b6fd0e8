#pragma once

#include "datakit/RVDataModeller.h"
#include "datakit/RVDecimalNumberFormatter.h"
#include "datakit/RVMutableOrderedDictionary.h"
#include "platform/core/DateFormatter.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <functional>
#include <memory>
#include <optional>

// The services of the book in use that every part of the application reads,
// none of them a window: a new data modeller on the connection in the
// settings for every request, the company record, the year, cost-centre and
// currency lists, the base currency's formatter (whose fraction digits set
// the rounding of all decimal arithmetic), the date formatters and today's
// date.
//
// The shared data lives in one OpenBook, which the application delegate
// holds for the life of the application (a test makes its own, which is
// shared() while it lives); the modeller, the clock and the formatters are
// class operations that need none.
//
// Threads: dataModeller(), dataModellerReportingFailure(), isReachable()
// and unreachableText() may be called from any thread (they read only the
// settings and the credential store); everything else runs on the main
// thread.
class OpenBook {
public:
    // Today in the local calendar; tests fix it with setClock().
    using Clock = std::function<QDate()>;

    OpenBook();
    ~OpenBook();
    OpenBook(const OpenBook&) = delete;
    OpenBook& operator=(const OpenBook&) = delete;

    // The OpenBook made last that still lives; null before the first.
    static OpenBook* shared();

    static void setClock(Clock clock);
    static QDate today();

    // --- The connection --------------------------------------------------------
    // The connection in the settings: driver, URL, database name and user
    // (never the password).
    static QVariantMap currentConnection();
    // A new modeller on the connection in the settings, or null when none can
    // be made; a new modeller and connection on every call, owned by the
    // caller. The password of a server connection is the credential store's
    // item of the connection label, else the setting databasePassword; the
    // store is asked once per label for the life of the process, and not at
    // all for an SQLite book.
    static std::shared_ptr<RVDataModeller> dataModeller();
    // The same, with the reason in *error when no modeller can be made (the
    // server's or the file's own words).
    static std::shared_ptr<RVDataModeller> dataModellerReportingFailure(QString* error);
    // The same for a connection in the settings that is not the book in use
    // yet (at start-up, on a switch in the preferences): whether it reached
    // its book is not kept (isReachable), so that a refused switch tells
    // nothing to the windows open on the book in use.
    static std::shared_ptr<RVDataModeller> dataModellerForNewConnection(QString* error);

    // --- Whether the book answers ---------------------------------------------
    // Every request for a modeller tries the book anew: a failure is never
    // remembered in place of a connection. What is kept is the outcome of the
    // last request, on any thread, for the windows to show: whether it
    // reached the book, and the words for a book it could not reach.
    //
    // Whether the last request for a modeller reached the book (true before
    // the first).
    static bool isReachable();
    // The words for the book that the last failed request could not reach,
    // with the server's or the file's own reason: "The book on <host> cannot
    // be reached: <reason>" (a file: "The book <path> cannot be reached:
    // <reason>"). The reason never holds the password.
    static QString unreachableText();
    // Posted on the main thread, once the requests that follow one another
    // go from reaching the book to not reaching it, or back; no object. A
    // window that could not read the book reads it again when it answers,
    // and one that shows figures marks them as not current while it does
    // not.
    static const QString bookReachabilityChangedNotification;

    // Tests point dataModeller() at a book of their own (a test server on its
    // own port, which the settings cannot name); nullptr restores the
    // settings' connection. Installed before any other thread asks.
    using DataModellerProvider = std::function<std::shared_ptr<RVDataModeller>()>;
    static void setDataModellerProvider(DataModellerProvider provider);

    // --- Shared data -------------------------------------------------------------
    // The company record (the act_company row "MAIN"); none without a book or row.
    std::optional<Record> rootObject() const { return rootObject_; }
    // Also sets rootObjectBackup to a fresh shallow copy.
    void setRootObject(const std::optional<Record>& record);
    // The copy for change detection.
    std::optional<Record> rootObjectBackup() const { return rootObjectBackup_; }
    void setRootObjectBackup(const std::optional<Record>& record) { rootObjectBackup_ = record; }
    // The currency codes of the book, ascending.
    QStringList currencyArray() const { return currencyArray_; }
    void setCurrencyArray(const QStringList& codes) { currencyArray_ = codes; }
    // The formatter of the company's base currency; none until one is stored.
    std::optional<RVDecimalNumberFormatter> baseCurrencyFormatter() const { return baseCurrencyFormatter_; }
    void setBaseCurrencyFormatter(const std::optional<RVDecimalNumberFormatter>& formatter)
    {
        baseCurrencyFormatter_ = formatter;
    }

    // Loads the company record, the currency list and the base currency's
    // formatter from the book, and sets the decimal rounding to the base
    // currency's fraction digits (two without currencies; unchanged when the
    // base currency has no readable format).
    void setUpQuorCoreData();
    // Four-digit years for the year choosers: from the company's first
    // financial year (this year when it has none) to this year or the latest
    // year holding vouchers or balances; the first year alone when it lies
    // beyond that.
    QStringList yearArray() const;
    // The localized "ALL", then the codes of the level-1 cost centres.
    QStringList costCentreArray() const;
    // New formatters: the locale's medium date; medium date and medium time.
    static platform::DateFormatter localeDateFormatter();
    static platform::DateFormatter localeTimeFormatter();

private:
    std::optional<Record> rootObject_;
    std::optional<Record> rootObjectBackup_;
    QStringList currencyArray_;
    std::optional<RVDecimalNumberFormatter> baseCurrencyFormatter_;
};
