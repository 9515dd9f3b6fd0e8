#pragma once

#include "accounts/AccountPickerHost.h"
#include "datakit/RVMutableOrderedDictionary.h"
#include "platform/core/Notification.h"
#include "platform/ui/SearchField.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewDataSource.h"
#include "platform/ui/TableViewDelegate.h"

#include <QLabel>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <memory>

class VoucherRecordController;

namespace platform {
class NumberFormatter;
class Popover;
} // namespace platform

// The detail lines of the voucher shown in a voucher editor, and the data
// source and delegate of the editor's line table: it loads the stored lines,
// makes new lines with their defaults, adds and removes lines, serves the
// cells and takes the user's edits, lets the user choose a line's account
// from the account picker in a popover, and follows accounts and cost centres
// changed in other windows. Every change of the lines is told to the editor
// (VoucherRecordController::fieldDidChange), which recomputes its totals.
//
// The editor makes its line controller in code (the journal editors make
// their own subclass) and hands it the table, the row-count text and the
// picker. Column identifiers are line keys; two are treated apart:
// vouAcctCode (chosen through the picker, never typed) and vouCostCentre1 (a
// pop-up of the level-1 cost-centre codes, whose value is the line's code).
//
// A line record carries the keys of act_v_details (`vouKey`,
// `vouSequenceNo`, `vouAcctCode`, `vouCostCentre1` to `vouCostCentre3`,
// `vouDebit`, `vouCredit` as Decimals, `vouDescription`) and `vouAcctTitle`.
class VoucherDetailsController : public QObject,
                                 public platform::TableViewDataSource,
                                 public platform::TableViewDelegate,
                                 public AccountPickerHost {
    Q_OBJECT

public:
    explicit VoucherDetailsController(VoucherRecordController* editor, QObject* parent = nullptr);
    ~VoucherDetailsController() override;

    // A new line: empty account and description, zero debit and credit,
    // sequence 0, the costCentre1 setting as its cost centre ("ALL" standing
    // for the book's first level-1 cost centre). Subclasses add their keys to
    // the base's line.
    virtual Record createObject() const;

    // Takes the editor's table, its row-count text and the number formatter
    // of its amount columns; observes "AccountSaved" and "CostCentreSaved"
    // and reads the level-1 cost centres once for the pop-up cells.
    virtual void awakeFromNib(platform::TableView* table, QLabel* noOfRowsText,
                              std::shared_ptr<const platform::NumberFormatter> amountFormatter);
    platform::TableView* detailsTableView() const { return table_; }
    Array voucherDetails() const { return voucherDetails_; }
    QStringList costCentreArray() const { return costCentreArray_; }
    platform::Popover* customPopover() const { return customPopover_.get(); }
    QWidget* accountsView() const { return accountsView_; }

    // Loads the voucher's lines, shows them and writes the row count; false
    // with *error when the lines could not be read (the table is then empty).
    bool displayVoucherDetailsForTransaction(const Record& voucher, QString* error);
    // The lines to show for a voucher: the rows of the line query; none for a
    // voucher not yet stored. Subclasses turn stored lines into their form.
    virtual std::optional<Array> getVoucherDetailsForTransaction(const Record& voucher, QString* error);
    // "%d rows displayed" of the table's rows: written at loading and
    // whenever the table gains or loses rows.
    void redisplayNoOfRowsText();

    // Opens the chart-of-accounts picker (made on first use, kept hidden in
    // the window between uses) next to the selected row, searching for `code`.
    void handleEditForAcctCode(const QString& code);
    // The picker's double click: the selected line takes the account's code
    // and title. The popover closes in every case.
    void handleDoubleClickAcctDataSource(platform::OutlineView* outlineView) override;
    void handleDoubleClickAcctDataSource(const Record& account);

    // The records of a change notification ("AccountSaved",
    // "CostCentreSaved"); either may be absent.
    struct Change {
        std::optional<Record> oldObject;
        std::optional<Record> newObject;
    };
    static Change changeOf(const platform::Notification& notification);

    // --- Table data source and delegate ------------------------------------
    int numberOfRowsInTableView(platform::TableView* tableView) override;
    Value objectValueForTableColumn(platform::TableView* tableView, const QString& identifier, int row) override;
    void setObjectValue(platform::TableView* tableView, const Value& value, const QString& identifier,
                        int row) override;
    bool shouldEditTableColumn(platform::TableView* tableView, const QString& identifier, int row) override;

public slots:
    void addDetail();
    void deleteDetail();
    void closePopover();

protected:
    virtual void handleAccountSavedNotification(const platform::Notification& notification);
    virtual void handleCostCentreSavedNotification(const platform::Notification& notification);
    // Tells the editor that the lines changed.
    void linesDidChange();

    VoucherRecordController* editor_;
    Array voucherDetails_;

private:
    QPointer<platform::TableView> table_;
    QPointer<QLabel> noOfRowsText_;
    QStringList costCentreArray_;
    QPointer<QWidget> accountsView_;
    QPointer<platform::SearchField> searchField_;
    std::unique_ptr<platform::Popover> customPopover_;
};
