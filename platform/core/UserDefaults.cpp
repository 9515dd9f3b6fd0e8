/*
 * Stores settings through a QSettings format registered here, which reads and writes XML property
 * lists. Every read or write builds its own SettingsFile, a fresh QSettings on the current path,
 * and mutex_ guards only the path and the two default tables. A file that fails to parse is copied
 * beside itself and recorded in a process-wide table until takeKeptDamagedFile collects it. Reads
 * check stored values first, then computed defaults, then registered ones, and the typed readers
 * convert the resulting QVariant.
 */
#include "platform/core/UserDefaults.h"

#include "platform/core/Format.h"
#include "platform/core/Log.h"
#include "platform/core/PropertyListNumber.h"
#include "platform/core/XmlPropertyList.h"

#include <QFile>
#include <QIODevice>
#include <QMutexLocker>
#include <QSaveFile>
#include <QSettings>
#include <QStandardPaths>

namespace platform {

namespace {

// The copies of damaged settings files kept in this process, by the file they
// were found in; each waits for UserDefaults::takeKeptDamagedFile().
struct KeptDamagedFiles {
    QMutex mutex;
    // The key is the damaged file's path and the value is the copy's path.
    QHash<QString, QString> copies;
};

KeptDamagedFiles& keptDamagedFiles()
{
    // A function-local static, created on first use and shared by every UserDefaults instance.
    static KeptDamagedFiles kept;
    return kept;
}

// Keeps the damaged file's bytes beside it before the next change replaces
// it: it may be all that names the user's own book. A copy left by an earlier
// damage gives way to the newest one.
void keepDamagedFile(const QString& path, const QByteArray& bytes)
{
    // For example, "/c/a.plist" is copied to "/c/a.plist.damaged".
    const QString copy = path + UserDefaults::damagedFileSuffix;
    // QSaveFile writes to a temporary file and renames it on commit, so an older copy is replaced
    // only by a complete one.
    QSaveFile file(copy);
    // Opening, writing every byte and committing must all succeed; a short write counts as a
    // failure.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        log(format("The damaged settings file %@ could not be kept as %@", {path, copy}));
        return;
    }
    log(format("The settings file %@ is damaged: it is kept as %@, read as empty, and the next change replaces it",
               {path, copy}));
    KeptDamagedFiles& kept = keptDamagedFiles();
    const QMutexLocker locker(&kept.mutex);
    // The copy is recorded only after it was written, and insert replaces any earlier entry for
    // the same path.
    kept.copies.insert(path, copy);
}

// This is QSettings' read callback. Returning false makes QSettings report FormatError and read
// the file as empty.
bool readSettings(QIODevice& device, QSettings::SettingsMap& map)
{
    const QByteArray xml = device.readAll();
    // An empty or whitespace-only file reads as no settings, not as damage.
    if (xml.trimmed().isEmpty()) {
        map.clear();
        return true;
    }
    const std::optional<QVariant> root = XmlPropertyList::read(xml);
    // The root must be a dictionary; a file whose root is an array or a string counts as damaged
    // too.
    if (!root || root->typeId() != QMetaType::QVariantMap) {
        // The file path is known only when QSettings hands over a QFile.
        const auto* file = qobject_cast<const QFile*>(&device);
        keepDamagedFile(file != nullptr ? file->fileName() : QString(), xml);
        return false;
    }
    map = root->toMap();
    return true;
}

bool writeSettings(QIODevice& device, const QSettings::SettingsMap& map)
{
    const QByteArray xml = XmlPropertyList::write(QVariant(map));
    // The whole map is written as one property list; success requires every byte to be written.
    return device.write(xml) == xml.size();
}

QSettings::Format propertyListFormat()
{
    // A static local, so the format is registered only once per process.
    static const QSettings::Format format =
        QSettings::registerFormat(QStringLiteral("plist"), readSettings, writeSettings, Qt::CaseSensitive);
    return format;
}

// QSettings objects are reentrant, not thread-safe: every call works on a
// QSettings of its own, and QSettings shares the file's contents between them
// within the process.
class SettingsFile {
public:
    // Each SettingsFile is a new QSettings on the same path and format.
    explicit SettingsFile(const QString& path) : settings_(path, propertyListFormat()) {}
    QSettings* operator->() { return &settings_; }

    // Writes the change at once; a failure is logged.
    void commit()
    {
        settings_.sync();
        if (!written())
            log(format("The settings could not be written to %@", {settings_.fileName()}));
    }

private:
    // A damaged file reads as a format error, which hides how the write that
    // replaced it went: the file itself tells.
    bool written() const
    {
        // Any status other than FormatError answers directly.
        if (settings_.status() != QSettings::FormatError)
            return settings_.status() == QSettings::NoError;
        QFile file(settings_.fileName());
        // A FormatError can come from reading the damaged file before the write. If the file now
        // parses, the write replaced it.
        return file.open(QIODevice::ReadOnly) && XmlPropertyList::read(file.readAll()).has_value();
    }

    QSettings settings_;
};

} // namespace

UserDefaults& UserDefaults::standard()
{
    // The process-wide instance, on a path under the user's config folder.
    static UserDefaults defaults(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
                                 + QStringLiteral("/Quor/Quor.plist"));
    return defaults;
}

UserDefaults::UserDefaults(const QString& filePath) : filePath_(filePath) {}

std::optional<QString> UserDefaults::takeKeptDamagedFile()
{
    KeptDamagedFiles& kept = keptDamagedFiles();
    const QMutexLocker locker(&kept.mutex);
    // take removes the entry, so a second call returns nullopt. The lookup uses the current path,
    // so after reset() copies recorded for the previous path are not returned.
    const QString copy = kept.copies.take(currentFilePath());
    return copy.isEmpty() ? std::nullopt : std::optional<QString>(copy);
}

QString UserDefaults::filePath() const
{
    return currentFilePath();
}

QString UserDefaults::currentFilePath() const
{
    const QMutexLocker locker(&mutex_);
    return filePath_;
}

void UserDefaults::reset(const QString& filePath)
{
    const QMutexLocker locker(&mutex_);
    // Stored values and kept copies are not touched, only the path and the defaults.
    filePath_ = filePath;
    registered_.clear();
    computed_.clear();
}

void UserDefaults::registerDefaults(const QVariantMap& defaults)
{
    const QMutexLocker locker(&mutex_);
    for (auto entry = defaults.cbegin(); entry != defaults.cend(); ++entry) {
        // A key has either a plain default or a computed one, never both; registering a plain
        // default drops a computed one.
        computed_.remove(entry.key());
        registered_.insert(entry.key(), entry.value());
    }
}

void UserDefaults::registerComputedDefault(const QString& key, ComputedDefault compute)
{
    const QMutexLocker locker(&mutex_);
    // Likewise, a computed default drops a plain one for the same key.
    registered_.remove(key);
    computed_.insert(key, std::move(compute));
}

QVariant UserDefaults::storedObjectForKey(const QString& key) const
{
    SettingsFile settings(currentFilePath());
    return settings->value(key);
}

QVariant UserDefaults::objectForKey(const QString& key) const
{
    // A stored value always wins over either kind of default.
    const QVariant stored = storedObjectForKey(key);
    if (stored.isValid())
        return stored;
    ComputedDefault compute;
    {
        const QMutexLocker locker(&mutex_);
        const auto computed = computed_.constFind(key);
        // A key with neither kind of default gets an invalid QVariant from value().
        if (computed == computed_.cend())
            return registered_.value(key);
        // The std::function is copied so that the lock can be released before it runs.
        compute = computed.value();
    }
    // Computed outside the lock: the computation reads other settings.
    return compute(*this);
}

QString UserDefaults::stringForKey(const QString& key) const
{
    const QVariant value = objectForKey(key);
    if (value.typeId() == QMetaType::QString)
        return value.toString();
    // Numbers, including booleans, are turned into text through format; lists, maps, data and
    // dates give an empty string.
    return isPropertyListNumber(value) ? format("%@", {value}) : QString();
}

qint64 UserDefaults::integerForKey(const QString& key) const
{
    const QVariant value = objectForKey(key);
    // Reals truncate toward zero: 2.9 gives 2 and -2.9 gives -2. Booleans fall through to
    // toLongLong and give 1 or 0.
    if (value.typeId() == QMetaType::Double || value.typeId() == QMetaType::Float)
        return static_cast<qint64>(value.toDouble());
    if (isPropertyListNumber(value))
        return value.toLongLong();
    if (value.typeId() == QMetaType::QString)
        return value.toString().trimmed().toLongLong();
    return 0;
}

bool UserDefaults::boolForKey(const QString& key) const
{
    const QVariant value = objectForKey(key);
    if (value.typeId() == QMetaType::QString) {
        const QString text = value.toString().trimmed();
        // "YES", "true" or nonzero integer text such as "2" give true. "0.5" gives false, because
        // toLongLong fails on it and returns 0.
        return text.compare(QLatin1String("yes"), Qt::CaseInsensitive) == 0
               || text.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0
               || text.toLongLong() != 0;
    }
    // Any nonzero number is true, including 0.5.
    return isPropertyListNumber(value) && value.toDouble() != 0;
}

double UserDefaults::doubleForKey(const QString& key) const
{
    const QVariant value = objectForKey(key);
    if (value.typeId() == QMetaType::QString)
        return value.toString().trimmed().toDouble();
    return isPropertyListNumber(value) ? value.toDouble() : 0;
}

QByteArray UserDefaults::dataForKey(const QString& key) const
{
    const QVariant value = objectForKey(key);
    return value.typeId() == QMetaType::QByteArray ? value.toByteArray() : QByteArray();
}

QVariantList UserDefaults::arrayForKey(const QString& key) const
{
    const QVariant value = objectForKey(key);
    // A QStringList also counts as an array and is converted element by element.
    const bool isArray = value.typeId() == QMetaType::QVariantList || value.typeId() == QMetaType::QStringList;
    return isArray ? value.toList() : QVariantList();
}

QVariantMap UserDefaults::dictionaryForKey(const QString& key) const
{
    const QVariant value = objectForKey(key);
    return value.typeId() == QMetaType::QVariantMap ? value.toMap() : QVariantMap();
}

void UserDefaults::setObject(const QVariant& value, const QString& key)
{
    if (!value.isValid()) {
        removeObjectForKey(key);
        return;
    }
    SettingsFile settings(currentFilePath());
    settings->setValue(key, value);
    // commit syncs at once, so the change is on disk before the call returns.
    settings.commit();
}

void UserDefaults::setInteger(qint64 value, const QString& key)
{
    // A qint64 QVariant is a LongLong, which is written as <integer>.
    setObject(QVariant(value), key);
}

void UserDefaults::setBool(bool value, const QString& key)
{
    setObject(QVariant(value), key);
}

void UserDefaults::setDouble(double value, const QString& key)
{
    setObject(QVariant(value), key);
}

void UserDefaults::removeObjectForKey(const QString& key)
{
    SettingsFile settings(currentFilePath());
    settings->remove(key);
    settings.commit();
}

bool UserDefaults::synchronize()
{
    SettingsFile settings(currentFilePath());
    // sync re-reads the file. A damaged file makes readSettings fail, which keeps a copy and gives
    // a status other than NoError.
    settings->sync();
    return settings->status() == QSettings::NoError;
}

} // namespace platform
