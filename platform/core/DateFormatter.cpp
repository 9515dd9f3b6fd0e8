/*
 * Wraps ICU's date formatting behind settings kept as plain fields: a pattern or two styles, a
 * locale identifier and a time zone. The ICU formatter is built lazily by icuFormatter from those
 * fields and cached in formatter_; every setter, and assignment, calls changed() to drop the
 * cache, so the next format or parse rebuilds it. stringFromDate and dateFromString both check
 * dateFormat first, so with no pattern and no styles they give the empty text and an invalid date
 * without touching ICU.
 */
#include "platform/core/DateFormatter.h"

#include "platform/core/IcuText.h"
#include "platform/core/Locale.h"

#include <unicode/datefmt.h>
#include <unicode/locid.h>
#include <unicode/smpdtfmt.h>
#include <unicode/timezone.h>

namespace platform {

namespace {

// A one-to-one mapping onto ICU's styles; the final return is reached only by a value outside the
// enum.
icu::DateFormat::EStyle icuStyle(DateFormatter::Style style)
{
    switch (style) {
    case DateFormatter::Style::None:
        return icu::DateFormat::kNone;
    case DateFormatter::Style::Short:
        return icu::DateFormat::kShort;
    case DateFormatter::Style::Medium:
        return icu::DateFormat::kMedium;
    case DateFormatter::Style::Long:
        return icu::DateFormat::kLong;
    case DateFormatter::Style::Full:
        return icu::DateFormat::kFull;
    }
    return icu::DateFormat::kNone;
}

// ICU's zone of the same name; ICU's own idea of the local zone when it does
// not know the name.
icu::TimeZone* icuTimeZone(const QTimeZone& zone)
{
    icu::TimeZone* result = icu::TimeZone::createTimeZone(toIcuString(QString::fromUtf8(zone.id())));
    // For an id it does not know, ICU returns a copy of its unknown zone rather than null, so the
    // comparison catches that case. The caller owns the zone returned; icuFormatter hands it to
    // adoptTimeZone.
    if (*result == icu::TimeZone::getUnknown()) {
        delete result;
        result = icu::TimeZone::createDefault();
    }
    return result;
}

} // namespace

DateFormatter::DateFormatter()
    : localeIdentifier_(Locale::currentLocaleIdentifier()), timeZone_(QTimeZone::systemTimeZone())
{
}

DateFormatter::DateFormatter(const QString& dateFormat) : DateFormatter()
{
    pattern_ = dateFormat;
}

// Copies the settings but not formatter_: the copy builds its own ICU formatter on first use.
DateFormatter::DateFormatter(const DateFormatter& other)
    : pattern_(other.pattern_), dateStyle_(other.dateStyle_), timeStyle_(other.timeStyle_),
      localeIdentifier_(other.localeIdentifier_), timeZone_(other.timeZone_)
{
}

DateFormatter& DateFormatter::operator=(const DateFormatter& other)
{
    if (this != &other) {
        pattern_ = other.pattern_;
        dateStyle_ = other.dateStyle_;
        timeStyle_ = other.timeStyle_;
        localeIdentifier_ = other.localeIdentifier_;
        timeZone_ = other.timeZone_;
        // The settings were replaced, so the cached formatter no longer matches them.
        changed();
    }
    return *this;
}

DateFormatter::~DateFormatter() = default;

QString DateFormatter::dateFormat() const
{
    // With a fixed pattern, or with neither style, the stored pattern is the answer (empty in the
    // second case); otherwise the locale's pattern for the styles is read back from the built ICU
    // formatter.
    if (!pattern_.isEmpty() || (dateStyle_ == Style::None && timeStyle_ == Style::None))
        return pattern_;
    icu::UnicodeString pattern;
    return toQString(icuFormatter().toPattern(pattern));
}

void DateFormatter::setDateFormat(const QString& pattern)
{
    pattern_ = pattern;
    dateStyle_ = timeStyle_ = Style::None;
    changed();
}

void DateFormatter::setDateStyle(Style style)
{
    dateStyle_ = style;
    pattern_.clear();
    changed();
}

void DateFormatter::setTimeStyle(Style style)
{
    timeStyle_ = style;
    pattern_.clear();
    changed();
}

void DateFormatter::setLocale(const QString& identifier)
{
    localeIdentifier_ = identifier.isEmpty() ? Locale::currentLocaleIdentifier() : identifier;
    changed();
}

void DateFormatter::setTimeZone(const QTimeZone& zone)
{
    timeZone_ = zone;
    changed();
}

QString DateFormatter::stringFromDate(const QDateTime& date) const
{
    if (!date.isValid() || dateFormat().isEmpty())
        return {};
    icu::UnicodeString text;
    // ICU's UDate counts milliseconds since the epoch as a double, so the instant carries over
    // exactly.
    icuFormatter().format(UDate(date.toMSecsSinceEpoch()), text);
    return toQString(text);
}

QDateTime DateFormatter::dateFromString(const QString& text) const
{
    if (text.isEmpty() || dateFormat().isEmpty())
        return {};
    const icu::UnicodeString input = toIcuString(text);
    icu::ParsePosition position(0);
    const UDate instant = icuFormatter().parse(input, position);
    // Besides an error index, a parse that stops early fails: with "yyyy-MM-dd", "2024-01-05x"
    // stops at 10 of 11 characters and gives an invalid date.
    if (position.getErrorIndex() >= 0 || position.getIndex() != input.length())
        return {};
    // The instant comes back in UTC, whatever zone the formatter read the text in.
    return QDateTime::fromMSecsSinceEpoch(qint64(instant), Qt::UTC);
}

const icu::SimpleDateFormat& DateFormatter::icuFormatter() const
{
    if (formatter_)
        return *formatter_;
    UErrorCode status = U_ZERO_ERROR;
    const icu::Locale locale(localeIdentifier_.toUtf8().constData());
    if (pattern_.isEmpty()) {
        std::unique_ptr<icu::DateFormat> styled(
            icu::DateFormat::createDateTimeInstance(icuStyle(dateStyle_), icuStyle(timeStyle_), locale));
        // Only a SimpleDateFormat is kept: release hands ownership to formatter_; any other kind
        // of formatter is deleted with styled and the pattern constructor below is used.
        if (auto* simple = dynamic_cast<icu::SimpleDateFormat*>(styled.get())) {
            styled.release();
            formatter_.reset(simple);
        }
    }
    if (!formatter_)
        formatter_ = std::make_unique<icu::SimpleDateFormat>(toIcuString(pattern_), locale, status);
    // Zone and strictness are set on every rebuild, since each new ICU formatter starts from the
    // locale's defaults.
    formatter_->adoptTimeZone(icuTimeZone(timeZone_));
    // Strict reading rejects out-of-range fields, such as day 30 in February.
    formatter_->setLenient(false);
    return *formatter_;
}

void DateFormatter::changed()
{
    // Dropping the cache is enough: icuFormatter rebuilds from the fields on next use.
    formatter_.reset();
}

} // namespace platform
