#pragma once

#include <QDateTime>
#include <QString>

// Primary keys of the rows the application makes (`vouKey`, `acctKey`): the
// creation time in local time as "yyyyMMdd/HH:mm:ss", "/", and a random number
// below 10^15 in fifteen digits, such as
// "20240315/14:02:09/004291730018842" (33 characters; the key columns hold
// 40). Keys therefore sort by creation time to the second.
//
// Every key made in the process is distinct, also among keys made within the
// same second and on several threads at once (the period jobs make keys in the
// background): the numbers come from one generator seeded once per run, and a
// key that was already made is drawn again. Other processes draw from
// generators of their own; with 10^15 numbers for each second, a hundred keys
// a second from all processes together meet about once in six thousand
// years, and a save whose key was taken draws a new one all the same.
// Safe from any thread.
class RecordKey {
public:
    // A key for the current time.
    static QString newKey();
    static QString newKey(const QDateTime& creationTime);

    // The largest random number a key carries.
    static constexpr quint64 maximumNumber = 999'999'999'999'999;
};
