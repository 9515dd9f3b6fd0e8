/*
 * Decides which folder the export and print panels propose, from the stored "savePath" setting
 * with Documents as the fallback, and stores the folder of each PDF printed.
 */
#include "printing/SaveFolder.h"

#include "book/SettingKeys.h"
#include "platform/core/Paths.h"
#include "platform/core/UserDefaults.h"
#include "platform/ui/PrintOperation.h"
#include "printing/ExportTableView.h"

#include <QDir>
#include <QFileInfo>

namespace {

// The registered value of "savePath": nothing saved yet.
const QString homeFolder = QStringLiteral("~");

} // namespace

QString SaveFolder::proposed()
{
    QString folder = platform::UserDefaults::standard().stringForKey(SettingKeys::savePath);
    if (folder == homeFolder)
        return platform::Paths::documentsFolder();
    // Only a leading "~/" is expanded: "~/Reports" becomes the home path followed by "/Reports";
    // any other "~" stays as written.
    if (folder.startsWith(homeFolder + QLatin1Char('/')))
        folder = QDir::homePath() + folder.mid(homeFolder.size());
    // A folder removed since it was saved, or a path to a file, falls back to Documents.
    return QFileInfo(folder).isDir() ? QDir::cleanPath(folder) : platform::Paths::documentsFolder();
}

void SaveFolder::remember(const QString& folder)
{
    platform::UserDefaults::standard().setObject(folder, SettingKeys::savePath);
}

QString SaveFolder::pdfFileFor(const QString& title)
{
    return QDir(proposed()).filePath(ExportTableView::exportDefaultFile(title) + QStringLiteral(".pdf"));
}

void SaveFolder::proposePdfFile(platform::PrintOperation& operation, const QString& title)
{
    // The callback stores the file's folder, not the file, so the next proposal can check it with
    // isDir.
    operation.setPdfFile(pdfFileFor(title), [](const QString& file) { remember(QFileInfo(file).absolutePath()); });
}
