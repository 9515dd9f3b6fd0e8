#pragma once

#include <QDateTime>
#include <QString>
#include <QTimeZone>

#include <unicode/uversion.h>

#include <memory>

U_NAMESPACE_BEGIN
class SimpleDateFormat;
U_NAMESPACE_END

namespace platform {

// A date formatter on ICU's SimpleDateFormat: either a fixed pattern in the
// Unicode date-pattern syntax ("yyyy-MM-dd HH:mm:ss Z", "yyyy MMM dd"), or a
// date style and a time style that the locale turns into a pattern. Setting a
// pattern replaces the styles and setting a style replaces the pattern: the
// last one set wins.
//
// Defaults: the user's current locale, the local time zone, no styles and no
// pattern (which formats every date as the empty text).
//
// Reading is strict: the whole text must match the pattern and name a real
// date ("2024-02-30" does not read).
//
// One thread at a time: formatting builds and caches the ICU formatter.
class DateFormatter {
public:
    enum class Style { None, Short, Medium, Long, Full };

    DateFormatter();
    // A formatter with a fixed pattern, otherwise with the defaults.
    explicit DateFormatter(const QString& dateFormat);
    DateFormatter(const DateFormatter& other);
    DateFormatter& operator=(const DateFormatter& other);
    ~DateFormatter();

    // The fixed pattern, or the locale's pattern for the styles.
    QString dateFormat() const;
    void setDateFormat(const QString& pattern);
    Style dateStyle() const { return dateStyle_; }
    void setDateStyle(Style style);
    Style timeStyle() const { return timeStyle_; }
    void setTimeStyle(Style style);

    QString localeIdentifier() const { return localeIdentifier_; }
    // The empty identifier stands for the user's current locale.
    void setLocale(const QString& identifier);
    QTimeZone timeZone() const { return timeZone_; }
    void setTimeZone(const QTimeZone& zone);

    // The empty text for an invalid date.
    QString stringFromDate(const QDateTime& date) const;
    // The instant the whole text names, in UTC; an invalid date when it does not read.
    QDateTime dateFromString(const QString& text) const;

private:
    const U_ICU_NAMESPACE::SimpleDateFormat& icuFormatter() const;
    void changed();

    QString pattern_;
    Style dateStyle_ = Style::None;
    Style timeStyle_ = Style::None;
    QString localeIdentifier_;
    QTimeZone timeZone_;
    mutable std::unique_ptr<U_ICU_NAMESPACE::SimpleDateFormat> formatter_;
};

} // namespace platform
