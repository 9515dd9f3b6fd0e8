// glib's headers use "signals" as a name, which Qt's headers define as a
// macro: libsecret comes first.
#include <libsecret/secret.h>

#include "platform/core/CredentialStore.h"

#include "support/TestServers.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <optional>

namespace {

using platform::CredentialStore;

// The password of an item as the keyring itself holds it, asked directly.
std::optional<QString> keyringPassword(const QString& item)
{
    // The schema must carry the same name and attribute as CredentialStore's for the lookup to
    // find what store() wrote. Value-initialising it zeroes the unused attribute slots, and a
    // zeroed slot ends libsecret's attribute list.
    SecretSchema schema{};
    schema.name = CredentialStore::schemaName;
    schema.attributes[0] = {CredentialStore::labelAttribute, SECRET_SCHEMA_ATTRIBUTE_STRING};
    GError* error = nullptr;
    // The attribute name/value pairs end with nullptr. Any error is reported to the test below.
    gchar* password = secret_password_lookup_sync(&schema, nullptr, &error, CredentialStore::labelAttribute,
                                                  item.toUtf8().constData(), nullptr);
    // A lookup error marks the test as failed but lets it go on, and the result reads as absent.
    if (error != nullptr) {
        ADD_FAILURE() << error->message;
        g_error_free(error);
    }
    if (password == nullptr)
        return std::nullopt;
    const QString text = QString::fromUtf8(password);
    secret_password_free(password);
    return text;
}

TEST(CredentialStore, PasswordRoundTripThroughTheKeyring)
{
    // Adding the process id gives each run its own item, so the item starts out absent and
    // parallel runs do not collide.
    const QString item = QString("MySQL quor@db.example.com/books_%1").arg(QCoreApplication::applicationPid());
    EXPECT_EQ(CredentialStore::find(item), std::nullopt);

    const bool inKeyring = CredentialStore::store(item, "s3cret pässword");
    // When no keyring answers, store returns false, yet find must still return the password. A run
    // that requires servers fails here instead.
    if (!inKeyring && quor::test::TestServers::required())
        FAIL() << "no Secret Service answered, and QUOR_REQUIRE_SERVERS=1";
    // usesKeyring must agree with whether the keyring accepted the store.
    EXPECT_EQ(CredentialStore::usesKeyring(), inKeyring);
    EXPECT_EQ(CredentialStore::find(item), "s3cret pässword");
    if (inKeyring) {
        EXPECT_EQ(keyringPassword(item), "s3cret pässword");
    }

    // Storing under the same item again replaces the password.
    CredentialStore::store(item, "changed");
    EXPECT_EQ(CredentialStore::find(item), "changed");
    CredentialStore::remove(item);
    EXPECT_EQ(CredentialStore::find(item), std::nullopt);
    // remove must also clear the item from the keyring itself, not just make find return nothing.
    if (inKeyring) {
        EXPECT_EQ(keyringPassword(item), std::nullopt);
    }
}

} // namespace
