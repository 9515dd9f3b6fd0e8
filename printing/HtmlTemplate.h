#pragma once

#include <QHash>
#include <QString>

// The HTML templates of the documents (":/templates/<name>.html") and their
// filling. A placeholder is a name in braces ("{COMPANY_NAME}"); the rows of
// a document go where the template holds detailsMarker.
//
// Filling is one pass over the template: every placeholder found is replaced
// by its HTML, and what was put in is never searched again, so a value that
// reads like a placeholder stays as typed. Placeholders without a filling
// stay as they are.
class HtmlTemplate {
public:
    // Placeholder (braces included, or detailsMarker) to the HTML put there.
    using Fillings = QHash<QString, QString>;

    static inline const QString detailsMarker = QStringLiteral("<!-- {DETAILS} -->");

    // The template's text in UTF-8; the empty text when there is no such
    // template.
    static QString read(const QString& name);
    static QString fill(const QString& html, const Fillings& fillings);
    // Text as HTML that shows it as it is: markup characters escaped.
    static QString escaped(const QString& text);
    // The placeholders a text holds, each once, in order of appearance.
    static QStringList placeholders(const QString& html);
};
