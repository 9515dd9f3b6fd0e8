/*
 * Checks that RecordKey::newKey starts each key with the local creation date and time to the
 * second, follows it with fifteen digits, and never repeats a key when many threads ask for one in
 * the same second.
 */
#include "book/RecordKey.h"

#include <QRegularExpression>
#include <QSet>

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace {

TEST(RecordKey, IsTheLocalCreationTimeAndFifteenDigits)
{
    // The 640 ms never show in the prefix, which stops at whole seconds, so keys of one second
    // differ only in their fifteen trailing digits.
    const QDateTime created(QDate(2024, 3, 5), QTime(7, 2, 9, 640));
    const QString key = RecordKey::newKey(created);

    EXPECT_TRUE(key.startsWith(QStringLiteral("20240305/07:02:09/"))) << key.toStdString();
    EXPECT_TRUE(
        QRegularExpression(QStringLiteral("^\\d{8}/\\d\\d:\\d\\d:\\d\\d/\\d{15}$")).match(key).hasMatch())
        << key.toStdString();
}

// Keys made within one second on several threads at once never repeat.
TEST(RecordKey, KeysOfOneSecondOnSeveralThreadsAreDistinct)
{
    const QDateTime created(QDate(2024, 3, 15), QTime(12, 0, 0));
    constexpr int threads = 4;
    constexpr int keysPerThread = 50'000;
    // Each thread appends only to its own list, so the lists need no lock; they are merged only
    // after every join.
    std::vector<QStringList> made(threads);
    std::vector<std::thread> workers;
    for (int thread = 0; thread < threads; ++thread) {
        workers.emplace_back([&made, &created, thread] {
            for (int index = 0; index < keysPerThread; ++index)
                made[thread].append(RecordKey::newKey(created));
        });
    }
    for (std::thread& worker : workers)
        worker.join();

    QSet<QString> distinct;
    for (const QStringList& keys : made) {
        for (const QString& key : keys)
            distinct.insert(key);
    }
    // 4 × 50,000 = 200,000 keys; the set is that large only if no two keys are equal.
    EXPECT_EQ(distinct.size(), threads * keysPerThread);
}

} // namespace
