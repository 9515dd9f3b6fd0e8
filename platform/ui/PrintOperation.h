#pragma once

#include "platform/ui/PrintInfo.h"
#include "platform/ui/PrintPanel.h"
#include "platform/ui/PrintView.h"

#include <QPointer>
#include <QPrinter>
#include <QWidget>

#include <functional>
#include <memory>


namespace platform {

// Prints a view page by page on a copy of a page setup. The print panel comes
// up as a sheet; when the user confirms, each page of the view's range (or of
// the range chosen in the panel) goes on a sheet of its own, placed in the
// middle of the area within the page setup's margins. Pages are drawn at the
// size the view gives them: the page setup's scaling factor belongs to the
// view, and the operation does not apply it again.
//
// The operation keeps itself and its view alive until the panel is answered
// and the pages are printed.
class PrintOperation : public std::enable_shared_from_this<PrintOperation> {
public:
    static std::shared_ptr<PrintOperation> printOperationWithView(std::shared_ptr<PrintView> view,
                                                                  const PrintInfo& printInfo);

    // The file the print panel proposes for a print to PDF, and who hears of
    // the file the pages went to once they are in it.
    void setPdfFile(const QString& path, std::function<void(const QString&)> printedToFile = {});

    // Shows the print panel as a sheet on the window (application-modal
    // without one) and returns at once.
    void runOperationModalForWindow(QWidget* window);

private:
    PrintOperation(std::shared_ptr<PrintView> view, const PrintInfo& printInfo);

    // A printer (or file) that cannot be started prints nothing; an alert on
    // the window says so.
    void printPages();
    void printPage(QPainter& painter, int page);
    void showFailure() const;

    std::shared_ptr<PrintView> view_;
    PrintInfo printInfo_;
    QPrinter printer_;
    PrintPanel panel_;
    QPointer<QWidget> window_;
    std::function<void(const QString&)> printedToFile_;
};

} // namespace platform
