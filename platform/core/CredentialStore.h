#pragma once

#include <QString>

#include <optional>

namespace platform {

// Passwords of the saved connections, one item per connection label, in the
// desktop keyring (the Secret Service, through libsecret), under the schema
// "org.quor.Connection" with the one attribute "label". Safe from any thread.
//
// When no Secret Service answers, a warning is logged once and from then on
// passwords are kept in this process's memory only, for its lifetime: they are
// never written anywhere else.
class CredentialStore {
public:
    static constexpr const char* schemaName = "org.quor.Connection";
    static constexpr const char* labelAttribute = "label";

    // False when the item could be kept in memory only.
    static bool store(const QString& item, const QString& password);
    static std::optional<QString> find(const QString& item);
    static void remove(const QString& item);
    // Whether the keyring has answered every request so far.
    static bool usesKeyring();
};

} // namespace platform
