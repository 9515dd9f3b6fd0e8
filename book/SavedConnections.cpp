/*
 * Keeps the saved connection entries as a keyed archive nested inside another under one setting,
 * and finds entries by label. write() archives the list, wraps those bytes under archiveKey in an
 * outer archive, then stores and synchronises; read() removes the two layers in reverse order.
 */
#include "book/SavedConnections.h"

#include "book/SettingKeys.h"
#include "platform/core/Format.h"
#include "platform/core/KeyedArchiver.h"
#include "platform/core/KeyedUnarchiver.h"
#include "platform/core/Log.h"
#include "platform/core/UserDefaults.h"

QString SavedConnections::makeConnectionLabel(const QVariantMap& connection)
{
    return platform::format("%@ %@@%@/%@", {connection.value(SettingKeys::databaseDriver),
                                           connection.value(SettingKeys::databaseUserName),
                                           connection.value(SettingKeys::databaseURL),
                                           connection.value(SettingKeys::databaseName)});
}

QVariantList SavedConnections::read()
{
    const QByteArray data = platform::UserDefaults::standard().dataForKey(SettingKeys::savedConnections);
    if (data.isEmpty())
        return {};
    const platform::KeyedUnarchiver outer(data);
    if (!outer.isValid()) {
        platform::log(platform::format("The saved connections cannot be read: %@", {outer.errorString()}));
        return {};
    }
    const QVariant inner = outer.decodeObject(archiveKey);
    // An outer archive that lacks byte data under archiveKey gives an empty list without a log
    // entry, unlike the failures before and after it.
    if (inner.typeId() != QMetaType::QByteArray)
        return {};
    QString error;
    // The inner bytes must unarchive to a list; anything else is logged together with the
    // unarchiver's error text.
    const QVariant entries = platform::KeyedUnarchiver::unarchiveObjectWithData(inner.toByteArray(), &error);
    if (entries.typeId() != QMetaType::QVariantList) {
        platform::log(platform::format("The list of saved connections cannot be read: %@", {error}));
        return {};
    }
    return entries.toList();
}

void SavedConnections::write(const QVariantList& entries)
{
    platform::KeyedArchiver archiver;
    archiver.encodeObject(platform::KeyedArchiver::archivedDataWithRootObject(entries), archiveKey);
    platform::UserDefaults& defaults = platform::UserDefaults::standard();
    defaults.setObject(archiver.finishEncoding(), SettingKeys::savedConnections);
    defaults.synchronize();
}

qsizetype SavedConnections::indexOfLabel(const QVariantList& entries, const QString& label)
{
    for (qsizetype index = 0; index < entries.size(); ++index) {
        // Labels are compared exactly and the first match wins, so of two entries with the same
        // label only the earlier one is found.
        if (entries.at(index).toMap().value(connectionLabelKey).toString() == label)
            return index;
    }
    return -1;
}
