#pragma once

#include "platform/ui/PrintPanel.h"
#include "platform/ui/SavePanel.h"
#include "platform/ui/TestResponder.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <functional>
#include <optional>

// For the binaries that link the window layer: what a print or an export
// that a window runs leaves behind, with its panel answered.
namespace quor::test {

// Runs `print` with the print panel answering by printing to `pdf`, and
// waits up to ten seconds for the file (a test failure when nothing is
// printed). `panel`, when given, receives what the panel showed.
inline bool printedToPdfFile(const QString& pdf, const std::function<void()>& print,
                             std::optional<platform::PrintPanel::Shown>* panel = nullptr)
{
    platform::TestResponder<platform::PrintPanel> responder([&](platform::PrintPanel& shown) {
        if (panel)
            *panel = shown.shown();
        shown.printToPdfFile(pdf);
        return int(platform::PrintPanel::OK);
    });
    print();
    QElapsedTimer waited;
    waited.start();
    while (!QFile::exists(pdf) && waited.elapsed() < 10000)
        QCoreApplication::processEvents();
    if (!QFile::exists(pdf)) {
        ADD_FAILURE() << "nothing printed to " << pdf.toStdString();
        return false;
    }
    return true;
}

// As printedToPdfFile, returning the text pdftotext reads from the file
// (the empty text when nothing is printed).
inline QString printedText(const QString& pdf, const std::function<void()>& print,
                           std::optional<platform::PrintPanel::Shown>* panel = nullptr)
{
    if (!printedToPdfFile(pdf, print, panel))
        return {};
    QProcess text;
    text.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    if (!text.waitForFinished(30000) || text.exitCode() != 0) {
        ADD_FAILURE() << "pdftotext failed on " << pdf.toStdString();
        return {};
    }
    return QString::fromUtf8(text.readAllStandardOutput());
}

// Runs `exportList` with the save panel confirming `file` (its folder and
// name), and returns the file's text (a test failure and the empty text when
// nothing was written).
inline QString exportedText(const QString& folder, const QString& name, const std::function<void()>& exportList)
{
    platform::TestResponder<platform::SavePanel> panels([&](platform::SavePanel& panel) {
        panel.setDirectory(folder);
        panel.setNameFieldStringValue(name);
        return int(platform::SavePanel::OK);
    });
    exportList();
    QCoreApplication::processEvents();
    QFile file(folder + QLatin1Char('/') + name);
    if (!file.open(QIODevice::ReadOnly)) {
        ADD_FAILURE() << "nothing exported to " << name.toStdString();
        return {};
    }
    return QString::fromUtf8(file.readAll());
}

// What an export leaves when the user confirms the file name the window
// proposes, only choosing the folder.
struct SuggestedExport {
    QString name; // the panel's file name as proposed, with its extension
    QStringList filesInFolder;
    QString text; // the text of the file under `name` in the folder; empty when there is none
};

// Runs `exportList` with the save panel confirming its own file name in
// `folder`, which should be empty: whatever the export writes there is listed.
inline SuggestedExport exportedUnderSuggestedName(const QString& folder, const std::function<void()>& exportList)
{
    SuggestedExport result;
    platform::TestResponder<platform::SavePanel> panels([&](platform::SavePanel& panel) {
        panel.setDirectory(folder);
        result.name = panel.nameFieldStringValue();
        return int(platform::SavePanel::OK);
    });
    exportList();
    QCoreApplication::processEvents();
    result.filesInFolder = QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System);
    QFile file(QDir(folder).filePath(result.name));
    if (!result.name.isEmpty() && file.open(QIODevice::ReadOnly))
        result.text = QString::fromUtf8(file.readAll());
    return result;
}

} // namespace quor::test
