#pragma once

#include <QDateTime>
#include <QString>

// Primary keys of the rows the application makes (`vouKey`, `acctKey`): the
// creation time in local time as "yyyyMMdd/HH:mm:ss", "/", and a random number
// from 0 to 9,999,999 in seven digits, such as "20240315/14:02:09/0042917".
// Keys therefore sort by creation time to the second.
//
// Every key made in the process is distinct, also among keys made within the
// same second and on several threads at once (the period jobs make keys in the
// background): the numbers come from one generator seeded once per run, and a
// key that was already made is drawn again. Safe from any thread.
class RecordKey {
public:
    // A key for the current time.
    static QString newKey();
    static QString newKey(const QDateTime& creationTime);

    // The largest random number a key carries.
    static constexpr quint32 maximumNumber = 9'999'999;
};
