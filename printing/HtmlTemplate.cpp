/*
 * Reads document templates from the Qt resources and fills their placeholders in one left-to-right
 * pass, with a pattern shared with placeholders() so both see the same names.
 */
#include "printing/HtmlTemplate.h"

#include <QFile>
#include <QRegularExpression>
#include <QStringList>

namespace {

// The rows' insertion point first: it holds a placeholder of its own.
const QRegularExpression& placeholderPattern()
{
    // The marker matches as the whole comment, so its key in Fillings is detailsMarker rather than
    // "{DETAILS}".
    static const QRegularExpression pattern(QStringLiteral("<!-- \\{DETAILS\\} -->|\\{[A-Za-z0-9_]+\\}"));
    return pattern;
}

} // namespace

QString HtmlTemplate::read(const QString& name)
{
    QFile file(QStringLiteral(":/templates/%1.html").arg(name));
    if (name.isEmpty() || !file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll());
}

QString HtmlTemplate::fill(const QString& html, const Fillings& fillings)
{
    QString filled;
    filled.reserve(html.size());
    qsizetype copied = 0;
    for (const QRegularExpressionMatch& match : placeholderPattern().globalMatch(html)) {
        // Unknown keys are skipped without moving copied, so the next or final slice copies them
        // as written: "Hi {A} {B}" with only {A} filled gives "Hi x {B}".
        const auto filling = fillings.constFind(match.captured());
        if (filling == fillings.cend())
            continue;
        filled += QStringView(html).sliced(copied, match.capturedStart() - copied);
        filled += *filling;
        copied = match.capturedEnd();
    }
    filled += QStringView(html).sliced(copied);
    return filled;
}

QString HtmlTemplate::escaped(const QString& text)
{
    return text.toHtmlEscaped();
}

QStringList HtmlTemplate::placeholders(const QString& html)
{
    QStringList found;
    for (const QRegularExpressionMatch& match : placeholderPattern().globalMatch(html))
        if (!found.contains(match.captured()))
            found.append(match.captured());
    return found;
}
