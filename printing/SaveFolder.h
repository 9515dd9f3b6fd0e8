#pragma once

#include <QString>

namespace platform {
class PrintOperation;
}

// The folder the export and print panels propose: the one the user saved a
// file into last (the setting "savePath"), else the Documents folder. A "~"
// at its start stands for the home folder; a folder gone since gives the
// Documents folder.
class SaveFolder {
public:
    static QString proposed();
    // The folder of a file saved or printed to: the next one proposed.
    static void remember(const QString& folder);
    // The PDF file a print of the document proposes: its title as an export
    // file name (ExportTableView::exportDefaultFile) in the proposed folder.
    static QString pdfFileFor(const QString& title);
    // Has the print propose that file, and remember the folder printed into.
    static void proposePdfFile(platform::PrintOperation& operation, const QString& title);
};
