/*
 * Runs the application for an acceptance test on a book of the test's back end. On a server back
 * end, SetUp copies the bundled template to a file, moves its vouchers into the fixed current
 * month, and copies it into a new server database. It then stores that connection and its
 * password, so the application opens that book. TearDown closes the windows first, then drops the
 * test's own connection, ends the launcher and removes the credential before the profile goes.
 * book() opens its connection on first use.
 */
#include "RunningApplication.h"

#include "app/ZiradoBook.h"
#include "book/BookCopy.h"
#include "book/SavedConnections.h"
#include "platform/core/CredentialStore.h"
#include "platform/ui/WindowRegistry.h"
#include "support/BookConnections.h"
#include "support/TestServers.h"

#include <QFile>

using quor::test::TestBook;

void RunningApplication::SetUp()
{
    FreshProfile::SetUp();
    if (!onSQLite())
        placeTemplateOnServer();
}

void RunningApplication::TearDown()
{
    // Settling after closing lets the deferred deletions release the windows' connections to the
    // book before the test's connection and the launcher are dropped.
    platform::WindowRegistry::closeAll();
    settle(50);
    modeller_.reset();
    // launcher_ is null when the test never called start().
    if (launcher_)
        launcher_->applicationWillTerminate();
    launcher_.reset();
    // Only placeTemplateOnServer sets credential_, so on SQLite nothing is removed.
    if (!credential_.isEmpty())
        platform::CredentialStore::remove(credential_);
    FreshProfile::TearDown();
}

bool RunningApplication::start()
{
    launcher_ = std::make_unique<Launcher>();
    return startUp(*launcher_);
}

void RunningApplication::placeTemplateOnServer()
{
    QString problem;
    bool missing = false;
    server_ = newServerBook(&problem, &missing);
    if (!server_) {
        // A stopped server skips the test unless servers are required; any other problem fails it;
        // both macros return from this function.
        if (missing && !quor::test::TestServers::required())
            GTEST_SKIP() << problem.toStdString();
        FAIL() << problem.toStdString();
    }
    const QString copy = folder_.filePath(QStringLiteral("Template.sqlite"));
    ASSERT_TRUE(QFile::copy(QStringLiteral(":/Zirado.sqlite"), copy));
    // A copy of a Qt resource is read-only, so it is made writable before its dates are updated.
    QFile::setPermissions(copy, QFile::ReadOwner | QFile::WriteOwner);
    // Its vouchers moved into this month, as a new default book's are.
    QString moved;
    ASSERT_TRUE(ZiradoBook::updateTransactionDatesAtPath(copy, fixedToday(), &moved)) << moved.toStdString();
    const std::shared_ptr<RVDataModeller> source = RVDataModeller::dataModellerForDriver(
        QStringLiteral("SQLite"), folder_.path(), QStringLiteral("Template.sqlite"), QString(), QString());
    ASSERT_TRUE(source);
    QStringList log;
    BookCopy::Observer observer;
    observer.progress = [](const QString&) {};
    // The copy's log is kept only to explain a failed copy in the assertion message.
    observer.log = [&log](const QString& text) { log << text; };
    observer.cancelled = [] { return false; };
    const QVariantMap target = quor::test::connectionTo(*server_);
    ASSERT_EQ(BookCopy(source, target).run(observer).outcome, BookCopy::Outcome::Done)
        << log.join(QLatin1Char('\n')).toStdString();
    storeConnection(server_->databaseType(), target.value(SettingKeys::databaseURL).toString(),
                    server_->databaseName(), server_->user());
    // This label is the key the password is stored under and removed by in TearDown.
    credential_ = SavedConnections::makeConnectionLabel(target);
    ASSERT_TRUE(platform::CredentialStore::store(credential_, server_->password()));
}

std::unique_ptr<TestBook> RunningApplication::newServerBook(QString* problem, bool* missing)
{
    *missing = TestBook::serverMissing(QLatin1String(GetParam()));
    return TestBook::create(QLatin1String(GetParam()), problem);
}

RVDataModeller& RunningApplication::book()
{
    if (!modeller_)
        modeller_ = OpenBook::dataModeller();
    return *modeller_;
}

QString RunningApplication::quoted(const Value& value)
{
    return RVDataModeller::quotedStringForObject(value, book().databaseType());
}

QStringList storedLinesOf(RVDataModeller& book, const Value& key)
{
    QStringList lines;
    const Array rows =
        book.lookup(QStringLiteral("SELECT * FROM act_v_details WHERE `vouKey` = %1 ORDER BY `vouSequenceNo`")
                        .arg(RVDataModeller::quotedStringForObject(key, book.databaseType())))
            .value_or(Array());
    for (const Value& row : rows) {
        const Record line = row.record();
        lines.append(QStringList{line.objectForKey(QStringLiteral("vouAcctCode")).text(),
                                 line.objectForKey(QStringLiteral("vouDebit")).toDecimal().toString(),
                                 line.objectForKey(QStringLiteral("vouCredit")).toDecimal().toString()}
                         .join(QLatin1Char(' ')));
    }
    return lines;
}
