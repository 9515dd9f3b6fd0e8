/*
 * Adapts the save panel's dialog flow for opening. configure() sets the dialog to choose existing
 * files or a folder, and takeChoice() stores the dialog's selection through setUrls(). Tests
 * answer the panel through TestResponder.
 */
#include "platform/ui/OpenPanel.h"

#include "platform/core/Localization.h"
#include "platform/ui/TestResponder.h"

#include <QDir>
#include <QFileDialog>

namespace platform {

OpenPanel::OpenPanel(QObject* parent) : SavePanel(parent)
{
    setPrompt(L("Open"));
}

void OpenPanel::setUrls(const QStringList& paths)
{
    urls_.clear();
    // Each path is made absolute against the current folder and then cleaned, so "docs/../a.txt"
    // with /tmp current gives /tmp/a.txt.
    for (const QString& path : paths)
        urls_.append(QDir::cleanPath(QDir(path).absolutePath()));
}

std::optional<int> OpenPanel::respondForTest(bool modal)
{
    return modal ? TestResponder<OpenPanel>::respondToModal(*this) : TestResponder<OpenPanel>::respond(*this);
}

void OpenPanel::configure(QFileDialog& dialog) const
{
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    // The panel picks a folder only when it can choose folders but not files; otherwise it picks
    // existing files, one or several.
    if (!canChooseFiles_ && canChooseDirectories_)
        dialog.setFileMode(QFileDialog::Directory);
    else
        dialog.setFileMode(allowsMultipleSelection_ ? QFileDialog::ExistingFiles : QFileDialog::ExistingFile);
}

void OpenPanel::takeChoice(const QFileDialog& dialog)
{
    setUrls(dialog.selectedFiles());
}

} // namespace platform
