#pragma once

#include "app/Launcher.h"
#include "datakit/Decimal.h"
#include "support/TestBook.h"
#include "support/TestImages.h"

#include <QTextDocument>

#include <gtest/gtest.h>

namespace printingtest {

// A small red PNG, 40 by 20 pixels.
inline QByteArray logoPng()
{
    return quor::test::pngImage(40, 20);
}

inline Decimal amount(const char* text)
{
    return Decimal::fromString(QString::fromLatin1(text));
}

// The text an HTML fragment shows, blanks and line breaks as single blanks.
inline QString shownText(const QString& html)
{
    QTextDocument document;
    document.setHtml(html);
    return document.toPlainText().simplified();
}

// A delegate whose data modeller is a fresh book of the back end, for the
// document's reads, with the company record given.
class DocumentBook {
public:
    explicit DocumentBook(const QString& databaseType)
    {
        QString problem;
        book = quor::test::TestBook::create(databaseType, &problem);
        EXPECT_TRUE(book) << problem.toStdString();
        if (book) {
            quor::test::TestBook* opened = book.get();
            OpenBook::setDataModellerProvider([opened] { return opened->newModeller(); });
        }
    }
    ~DocumentBook() { OpenBook::setDataModellerProvider(nullptr); }
    DocumentBook(const DocumentBook&) = delete;
    DocumentBook& operator=(const DocumentBook&) = delete;

    std::unique_ptr<quor::test::TestBook> book;
    Launcher launcher;
};

} // namespace printingtest
