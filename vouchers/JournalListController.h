#pragma once

#include "accounts/AccountPickerHost.h"
#include "accounts/PeriodSheet.h"
#include "datakit/RVMutableOrderedDictionary.h"
#include "platform/ui/MenuItem.h"
#include "platform/ui/TableColumn.h"
#include "platform/ui/TableViewDataSource.h"
#include "platform/ui/TableViewDelegate.h"
#include "platform/ui/WindowController.h"

#include <QHash>
#include <QMap>
#include <QString>

#include <memory>
#include <optional>

class DebtorsCreditorsDataSource;
class ExportTableView;
class PrintHandler;
class RVDataModeller;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;

namespace platform {
class DateFormatter;
class OutlineView;
class SavePanel;
class SearchField;
class TabularView;
class TableView;
struct Notification;
}

// A journal list: the voucher headers of one journal ("GE", "CP", "CR", "AP",
// "AR", "PA"), or of all journals (the empty type), whose month lies within a
// period of months, in date and reference order. From it the user searches and
// sorts, narrows the period, starts a new voucher in the period's last month,
// opens a voucher by double-click, prints and exports the list. An open list
// follows the voucher editors, the account maintenance and the period jobs
// through their notifications; it reads the book only when its window loads
// and after a new period is accepted.
//
// The window file is the constructor's argument: "JournalList" for the five
// journals, "PaymentList" for "PA" (whose New asks for the debtor or creditor
// first). The table `tableListView` is held as a TabularView, so that the
// voucher list puts an outline there and inherits the rest.
//
// Each row is a voucher header as read with three display keys added
// (formatRecord): `vouAmount`, `vouAcctCode` and `vouChequeNo`.
class JournalListController : public platform::WindowController,
                              public platform::TableViewDataSource,
                              public platform::TableViewDelegate,
                              public AccountPickerHost {
    Q_OBJECT

public:
    explicit JournalListController(const QString& windowNibName = QStringLiteral("JournalList"),
                                   QObject* parent = nullptr);
    ~JournalListController() override;

    // --- Class operations ----------------------------------------------------
    // Every column of the vouchers of the period (a six-digit year-month each
    // end; one month reads with an equality), of the journal unless it is
    // empty, by `vouTransDate` then `vouRefNo`. The values are quoted for the
    // back end. The cost centre narrows nothing.
    static QString queryStringForJournalType(const QString& journalType, const QString& periodFrom,
                                             const QString& periodTo, const QString& costCentre,
                                             const QString& databaseType);
    // The condition of that query on act_vouchers, its columns named with the
    // qualifier ("v." for a join, empty for the table alone).
    static QString conditionForJournalType(const QString& journalType, const QString& periodFrom,
                                           const QString& periodTo, const QString& databaseType,
                                           const QString& qualifier);
    // "<journal name> for the Period <from>", or "... <from> to <to>".
    static QString windowTitleForJournalType(const QString& journalType, const QString& periodFrom,
                                             const QString& periodTo, const QString& costCentre);
    // The journal's name in titles: "General Vouchers", ..., "Voucher List"
    // for all journals, empty for an unknown type.
    static QString journalNameForType(const QString& journalType);

    // --- Properties ------------------------------------------------------------
    QString journalType() const { return journalType_; }
    // Before the window loads.
    void setJournalType(const QString& journalType) { journalType_ = journalType; }
    QString periodFrom() const { return periodFrom_; }
    QString periodTo() const { return periodTo_; }
    QString costCentre1() const { return costCentre1_; }
    // The rows read for the period.
    Array recordsFromFile() const { return recordsFromFile_; }
    // The rows of the search in force, none without one.
    std::optional<Array> recordsFromSearch() const { return recordsFromSearch_; }
    // What the table shows: the search's rows while a search is in force.
    Array records() const { return recordsFromSearch_ ? *recordsFromSearch_ : recordsFromFile_; }
    // The table's columns as the window loaded them, by header title.
    QMap<QString, platform::TableColumn> dictionaryOfTableColumns() const { return dictionaryOfTableColumns_; }
    PrintHandler* printHandler() const { return printHandler_.get(); }
    ExportTableView* exportView() const { return exportView_.get(); }
    platform::SavePanel* savePanel() const { return savePanel_; }

    // --- The list ----------------------------------------------------------------
    // Reads the period's vouchers. A failure shows its reason in an alert,
    // and the row-count line says that the list could not be read: no rows
    // are shown as if the period held none. Once the book answers again
    // after it did not, a list that could not be read reads it again.
    void loadRecords();
    // Whether the last reading failed (nothing read is shown).
    bool readFailed() const { return readFailed_; }
    // Adds the display keys to a header as read.
    virtual void formatRecord(Record& record) const;
    // New is enabled exactly when the list was read, the book answers and
    // the period's last month is not closed (a book that cannot be read
    // counts as closed).
    void setButtonStatus();
    virtual void redisplayNoOfRowsText();
    // The table's double action: opens the selected row's voucher.
    virtual void handleDoubleClick();

    // --- Search and column menus ---------------------------------------------------
    void setUpColumnMenus();
    // The key of the selected row's voucher; none without a selection.
    std::optional<QString> markCurrentRecordInTable() const;
    // Selects and scrolls to the first row of that voucher, or deselects.
    void selectCurrentRecordInTable(const std::optional<QString>& vouKey);
    // The text a row's value is searched in: a decimal in plain text, an
    // integer in digits, a date through the locale's date format on its local
    // day, a text as it is; nothing for a missing or null value.
    static QString searchTextForValue(const Value& value, const platform::DateFormatter& dates);

    // --- Table data source and delegate ----------------------------------------
    int numberOfRowsInTableView(platform::TableView* tableView) override;
    Value objectValueForTableColumn(platform::TableView* tableView, const QString& identifier, int row) override;
    void sortDescriptorsDidChange(platform::TableView* tableView,
                                  const QList<platform::SortDescriptor>& oldDescriptors) override;
    void tableViewColumnDidMove(platform::TableView* tableView) override;

    // --- The debtor/creditor sheet's picker ----------------------------------------
    // The account chosen in the picker goes into the code field; a
    // double-click also accepts the sheet.
    void outlineViewSelectionDidChange(platform::OutlineView* outlineView);
    void handleDoubleClickDebtorsCreditorsDataSource(platform::OutlineView* outlineView) override;
    DebtorsCreditorsDataSource* arapPicker() const { return arapPicker_; }

    // --- Outlets -------------------------------------------------------------------
    platform::TabularView* tableListView = nullptr;
    QLabel* noOfRowsText = nullptr;
    QProgressBar* progress = nullptr;
    platform::SearchField* searchField = nullptr;
    QPushButton* btnNew = nullptr;
    QWidget* filterSheetWindow = nullptr;
    QComboBox* filterSheetFrYear = nullptr;
    QComboBox* filterSheetToYear = nullptr;
    QComboBox* filterSheetFrMonth = nullptr;
    QComboBox* filterSheetToMonth = nullptr;
    QWidget* arapFilterSheet = nullptr;
    QLineEdit* arapSheetAcctCode = nullptr;
    QComboBox* arapSheetCurrency = nullptr;
    QLabel* arapSheetMessage = nullptr;
    QPushButton* btnArapSheetOK = nullptr;
    // Where the sheet places the debtors-and-creditors picker.
    QWidget* arapPickerView = nullptr;
    QWidget* exportParamView = nullptr;
    QComboBox* exportFormat = nullptr;
    QCheckBox* exportFieldNames = nullptr;
    QCheckBox* exportTotals = nullptr;

public slots:
    void newVoucher();
    void showFilterSheet();
    void acceptFilterSheet();
    void closeFilterSheet();
    void savePeriodPreferencesToUserDefaults();
    void showArapSheet();
    void setArapSheetButtonStatus();
    void acceptArapSheet();
    void closeArapSheet();
    virtual void printList();
    virtual void exportList();
    void selectExportFormat();
    // The search field's action: filters the list by its text.
    void search();

protected:
    void awakeFromNib() override;
    void windowDidLoad() override;
    void windowWillClose() override;

    // The table as a table view; null when it is an outline.
    platform::TableView* tableView() const;
    // A new voucher from a seed in its journal's editor; a voucher of the
    // list in its window or in the editor of `journalType`. A journal without
    // an editor beeps.
    void openNewVoucher(const Record& seed);
    void openVoucher(const Record& row, const QString& journalType);
    // Adds to the rows just read what the list reads besides, on the same
    // connection; false with *error when it cannot be read. Nothing here.
    virtual bool readRowFigures(Array& rows, RVDataModeller& modeller, QString* error);
    // The window's export object: a table's export here.
    virtual std::unique_ptr<ExportTableView> makeExportView() const;
    // Hands the chosen file to the export object.
    virtual void savePanelDidEnd(int returnCode);

    virtual void handleLogStatusChangedNotification(const platform::Notification& notification);
    virtual void handleVoucherSavedNotification(const platform::Notification& notification);
    void handleVoucherDeletedNotification(const platform::Notification& notification);
    virtual void handleAccountSavedNotification(const platform::Notification& notification);

    // The rows sorted by the table's descriptors, or by date and reference.
    void sortRecords();
    // Whether a voucher month (six digits) lies within the period.
    bool isWithinPeriod(const QString& yearMonth) const;
    // What an "AccountSaved" update changes: the old code, the new code and
    // title. None for an insert or a deletion.
    struct AccountChange {
        QString oldCode;
        Value newCode;
        QString newTitle;
    };
    static std::optional<AccountChange> accountChange(const platform::Notification& notification);
    // The header a "VoucherSaved" brings, with the display keys, in place of
    // its row or added; none when the voucher left the journal or the period
    // (its row, if any, is then removed).
    std::optional<Record> acceptSavedVoucher(const platform::Notification& notification);
    // Puts a saved header in place of the row of its key, or appends it, in
    // the list shown and, during a search, in the full list.
    void replaceOrAppend(const Record& header);
    // The first row of the list shown holding that key, or -1.
    int rowOfVoucherKey(const QString& vouKey) const;
    // Shows the row and selects it.
    void selectRow(int row);
    // The rows changed: their searched texts are made anew.
    void forgetSearchTexts() { searchTexts_.clear(); }

    Array recordsFromFile_;
    std::optional<Array> recordsFromSearch_;
    std::unique_ptr<PrintHandler> printHandler_;

private:
    void searchFieldMenuSelect(const platform::MenuItem& item);
    void columnMenuSelect(const platform::MenuItem& item);
    // The rows of the full list matching the field's text in the scope.
    Array matchingRecords(const QString& text) const;
    // A row's searched texts, made once per reading of the row.
    const QHash<QString, QString>& searchTextsOfRow(const Record& row) const;
    QString searchScope() const;
    void resolveOutlets();
    void placeArapPicker();
    // Whether the period sheet's two years have four digits; else a beep.
    bool sheetHasFourDigitYears() const;
    void setUpFormatters();
    void observeNotifications();

    QString journalType_;
    QString periodFrom_;
    QString periodTo_;
    QString costCentre1_;
    PeriodSheet periodSheet_;
    QMap<QString, platform::TableColumn> dictionaryOfTableColumns_;
    std::unique_ptr<ExportTableView> exportView_;
    platform::SavePanel* savePanel_ = nullptr;
    DebtorsCreditorsDataSource* arapPicker_ = nullptr;
    // By row identity; forgotten whenever rows are read or changed.
    mutable QHash<const void*, QHash<QString, QString>> searchTexts_;
    bool readFailed_ = false;
};
