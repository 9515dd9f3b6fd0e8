#pragma once

// A copy into MySQL whose connection is lost at the RENAME TABLE that puts
// the copied book in the target's place, as when the network breaks there.
// The copy logs in with a login of its own, made on the test server for this
// object's life and allowed everything in the target database (made already
// or not). Every failure the copy then sees is its driver's own.

#include "book/SettingKeys.h"
#include "datakit/RVDatabaseMySQL.h"
#include "support/InterceptedDriver.h"
#include "support/ServerSessions.h"
#include "support/TestBook.h"

#include <QElapsedTimer>
#include <QThread>
#include <QVariantMap>

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>

class LostRename {
public:
    enum class Fault {
        // The session ended by the server before it ran the rename, or once
        // it had.
        BeforeTheRename,
        AfterTheRename,
        // Once it had, and with the login taken away: no new connection.
        AfterTheRenameWithoutLogins,
        // The rename waits for a lock that a reader of the target's book
        // holds (until this object goes) when the network fails silently:
        // the server hears nothing and keeps the session, rename and all.
        WhileTheRenameWaitsForALock,
    };

    // `server`: a MySQL test book, on whose server the copy writes; a
    // reader of a lock reads that book.
    LostRename(const quor::test::TestBook& server, const QString& database, Fault fault)
        : server_(server), administrator_(server.serverModeller()),
          user_(quor::test::TestServers::uniqueDatabaseName()), fault_(fault),
          driver_(QStringLiteral("MySQL"),
                  [this](RVDatabase& connection, const quor::test::InterceptedDriver::Event& event) {
                      return atRename(connection, event);
                  })
    {
        administer("CREATE USER " + account() + " IDENTIFIED BY '" + password() + "'");
        administer("GRANT ALL PRIVILEGES ON `" + database + "`.* TO " + account());
    }

    ~LostRename()
    {
        if (heldOpen_ >= 0)
            close(heldOpen_);
        if (reader_)
            reader_->execute("COMMIT");
        reader_.reset();
        administrator_->execute("DROP USER IF EXISTS " + account());
    }
    LostRename(const LostRename&) = delete;
    LostRename& operator=(const LostRename&) = delete;

    // The target with the copy's own login.
    QVariantMap loggedIn(QVariantMap target) const
    {
        target.insert(SettingKeys::databaseUserName, user_);
        target.insert(SettingKeys::databasePassword, password());
        return target;
    }

    // Whether a copy came to the rename.
    bool happened() const { return happened_; }

private:
    using Event = quor::test::InterceptedDriver::Event;

    QString account() const { return "'" + user_ + "'@'%'"; }
    static QString password() { return QStringLiteral("copy-login-7"); }

    void administer(const QString& sql)
    {
        QString error;
        EXPECT_TRUE(administrator_->execute(sql, &error)) << sql.toStdString() << "\n" << error.toStdString();
    }

    // The first value of a one-row query on the server; empty when none.
    QString valueOf(const QString& sql)
    {
        const Array rows = administrator_->lookup(sql).value_or(Array());
        return rows.isEmpty() ? QString() : rows.recordAt(0).valueAtIndex(0).toString();
    }

    // The first RENAME TABLE meets its fault; a lost connection's failure is
    // then the driver's own, from running it, or from reading its outcome.
    std::optional<QString> atRename(RVDatabase& connection, const Event& event)
    {
        if (event.kind != Event::Statement || !event.text.startsWith("RENAME TABLE") ||
            happened_.exchange(true))
            return std::nullopt;
        const qint64 session = quor::test::ServerSessions::sessionOf(connection);
        if (fault_ == Fault::WhileTheRenameWaitsForALock)
            return lostWhileWaiting(dynamic_cast<RVDatabaseMySQL&>(connection), session, event.text);
        if (fault_ != Fault::BeforeTheRename) {
            QString failure;
            connection.executeQuery(event.text, &failure);
            EXPECT_EQ(failure, "");
        }
        for (const qint64 each :
             fault_ == Fault::AfterTheRenameWithoutLogins ? takeTheLoginAway() : QList{session})
            EXPECT_TRUE(quor::test::ServerSessions::end(server_, each)) << "session " << each;
        return std::nullopt;
    }

    // Drops the login; its sessions, which outlive it, are the ones to end.
    QList<qint64> takeTheLoginAway()
    {
        administer("DROP USER " + account());
        QList<qint64> sessions;
        for (const Value& row :
             administrator_
                 ->lookup("SELECT ID FROM information_schema.PROCESSLIST WHERE USER = '" + user_ + "'")
                 .value_or(Array()))
            sessions << row.record().valueAtIndex(0).toInteger();
        return sessions;
    }

    std::optional<QString> lostWhileWaiting(RVDatabaseMySQL& connection, qint64 session,
                                            const QString& rename)
    {
        reader_ = server_.newModeller();
        EXPECT_TRUE(reader_->execute("START TRANSACTION", nullptr));
        EXPECT_TRUE(reader_->lookup("SELECT * FROM act_company").has_value());
        QString failure;
        EXPECT_TRUE(connection.sendStatement(rename, &failure)) << failure.toStdString();
        const QString state =
            "SELECT STATE FROM information_schema.PROCESSLIST WHERE ID = " + QString::number(session);
        QElapsedTimer clock;
        clock.start();
        while (valueOf(state) != "Waiting for table metadata lock" && clock.elapsed() < 60000)
            QThread::msleep(20);
        EXPECT_EQ(valueOf(state), "Waiting for table metadata lock");
        cutSilently(session);
        EXPECT_FALSE(connection.readStatementResult(&failure));
        return failure;
    }

    // This process reads nothing more on the session's socket, and tells the
    // server nothing (a copy of the socket, kept open until this object
    // goes, holds the connection when the driver closes its own): the server
    // keeps the session as it is.
    void cutSilently(qint64 session)
    {
        const QString host =
            valueOf("SELECT HOST FROM information_schema.PROCESSLIST WHERE ID = " + QString::number(session));
        const int port = host.section(QLatin1Char(':'), -1).toInt();
        for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
            const int socket = std::stoi(entry.path().filename().string());
            sockaddr_in address{};
            socklen_t length = sizeof address;
            if (getsockname(socket, reinterpret_cast<sockaddr*>(&address), &length) == 0 &&
                address.sin_family == AF_INET && ntohs(address.sin_port) == port) {
                EXPECT_EQ(shutdown(socket, SHUT_RD), 0);
                heldOpen_ = dup(socket);
                return;
            }
        }
        ADD_FAILURE() << "no socket of session " << session << " at " << host.toStdString();
    }

    const quor::test::TestBook& server_;
    std::shared_ptr<RVDataModeller> administrator_;
    QString user_;
    Fault fault_;
    std::atomic<bool> happened_{false};
    std::shared_ptr<RVDataModeller> reader_;
    int heldOpen_ = -1;
    quor::test::InterceptedDriver driver_;
};
