#pragma once

#include "datakit/RVMutableOrderedDictionary.h"
#include "platform/ui/OutlineView.h"
#include "platform/ui/OutlineViewDataSource.h"
#include "platform/ui/PrintInfo.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewDataSource.h"

#include <QList>
#include <QSizeF>
#include <QString>

#include <gtest/gtest.h>

#include <functional>
#include <ostream>

// Texts show as texts in failure messages.
inline void PrintTo(const QString& text, std::ostream* out)
{
    *out << '"' << text.toStdString() << '"';
}

namespace printingtest {

// Rows of records; each column shows the record's value under its identifier.
struct RecordRows : platform::TableViewDataSource {
    Array records;

    int numberOfRowsInTableView(platform::TableView*) override { return int(records.count()); }
    // A view asks only for the rows it was told of at its last reload.
    Value objectValueForTableColumn(platform::TableView*, const QString& identifier, int row) override
    {
        if (row >= records.count()) {
            ADD_FAILURE() << "asked for row " << row << " of " << records.count();
            return {};
        }
        return records.recordAt(row).objectForKey(identifier);
    }
};

// A tree of records: an item's children are the records of its "children" array.
struct RecordTree : platform::OutlineViewDataSource {
    Array roots;

    int numberOfChildrenOfItem(platform::OutlineView*, const std::optional<Record>& item) override
    {
        return int(childrenOf(item).count());
    }
    Record child(platform::OutlineView*, int index, const std::optional<Record>& item) override
    {
        return childrenOf(item).recordAt(index);
    }
    bool isItemExpandable(platform::OutlineView*, const Record& item) override
    {
        return item.contains(QStringLiteral("children"));
    }
    Value objectValueForTableColumn(platform::OutlineView*, const QString& identifier, const Record& item) override
    {
        return item.objectForKey(identifier);
    }

private:
    Array childrenOf(const std::optional<Record>& item) const
    {
        return item ? item->objectForKey(QStringLiteral("children")).array() : roots;
    }
};

// A paper of this size in points with side margins of 36 points.
platform::PrintInfo paperOfSize(const QSizeF& size);

// A text amount formatted as the windows show money: "#,##0.00;(#,##0.00)".
std::shared_ptr<const platform::ValueFormatter> moneyFormatter();

// The words of a printed PDF with their boxes in points from the page's
// top-left corner, as pdftotext finds them.
struct PrintedWord {
    int page = 0;
    QString text;
    double xMin = 0;
    double yMin = 0;
    double xMax = 0;
};

// An image of a printed PDF: its page, its size in pixels and its
// resolution on the page.
struct PrintedImage {
    int page = 0;
    int width = 0;
    int height = 0;
    int xPpi = 0;
    int yPpi = 0;
    friend bool operator==(const PrintedImage&, const PrintedImage&) = default;
};

// Runs a print whose print panel answers by printing to this PDF file, and
// returns the file's path once it is written (a test failure when nothing is
// printed within ten seconds).
QString printedToPdf(const QString& pdf, const std::function<void()>& print);

int pdfPageCount(const QString& pdf);
QSizeF pdfPageSize(const QString& pdf);
// One page's text laid out as printed (pages count from 1).
QString pdfPageText(const QString& pdf, int page);
QList<PrintedWord> pdfWords(const QString& pdf);
QList<PrintedImage> pdfImages(const QString& pdf);
// The fonts the PDF uses (pdffonts' listing).
QString pdfFonts(const QString& pdf);

} // namespace printingtest
