// A server's location carries its port as "host:port" (or "[address]:port"),
// so the settings reach a server on any port, as a user types it.

#include "FreshProfile.h"

#include "book/SavedConnections.h"
#include "platform/core/CredentialStore.h"
#include "support/BookConnections.h"

namespace {

// Only server drivers split. A trailing ":digits" becomes the port, brackets around an IPv6
// address are dropped, and a bare "::1" or a non-numeric "host:port" stays whole with no port. An
// SQLite location is a path, so its colon is never read as a port.
TEST(ServerLocation, SplitsHostAndPortOfServersOnly)
{
    const struct {
        const char* driver;
        const char* url;
        RVDataModeller::Location expected;
    } cases[] = {
        {"MySQL", "db.example.com", {"db.example.com", ""}},
        {"MySQL", "db.example.com:3307", {"db.example.com", "3307"}},
        {"PostgreSQL", "127.0.0.1:5433", {"127.0.0.1", "5433"}},
        {"PostgreSQL", "[::1]:5433", {"::1", "5433"}},
        {"PostgreSQL", "::1", {"::1", ""}},
        {"MySQL", "host:port", {"host:port", ""}},
        {"MySQL", "", {"", ""}},
        {"SQLite", "/home/ann/Books:2024", {"/home/ann/Books:2024", ""}},
    };
    for (const auto& each : cases)
        EXPECT_EQ(RVDataModeller::splitLocation(each.driver, each.url), each.expected)
            << each.driver << " " << each.url;
}

// Runs once for each back end that TestBook lists, named by TestBook::databaseTypeName.
class ServerLocationOfTheSettings : public FreshProfile, public ::testing::WithParamInterface<const char*> {};

TEST_P(ServerLocationOfTheSettings, ReachesTheBookThroughHostAndPort)
{
    QUOR_TEST_BOOK_OR_SKIP(book, GetParam());
    book->addCompany();
    const QString location = quor::test::locationOf(*book);
    // The settings get the location with its port folded in, the form a user types, rather than
    // the host alone.
    storeConnection(book->databaseType(), location, book->databaseName(), book->user());
    // The password is kept apart from the settings, in the credential store under the label of the
    // connection just stored.
    platform::CredentialStore::store(SavedConnections::makeConnectionLabel(OpenBook::currentConnection()),
                                     book->password());

    QString error;
    const std::shared_ptr<RVDataModeller> modeller = OpenBook::dataModellerReportingFailure(&error);
    ASSERT_TRUE(modeller) << error.toStdString();
    EXPECT_EQ(rowTexts(*modeller, QStringLiteral("SELECT `comCode` FROM act_company")), QStringList{"MAIN"});
    // A modeller made straight from the driver and the combined location must also connect.
    EXPECT_TRUE(RVDataModeller::dataModellerForDriver(book->databaseType(), location, book->databaseName(),
                                                      book->user(), book->password()));
}

INSTANTIATE_TEST_SUITE_P(BackEnds, ServerLocationOfTheSettings,
                         ::testing::ValuesIn(quor::test::TestBook::databaseTypes()),
                         quor::test::TestBook::databaseTypeName);

} // namespace
