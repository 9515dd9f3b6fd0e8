#pragma once

// A list window written against the platform layer the way the application's
// windows are: outlets and actions from the window file, a table with a data
// source, a search field, a confirming alert, a period sheet and an export
// through a save panel with an accessory view.

#include "platform/core/NumberFormatter.h"
#include "platform/ui/SavePanel.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewDataSource.h"
#include "platform/ui/TableViewDelegate.h"
#include "platform/ui/WindowController.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <memory>
#include <optional>

namespace platform {
class ImageWell;
class SearchField;
}

class SampleListController : public platform::WindowController,
                              public platform::TableViewDataSource,
                              public platform::TableViewDelegate {
    Q_OBJECT

public:
    // `vouchers`: records with vouRefNo, vouDescription, vouAmount, vouCostCentre1.
    explicit SampleListController(const Array& vouchers);

    // The rows shown: the search result while a search is in force.
    Array records() const { return found_ ? *found_ : vouchers_; }
    QStringList opened() const { return opened_; }
    QString periodFrom() const { return periodFrom_; }
    int changes() const { return changes_; }

    platform::TableView* tableListView = nullptr;
    platform::SearchField* searchField = nullptr;
    platform::ImageWell* imageView = nullptr;
    QLabel* noOfRowsText = nullptr;
    QPushButton* btnDelete = nullptr;
    QPushButton* btnFilter = nullptr;
    QPushButton* btnExport = nullptr;
    QWidget* filterSheetWindow = nullptr;
    QLineEdit* filterSheetFrYear = nullptr;
    QPushButton* btnFilterOK = nullptr;
    QPushButton* btnFilterCancel = nullptr;
    QWidget* exportParamView = nullptr;
    QComboBox* exportFormat = nullptr;
    QCheckBox* exportFieldNames = nullptr;

    int numberOfRowsInTableView(platform::TableView* tableView) override;
    Value objectValueForTableColumn(platform::TableView* tableView, const QString& identifier, int row) override;
    void setObjectValue(platform::TableView* tableView, const Value& value, const QString& identifier,
                        int row) override;
    void sortDescriptorsDidChange(platform::TableView* tableView,
                                  const QList<platform::SortDescriptor>& oldDescriptors) override;
    void tableViewSelectionDidChange(platform::TableView* tableView) override;

public slots:
    void search(QObject* sender);
    void deleteRecord();
    void showFilterSheet();
    void acceptFilterSheet();
    void closeFilterSheet();
    void exportList();
    void selectExportFormat();
    void fieldDidChange();

protected:
    void awakeFromNib() override;

private:
    void redisplayNoOfRowsText();
    void handleDoubleClick();
    QStringList allowedFileTypes() const;
    QString exportText() const;

    Array vouchers_;
    std::optional<Array> found_;
    QStringList opened_;
    QString periodFrom_;
    int changes_ = 0;
    std::shared_ptr<platform::NumberFormatter> amountFormatter_;
    platform::SavePanel* savePanel_ = nullptr;
};
