#pragma once

#include <QByteArrayView>
#include <QDate>
#include <QTime>

// Reads the date and time texts that the back ends send and the statement
// builders write, left to right, one part at a time:
// - a date "yyyy-MM-dd" that is a real calendar day (so neither the zero date
//   "0000-00-00" nor "2024-02-30" is one);
// - a time "HH:mm:ss", optionally followed by a point and one to six fraction
//   digits, kept to the millisecond (".5" is 500 ms, ".123456" 123 ms);
// - a zone offset: a sign and "HH", "HHmm", "HH:mm" or "HH:mm:ss".
// A read that fails leaves the reader at some place inside the part: a caller
// gives the text up at its first failed read.
class DateTextReader {
public:
    explicit DateTextReader(QByteArrayView text) : text_(text) {}

    bool atEnd() const { return at_ == text_.size(); }
    // The character `c`, taken when it stands next.
    bool take(char c);
    bool date(QDate* date);
    bool time(QTime* time);
    bool offset(int* secondsAheadOfUtc);

private:
    // Exactly `count` decimal digits as a number.
    bool digits(int count, int* value);
    bool isDigitNext() const;

    QByteArrayView text_;
    qsizetype at_ = 0;
};
