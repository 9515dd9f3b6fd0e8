#pragma once

#include "datakit/Value.h"
#include "platform/ui/TableColumn.h"
#include "printing/ColumnTexts.h"

#include <QDate>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <optional>

namespace platform {
class SavePanel;
class TabularView;
}

// Exports a list window's table view to a text file in UTF-8:
// comma-separated (file type "csv") or tab-separated (file type "xls"), one
// line per row as the view shows it, ended by a line feed, every field
// enclosed in double quotes. Inside a data field a backslash is doubled and a
// double quote or a line feed gets a backslash before it; separators stay as
// they are. The row of column titles (first, when asked for) and the totals
// lines are enclosed but not escaped. With totals the file ends with two
// lines: the totals (a column's totals label in place of its total), then
// with the label flag the labels under them (each column's label, or its
// title when it has a total but no label), without it an empty line.
//
// The window's export runs a save panel with exportButtonTitle() as its
// prompt, exportDefaultFile() of the list's title as the file name, the folder
// SaveFolder proposes, and allowedFileTypesForFormat() of the chosen
// format; on confirmation it hands over with initWithTitles() and calls
// doExport() with contextInfoForFormat() of the chosen format.
//
// The rows are written in pieces under a progress window, between which the
// application answers; its Cancel abandons the export. The file is written
// whole or not at all: a cancel or a failure leaves a file already there as
// it was, a failure shows an alert on the window. The exported view must
// outlive the export.
class ExportTableView {
public:
    // The contexts of doExport().
    static constexpr const char* exportCSV = "exportCSV";
    static constexpr const char* exportTab = "exportTab";
    // What escapes a backslash, a double quote or a line feed in a data field.
    static constexpr const char* escapeText = "\\";

    // The save panel's prompt.
    static QString exportButtonTitle();
    // "<title>-YYYYMMDD" of the application's today (OpenBook::today()):
    // one file name whatever the title holds. Folder separators, characters
    // reserved on other systems (: * ? " < > |), control characters and a
    // leading dot become "-", line breaks and tabs a blank; a title too long
    // for a file name (255 bytes with the extension) is cut.
    static QString exportDefaultFile(const QString& title);
    static QString exportDefaultFile(const QString& title, const QDate& today);
    // "csv" for the format chooser's item "Comma Separated Values", "xls" for
    // any other.
    static QStringList allowedFileTypesForFormat(const QString& formatTitle);
    // exportCSV for the item "Comma Separated Values", exportTab for any other.
    static QString contextInfoForFormat(const QString& formatTitle);
    // A new save panel of the window's export, owned by `owner`: the prompt,
    // the accessory, the file name of the title, the folder SaveFolder
    // proposes and the file types of the chosen format.
    static platform::SavePanel* exportPanel(QObject* owner, QWidget* accessory, const QString& title,
                                            const QString& formatTitle);

    virtual ~ExportTableView() = default;

    // The titles are the window's title lines, kept for the window but not
    // written. Without a totals dictionary no totals lines are written.
    void initWithTitles(const QStringList& titles, QWidget* docWindow, platform::TabularView* tableView,
                        bool withHeaders, const ColumnTexts& totalLabel, const std::optional<ColumnTexts>& totalColumns,
                        bool columnLabelFlag, const ColumnTexts& columnLabels);
    QStringList titles() const { return titles_; }

    // Writes the file the panel names when the return code is 1 (OK): comma-
    // separated for the context exportCSV, tab-separated for any other.
    void doExport(const platform::SavePanel& panel, int returnCode, const QString& contextInfo);

    // The whole text: the title row, the data rows, the totals.
    QString exportText(const QString& separator, const QString& enclosure, const QString& escape,
                       const QString& lineEnd) const;
    // The data rows from `first` up to `end` (not included), each ended.
    QString rowsText(int first, int end, const QString& separator, const QString& enclosure,
                     const QString& escape, const QString& lineEnd) const;
    // The row of column titles, or the empty text without headers.
    virtual QString printTitlesTerminatedBy(const QString& separator, const QString& enclosure,
                                            const QString& lineEnd) const;
    // The totals and labels lines, or the empty text without totals.
    virtual QString printTotalsTerminatedBy(const QString& separator, const QString& enclosure,
                                            const QString& lineEnd) const;

protected:
    // The value of a cell, from the view's data source.
    virtual Value objectValueForTableColumn(const platform::TableColumn& column, int row) const;
    // A data field escaped and enclosed.
    static QString encodedField(QString text, const QString& separator, const QString& enclosure,
                                const QString& escape, const QString& lineEnd);
    // Fields enclosed as they are and joined.
    static QString enclosedFields(const QStringList& fields, const QString& separator, const QString& enclosure);

    bool headerFlag_ = false;
    bool printTotalColumnLabel_ = false;
    QStringList titles_;
    QPointer<QWidget> docWindow_;
    platform::TabularView* tableView_ = nullptr;
    ColumnTexts totalLabelDict_;
    std::optional<ColumnTexts> totalColumnDict_;
    ColumnTexts totalColumnLabelDict_;

private:
    enum class Outcome { Written, Cancelled, Failed };
    Outcome writeFile(const QString& path, const QString& separator) const;
    void showFailure() const;
};
