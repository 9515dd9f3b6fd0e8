#pragma once

#include <QByteArray>
#include <QHash>
#include <QMutex>
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>

#include <functional>
#include <optional>

namespace platform {

// The user's settings: property-list values (QVariant trees of QVariantMap,
// QVariantList, QString, qint64, bool, double, QByteArray, QDateTime) stored
// under text keys in one file, with registered defaults for keys that hold no
// stored value. Backed by QSettings in an XML property-list file, so every
// value reads back with the type it was stored with. Every call is safe from
// any thread; every change is written to the file at once.
class UserDefaults {
public:
    // Computes the default of a key when it is read; it may read stored values
    // (storedObjectForKey), but must not read its own key through objectForKey.
    using ComputedDefault = std::function<QVariant(const UserDefaults&)>;

    // The application's settings: "<XDG config folder>/Quor/Quor.plist".
    static UserDefaults& standard();
    // Settings kept in the given file (created when first written).
    explicit UserDefaults(const QString& filePath);
    UserDefaults(const UserDefaults&) = delete;
    UserDefaults& operator=(const UserDefaults&) = delete;

    QString filePath() const;
    // Points these settings at another file and forgets every registered
    // default: a fresh start, for tests.
    void reset(const QString& filePath);

    // Defaults answer for keys without a stored value; they are never stored.
    // Registering a key again replaces its default.
    void registerDefaults(const QVariantMap& defaults);
    void registerComputedDefault(const QString& key, ComputedDefault compute);

    // The stored value, else the registered default, else an invalid QVariant.
    QVariant objectForKey(const QString& key) const;
    // The stored value only (invalid when the key has never been stored).
    QVariant storedObjectForKey(const QString& key) const;

    // Typed readers of objectForKey; a value of another type converts as a
    // property list would ("06" reads as the integer 6, the integer 1 as YES
    // and as the text "1"), anything else gives the empty value.
    QString stringForKey(const QString& key) const;
    qint64 integerForKey(const QString& key) const;
    bool boolForKey(const QString& key) const;
    double doubleForKey(const QString& key) const;
    QByteArray dataForKey(const QString& key) const;
    QVariantList arrayForKey(const QString& key) const;
    QVariantMap dictionaryForKey(const QString& key) const;

    // Stores a value; an invalid QVariant removes the key.
    void setObject(const QVariant& value, const QString& key);
    void setInteger(qint64 value, const QString& key);
    void setBool(bool value, const QString& key);
    void setDouble(double value, const QString& key);
    void removeObjectForKey(const QString& key);

    // Reads the changes other processes made to the file (changes made here
    // are written at once); false when it cannot read the file or finds it
    // damaged. A damaged file is kept beside it (its path followed by
    // damagedFileSuffix, the newest damage replacing an older copy), logged
    // and read as empty, and the next change replaces it.
    bool synchronize();

    static inline const QString damagedFileSuffix = QStringLiteral(".damaged");
    // The copy of this file kept since it was last asked for, when it was
    // found damaged; the user is to be told that the settings were reset and
    // where the old ones are.
    std::optional<QString> takeKeptDamagedFile();

private:
    QString currentFilePath() const;

    mutable QMutex mutex_;
    QString filePath_;
    QVariantMap registered_;
    QHash<QString, ComputedDefault> computed_;
};

} // namespace platform
