#pragma once

#include "datakit/RVDecimalNumberFormatter.h"
#include "printing/ColumnTexts.h"
#include "platform/ui/OutlineViewDataSource.h"
#include "platform/ui/OutlineViewDelegate.h"
#include "vouchers/JournalListController.h"

#include <memory>
#include <optional>

class QLabel;

namespace platform {
class OutlineView;
}

// The voucher list: the vouchers of every journal in the period as an
// outline. Each voucher header is a top-level item; expanding it shows the
// voucher's lines (read from the book the first time they are needed, then
// kept) with debit and credit in columns of their own, then a blank row. The
// totals are those of every voucher listed (of the search's, while one is in
// force), expanded or not, in the base currency's format: each header carries
// the exact sums of its lines, read for the whole period in one grouped
// statement with the list, and again for a voucher saved.
//
// Loading, the period sheet, New, the search and column menus and deleted
// vouchers are the journal list's. A header row is the voucher as read with
// `vouHiddenJournalType`, `vouHeader` = "Header" and empty `vouSequenceNo`,
// `vouAcctCode`, `vouDebit`, `vouCredit` and `vouRemarks`; once read, its
// lines are its `vouDetails`. A line row holds the line's `vouKey`,
// `vouSequenceNo`, `vouAcctCode`, debit and credit (empty when zero), the
// voucher's journal and month, the account's title as `vouDescription`
// (indented two blanks for a debit, four for a credit) and the line's own
// description as `vouRemarks`.
class VoucherListController : public JournalListController,
                              public platform::OutlineViewDataSource,
                              public platform::OutlineViewDelegate {
    Q_OBJECT

public:
    explicit VoucherListController(const QString& windowNibName = QStringLiteral("VoucherList"),
                                   QObject* parent = nullptr);
    ~VoucherListController() override;

    // The title shown for a line's account: indented four blanks on a credit
    // line, two on any other.
    static QString lineDescription(const QString& accountTitle, bool credit);
    // Reads the header's lines with their account titles in one query on
    // `modeller` and stores them, with the blank row after them, as its
    // `vouDetails`. False with *error (the header left without lines) when
    // the lines cannot be read.
    static bool formatVoucherDetails(Record& header, RVDataModeller& modeller, QString* error);
    // The debit and credit sums of the lines of every voucher meeting the
    // condition on its header (act_vouchers' columns unqualified), one row a
    // voucher: `vouKey`, `linesDebit`, `linesCredit`.
    static QString lineTotalsQuery(const QString& condition, const QString& databaseType);

    void formatRecord(Record& record) const override;
    void redisplayNoOfRowsText() override;
    // Adds up the line sums of every voucher listed.
    void redisplayTotals();
    void handleDoubleClick() override;

    platform::OutlineView* outlineView() const;

    // Outline data source and delegate.
    int numberOfChildrenOfItem(platform::OutlineView* outlineView, const std::optional<Record>& item) override;
    Record child(platform::OutlineView* outlineView, int index, const std::optional<Record>& item) override;
    bool isItemExpandable(platform::OutlineView* outlineView, const Record& item) override;
    Value objectValueForTableColumn(platform::OutlineView* outlineView, const QString& identifier,
                                    const Record& item) override;
    void sortDescriptorsDidChange(platform::OutlineView* outlineView,
                                  const QList<platform::SortDescriptor>& oldDescriptors) override;
    void outlineViewColumnDidMove(platform::OutlineView* outlineView) override;
    // A voucher opened or closed, by the user or by code: the row count and
    // the totals follow (once at the end of an expand-all). A header whose
    // lines could not be read asks for them again when it next expands.
    void outlineViewItemDidExpand(platform::OutlineView* outlineView, const Record& item) override;
    void outlineViewItemDidCollapse(platform::OutlineView* outlineView, const Record& item) override;

    // Outlets.
    QPushButton* btnExpandAll = nullptr;
    QLabel* ttlDebit = nullptr;
    QLabel* ttlCredit = nullptr;
    std::shared_ptr<RVDecimalNumberFormatter> baseCurrencyFormatter;

public slots:
    // Expands every voucher with its lines while the expand-all button is on,
    // collapses every one when it is off.
    void expandOrCollapseAllLevels();
    void printList() override;

protected:
    void awakeFromNib() override;
    bool readRowFigures(Array& rows, RVDataModeller& modeller, QString* error) override;
    std::unique_ptr<ExportTableView> makeExportView() const override;
    void savePanelDidEnd(int returnCode) override;
    void handleLogStatusChangedNotification(const platform::Notification& notification) override;
    void handleVoucherSavedNotification(const platform::Notification& notification) override;
    void handleAccountSavedNotification(const platform::Notification& notification) override;

private:
    // The header's lines, read now when they are not yet; an empty list (and
    // an alert) when they cannot be read, and then they are read again next time.
    Array detailsOf(Record& header);
    // Reads the line sums of the headers meeting the condition into them (a
    // header without lines gets zero); false with *error.
    static bool readLineTotals(const Array& headers, const QString& condition, RVDataModeller& modeller,
                               QString* error);
    // The same for one saved voucher; a failure is shown.
    void readLineTotalsOfSavedVoucher(const Record& header);
    void showLinesUnread(const QString& error);
    ColumnTexts totalLabel() const;
    ColumnTexts totalColumns() const;

    // The connection of an expand-all, so that it reads on one connection.
    std::shared_ptr<RVDataModeller> expansionModeller_;
    // While an expand-all runs, the count and totals wait for its end.
    bool expandingAll_ = false;
};
