#include "printing/ExportTableView.h"

#include "book/OpenBook.h"
#include "platform/core/Format.h"
#include "platform/core/Localization.h"
#include "platform/ui/Alert.h"
#include "platform/ui/ProgressWindow.h"
#include "platform/ui/SavePanel.h"
#include "platform/ui/TabularView.h"
#include "printing/SaveFolder.h"

#include <QFileInfo>
#include <QSaveFile>

#include <algorithm>

// A data field: 1. the escape doubled; 2. the enclosure escaped (unless it is
// the escape); 3. line ends escaped; 4. without an enclosure, separators
// escaped; 5. enclosed. Each replacement is literal, over the whole text.
QString ExportTableView::encodedField(QString text, const QString& separator, const QString& enclosure,
                                      const QString& escape, const QString& lineEnd)
{
    text.replace(escape, escape + escape);
    if (escape != enclosure)
        text.replace(enclosure, escape + enclosure);
    text.replace(lineEnd, escape + lineEnd);
    if (enclosure.isEmpty())
        text.replace(separator, escape + separator);
    return enclosure + text + enclosure;
}

namespace {

// Rows exported in one piece of the job: a short moment of work, between two
// of which the application answers.
constexpr int rowsPerPiece = 250;

bool append(QSaveFile& file, const QString& text)
{
    const QByteArray bytes = text.toUtf8();
    return file.write(bytes) == bytes.size();
}

} // namespace

QString ExportTableView::exportButtonTitle()
{
    return L("Export");
}

QString ExportTableView::exportDefaultFile(const QString& title)
{
    return exportDefaultFile(title, OpenBook::today());
}

// Titles hold the user's codes and names, yet the proposed name must stay one
// file in the chosen folder on whatever disk it goes to: folder separators,
// the characters other systems reserve and control characters become "-"
// (a line break or a tab a blank), a leading dot (a hidden file) too, and
// the title is cut after a whole character where the name, with its date and
// an extension of three letters, would pass 255 bytes of UTF-8, the longest
// name file systems take.
QString ExportTableView::exportDefaultFile(const QString& title, const QDate& today)
{
    constexpr qsizetype longestName = 255;
    constexpr qsizetype extension = 4; // ".csv" or ".xls"
    const QString date = QLatin1Char('-') + today.toString(QStringLiteral("yyyyMMdd"));
    const qsizetype room = longestName - extension - date.toUtf8().size();
    static const QString reserved = QStringLiteral("/\\:*?\"<>|");
    QString name;
    qsizetype bytes = 0;
    for (const char32_t character : title.toUcs4()) {
        const QChar::Category category = QChar::category(character);
        QString piece;
        if (category == QChar::Separator_Line || category == QChar::Separator_Paragraph
            || (category == QChar::Other_Control && QChar::isSpace(character)))
            piece = QStringLiteral(" ");
        else if (category == QChar::Other_Control || (character < 0x80 && reserved.contains(QChar(character)))
                 || (name.isEmpty() && character == U'.'))
            piece = QStringLiteral("-");
        else
            piece = QString::fromUcs4(&character, 1);
        bytes += piece.toUtf8().size();
        if (bytes > room)
            break;
        name += piece;
    }
    return name + date;
}

QStringList ExportTableView::allowedFileTypesForFormat(const QString& formatTitle)
{
    return {formatTitle == L("Comma Separated Values") ? QStringLiteral("csv") : QStringLiteral("xls")};
}

QString ExportTableView::contextInfoForFormat(const QString& formatTitle)
{
    return QString::fromLatin1(formatTitle == L("Comma Separated Values") ? exportCSV : exportTab);
}

void ExportTableView::initWithTitles(const QStringList& titles, QWidget* docWindow, platform::TabularView* tableView,
                                     bool withHeaders, const ColumnTexts& totalLabel,
                                     const std::optional<ColumnTexts>& totalColumns, bool columnLabelFlag,
                                     const ColumnTexts& columnLabels)
{
    titles_ = titles;
    docWindow_ = docWindow;
    tableView_ = tableView;
    headerFlag_ = withHeaders;
    totalLabelDict_ = totalLabel;
    totalColumnDict_ = totalColumns;
    printTotalColumnLabel_ = columnLabelFlag;
    totalColumnLabelDict_ = columnLabels;
}

// 1. Only a confirmed panel exports. 2. Its folder becomes the next export's,
// whatever happens to this one. 3. The whole text replaces the file, or the
// alert tells that it could not.
platform::SavePanel* ExportTableView::exportPanel(QObject* owner, QWidget* accessory, const QString& title,
                                                 const QString& formatTitle)
{
    auto* panel = new platform::SavePanel(owner);
    panel->setPrompt(exportButtonTitle());
    panel->setAccessoryView(accessory);
    panel->setNameFieldStringValue(exportDefaultFile(title));
    panel->setDirectory(SaveFolder::proposed());
    panel->setAllowedFileTypes(allowedFileTypesForFormat(formatTitle));
    return panel;
}

void ExportTableView::doExport(const platform::SavePanel& panel, int returnCode, const QString& contextInfo)
{
    if (returnCode != platform::SavePanel::OK)
        return;
    SaveFolder::remember(panel.directory());
    const QString separator = contextInfo == QLatin1String(exportCSV) ? QStringLiteral(",") : QStringLiteral("\t");
    if (writeFile(panel.url(), separator) == Outcome::Failed)
        showFailure();
}

// The file is replaced in one step once the whole text is in: until then the
// text goes to a file of its own beside it, which a cancel or a failure
// removes. A file that exists must be writable. The rows go in pieces under
// a progress window.
ExportTableView::Outcome ExportTableView::writeFile(const QString& path, const QString& separator) const
{
    const QFileInfo existing(path);
    if (existing.exists() && !existing.isWritable())
        return Outcome::Failed;
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return Outcome::Failed;
    const QString enclosure = QStringLiteral("\"");
    const QString escape = QString::fromLatin1(escapeText);
    const QString lineEnd = QStringLiteral("\n");
    bool written = append(file, printTitlesTerminatedBy(separator, enclosure, lineEnd));
    const int rows = tableView_->numberOfRows();
    const bool complete =
        platform::ProgressWindow(L("Exporting"))
            .runInPieces(
                rows,
                [rows](int done) {
                    return platform::format(L("%ld of %ld rows"), {done, rows});
                },
                [&](int done) {
                    const int end = std::min(rows, done + rowsPerPiece);
                    written =
                        written && append(file, rowsText(done, end, separator, enclosure, escape, lineEnd));
                    return written ? end : rows;
                });
    if (!complete) {
        file.cancelWriting();
        return Outcome::Cancelled;
    }
    written = written && append(file, printTotalsTerminatedBy(separator, enclosure, lineEnd));
    return written && file.commit() ? Outcome::Written : Outcome::Failed;
}

void ExportTableView::showFailure() const
{
    platform::Alert alert;
    alert.setMessageText(L("Error"));
    alert.addButtonWithTitle(L("OK"));
    alert.setInformativeText(L("Couldn't replace the file. Be sure that you have the necessary privileges."));
    alert.beginSheetModalForWindow(docWindow_, {});
}

QString ExportTableView::exportText(const QString& separator, const QString& enclosure, const QString& escape,
                                    const QString& lineEnd) const
{
    return printTitlesTerminatedBy(separator, enclosure, lineEnd) +
           rowsText(0, tableView_->numberOfRows(), separator, enclosure, escape, lineEnd) +
           printTotalsTerminatedBy(separator, enclosure, lineEnd);
}

QString ExportTableView::rowsText(int first, int end, const QString& separator, const QString& enclosure,
                                  const QString& escape, const QString& lineEnd) const
{
    QString text;
    const QList<platform::TableColumn> columns = tableView_->tableColumns();
    for (int row = first; row < end; ++row) {
        QStringList fields;
        for (const platform::TableColumn& column : columns) {
            const QString field = column.textFor(objectValueForTableColumn(column, row));
            fields.append(encodedField(field, separator, enclosure, escape, lineEnd));
        }
        text += fields.join(separator) + lineEnd;
    }
    return text;
}

QString ExportTableView::printTitlesTerminatedBy(const QString& separator, const QString& enclosure,
                                                 const QString& lineEnd) const
{
    if (!headerFlag_)
        return {};
    QStringList titles;
    for (const platform::TableColumn& column : tableView_->tableColumns())
        titles.append(column.title);
    return enclosedFields(titles, separator, enclosure) + lineEnd;
}

// 1. Per column its totals label, else its total. 2. With the label flag, per
// column its label, else its title when it has a total; without, nothing.
QString ExportTableView::printTotalsTerminatedBy(const QString& separator, const QString& enclosure,
                                                 const QString& lineEnd) const
{
    if (!totalColumnDict_)
        return {};
    QStringList totals;
    QStringList labels;
    for (const platform::TableColumn& column : tableView_->tableColumns()) {
        const QString& identifier = column.identifier;
        totals.append(totalLabelDict_.value(identifier, totalColumnDict_->value(identifier)));
        const QString title = totalColumnDict_->contains(identifier) ? column.title : QString();
        labels.append(totalColumnLabelDict_.value(identifier, title));
    }
    const QString labelLine = printTotalColumnLabel_ ? enclosedFields(labels, separator, enclosure) : QString();
    return enclosedFields(totals, separator, enclosure) + lineEnd + labelLine + lineEnd;
}

Value ExportTableView::objectValueForTableColumn(const platform::TableColumn& column, int row) const
{
    return tableView_->objectValue(column.identifier, row);
}

QString ExportTableView::enclosedFields(const QStringList& fields, const QString& separator,
                                        const QString& enclosure)
{
    QStringList enclosed;
    for (const QString& field : fields)
        enclosed.append(enclosure + field + enclosure);
    return enclosed.join(separator);
}
