#pragma once

#include "platform/ui/PrintInfo.h"

#include <QSizeF>
#include <QString>

#include <functional>

class QPrinter;
class QWidget;

namespace platform {

// The print panel: the user chooses the printer, the pages and the copies of
// a print on a printer set up beforehand, or cancels. It runs as a sheet on a
// window; the answer is OK (1) or Cancel (0). Printing to a PDF file, it
// proposes the file set with setPdfFile() and asks before it replaces a file
// that exists.
//
// Tests answer it through TestResponder<PrintPanel>; the responder sends the
// pages to a PDF file with printToPdfFile() before it answers OK.
class PrintPanel {
public:
    enum Response { Cancel = 0, OK = 1 };

    // What the user saw when the panel came up.
    struct Shown {
        QSizeF paperSize; // in points, as the paper lies
        PrintInfo::Orientation orientation = PrintInfo::Portrait;
        int pageCount = 0;
        QString sheetWindowTitle; // empty without a window
        bool asSheet = false;
        QString pdfFile; // the file proposed for a print to PDF; empty for none
        friend bool operator==(const Shown&, const Shown&) = default;
    };
    static constexpr int unansweredResponse = Cancel;
    static constexpr const char* kindName = "print panel";

    // The printer must outlive the panel while it is up.
    PrintPanel(QPrinter& printer, int pageCount);

    // The pages go to this PDF file instead of a printer.
    void printToPdfFile(const QString& path);
    // The file the panel proposes when the user prints to a PDF file.
    void setPdfFile(const QString& path) { pdfFile_ = path; }

    // Brings the panel up as a sheet on `window` (application-modal without
    // a window) and returns at once; `completion` gets the answer, unless the
    // window is gone by then.
    void beginSheetModalForWindow(QWidget* window, std::function<void(int)> completion);

    Shown shown() const;

private:
    QPrinter& printer_;
    int pageCount_;
    QString pdfFile_;
    QWidget* sheetWindow_ = nullptr; // while coming up as a sheet
};

} // namespace platform
