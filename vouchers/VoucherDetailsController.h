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

class ChartOfAccountsDataSource;
class VoucherRecordController;

namespace platform {
class NumberFormatter;
class Popover;
} // namespace platform

// The detail lines of the voucher shown in a voucher editor, and the data
// source and delegate of the editor's line table: it loads the stored lines,
// makes new lines with their defaults, adds and removes lines, serves the
// cells and takes the user's edits, lets the user type a line's account code
// or choose the account from the account picker in a popover, and follows
// accounts and cost centres changed in other windows. Every change of the
// lines is told to the editor (VoucherRecordController::fieldDidChange),
// which recomputes its totals.
//
// The editor makes its line controller in code (the journal editors make
// their own subclass) and hands it the table, the row-count text and the
// picker. Column identifiers are line keys; two are treated apart:
// vouAcctCode (a picker cell: a typed code is taken only as the code of a
// detail account the picker lists, which gives the line its title too) and
// vouCostCentre1 (a pop-up of the level-1 cost-centre codes, whose value is
// the line's code).
//
// The keyboard moving through the lines never opens the picker. It opens on
// Add Line, on a click on an account cell, on Alt+Down or F4 there, and when
// Return or Tab ends a typed code that no account has; what is chosen there
// goes to the selected line, and the keyboard back to the table on it.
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
    // The lines the user entered: the lines shown, without a line that Tab
    // started and that is still as it was made (it goes as the keyboard
    // leaves the table).
    Array enteredDetails() const;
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
    // The picker's double click (and Return): the selected line takes the
    // code and title of a detail account, and the popover closes, the table
    // having the keyboard again; a header account opens or closes in the
    // picker instead, which stays. A click on no account closes the popover.
    void handleDoubleClickAcctDataSource(platform::OutlineView* outlineView) override;
    void handleDoubleClickAcctDataSource(const Record& account);
    // The one detail account the picker lists with exactly this code; none
    // when no account or more than one has it, or the book cannot be read.
    std::optional<Record> accountWithCode(const QString& code);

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
    // The lines keep their order: the voucher's sequence.
    bool sortsRows(platform::TableView*) override { return false; }
    void setObjectValue(platform::TableView* tableView, const Value& value, const QString& identifier,
                        int row) override;
    bool textShouldEndEditing(platform::TableView* tableView, const QString& identifier, int row,
                              const QString& text) override;
    void showPickerForTableColumn(platform::TableView* tableView, const QString& identifier, int row,
                                  const QString& text) override;
    // The editor's message line says why.
    void textWasRefused(platform::TableView* tableView, const QString& identifier, int row,
                        const QString& reason) override;
    // Tab into a table without lines starts the first line. Left as it was
    // made, that line is no line: it goes as the keyboard leaves the table,
    // so that Tab past it to Add Line adds nothing.
    bool tableViewAddFirstRow(platform::TableView* tableView) override;
    void tableViewKeyboardDidLeave(platform::TableView* tableView) override;

public slots:
    // Adds a line and opens its account's picker: the user asked for a line.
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
    // Appends a new line and shows it; its row.
    int appendLine();
    // The picker, made on first use.
    ChartOfAccountsDataSource* accountPicker();
    // The line takes a typed account code; false when it refuses the code.
    bool takeTypedCode(int row, const QString& typed);
    // The line takes the account's code and title.
    void setAccount(int row, const Record& account);
    // The row of the line Tab started while it is still as it was made; -1
    // when there is none.
    qsizetype untouchedStartedRow() const;

    QPointer<platform::TableView> table_;
    QPointer<QLabel> noOfRowsText_;
    QStringList costCentreArray_;
    QPointer<ChartOfAccountsDataSource> accountPicker_;
    QPointer<QWidget> accountsView_;
    QPointer<platform::SearchField> searchField_;
    std::unique_ptr<platform::Popover> customPopover_;
    // The line Tab started, until the keyboard leaves the table.
    std::optional<Record> startedLine_;
};
