#pragma once

#include <QList>
#include <QString>
#include <QVariant>

#include <concepts>
#include <initializer_list>
#include <type_traits>

namespace platform {

// One argument of format(): a text, an integer of any width and sign, a real,
// a QVariant, or any other Qt metatype (shown through its QString conversion).
class FormatArg {
public:
    FormatArg(const QString& text) : value_(text) {}
    FormatArg(const char* text) : value_(QString::fromUtf8(text)) {}
    FormatArg(const QVariant& value) : value_(value) {}
    template <std::integral T>
    FormatArg(T number) : value_(widened(number)) {}
    template <std::floating_point T>
    FormatArg(T number) : value_(static_cast<double>(number)) {}
    template <typename T>
        requires(!std::is_arithmetic_v<T> && !std::is_convertible_v<const T&, QString>
                 && !std::is_same_v<T, QVariant>)
    FormatArg(const T& value) : value_(QVariant::fromValue(value)) {}

    const QVariant& value() const { return value_; }

private:
    template <std::integral T>
    static QVariant widened(T number)
    {
        if constexpr (std::is_signed_v<T> || std::is_same_v<T, bool>)
            return QVariant(static_cast<qint64>(number));
        else
            return QVariant(static_cast<quint64>(number));
    }

    QVariant value_;
};

// Fills a printf-style format string as the system's texts are written:
//   %@   the argument as text ("(null)" for an invalid QVariant; numbers in their
//        shortest decimal form; other metatypes through their QString conversion)
//   %s   the argument as text
//   %d %i %u, also with the length modifiers h hh l ll q z j t (all integers
//        are 64 bits wide here): the argument as an integer; %u reads it unsigned
//   %%   a percent sign
// Flags "-" (left-align), "0" (zero-pad), "+" and " " (sign), a width, and a
// precision (minimum digits for integers, maximum characters for text) apply
// as in printf: "%07lu", "%02ld", "%-5d". "%2$@" takes the second argument.
// A directive without its argument shows "(null)" or 0; an unknown directive
// is copied as it stands.
//   platform::format("%@ for the Period %@", {name, period})
QString format(const QString& formatText, std::initializer_list<FormatArg> arguments);
QString format(const QString& formatText, const QList<FormatArg>& arguments);

} // namespace platform
