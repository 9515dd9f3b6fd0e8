// glib's headers use "signals" as a name, which Qt's headers define as a
// macro: libsecret comes first.
#include <libsecret/secret.h>

#include "platform/core/CredentialStore.h"

#include "platform/core/Format.h"
#include "platform/core/Log.h"

#include <QHash>
#include <QMutex>
#include <QMutexLocker>

namespace platform {

namespace {

const SecretSchema* connectionSchema()
{
    static const SecretSchema schema = [] {
        SecretSchema made{};
        made.name = CredentialStore::schemaName;
        made.flags = SECRET_SCHEMA_NONE;
        made.attributes[0] = {CredentialStore::labelAttribute, SECRET_SCHEMA_ATTRIBUTE_STRING};
        return made;
    }();
    return &schema;
}

// What this process knows of the keyring: every item stored, found or found
// missing (so the keyring is asked once per label), and, once the keyring has
// failed, everything there is.
struct Known {
    QMutex mutex;
    QHash<QString, std::optional<QString>> passwords;
    bool keyringFailed = false;
};

Known& known()
{
    static Known shared;
    return shared;
}

// Takes the error of a keyring call; on failure the process goes on without
// the keyring, and says so once. Called with the mutex held.
bool keyringAnswered(Known& state, GError* error)
{
    if (error == nullptr)
        return true;
    log(format("The keyring cannot be used (%@): passwords are kept in memory until Quor quits, "
               "and are not saved.",
               {QString::fromUtf8(error->message)}));
    g_error_free(error);
    state.keyringFailed = true;
    return false;
}

} // namespace

bool CredentialStore::store(const QString& item, const QString& password)
{
    Known& state = known();
    const QMutexLocker locker(&state.mutex);
    state.passwords.insert(item, password);
    if (state.keyringFailed)
        return false;
    const QByteArray label = item.toUtf8();
    const QByteArray displayName = "Quor: " + label;
    GError* error = nullptr;
    secret_password_store_sync(connectionSchema(), SECRET_COLLECTION_DEFAULT, displayName.constData(),
                               password.toUtf8().constData(), nullptr, &error, labelAttribute,
                               label.constData(), nullptr);
    return keyringAnswered(state, error);
}

std::optional<QString> CredentialStore::find(const QString& item)
{
    Known& state = known();
    const QMutexLocker locker(&state.mutex);
    const auto remembered = state.passwords.constFind(item);
    if (remembered != state.passwords.cend())
        return remembered.value();
    if (state.keyringFailed)
        return std::nullopt;
    GError* error = nullptr;
    gchar* password = secret_password_lookup_sync(connectionSchema(), nullptr, &error, labelAttribute,
                                                  item.toUtf8().constData(), nullptr);
    if (!keyringAnswered(state, error))
        return std::nullopt;
    std::optional<QString> found;
    if (password != nullptr) {
        found = QString::fromUtf8(password);
        secret_password_free(password);
    }
    state.passwords.insert(item, found);
    return found;
}

void CredentialStore::remove(const QString& item)
{
    Known& state = known();
    const QMutexLocker locker(&state.mutex);
    state.passwords.insert(item, std::nullopt);
    if (state.keyringFailed)
        return;
    GError* error = nullptr;
    secret_password_clear_sync(connectionSchema(), nullptr, &error, labelAttribute, item.toUtf8().constData(),
                               nullptr);
    keyringAnswered(state, error);
}

bool CredentialStore::usesKeyring()
{
    Known& state = known();
    const QMutexLocker locker(&state.mutex);
    return !state.keyringFailed;
}

} // namespace platform
