#pragma once

#include "app/ChangedMeanwhile.h"
#include "datakit/RVMutableOrderedDictionary.h"
#include "platform/ui/WindowController.h"

#include <QPointer>
#include <QSet>
#include <QStringList>

#include <memory>
#include <optional>

class AcctRoles;
class ConnectionPanel;
class CurrencyTable;
class Launcher;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class RVDataModeller;
class SetupListController;
class QTabWidget;
class StatusListController;

namespace platform {
class ImageWell;
class OutletResolver;
struct Notification;
} // namespace platform

// The preferences window (window file "Preferences"), of which one exists at
// a time: Launcher::launchPreferences brings it forward by its title.
//
// Its tabs are pages of the tab widget "tabView" in the window file. A tab
// whose logic lives in an object of its own (the accounting periods, the
// currency formats, the cost centres, the special accounts) gets that object
// from this controller, which hands it the window to resolve its outlets and
// actions in; a tab's content is loaded whenever the tab is about to show.
//
// The controller's own tabs:
// - Company: the company record (the delegate's rootObject) with its logo.
//   Each field edits the record's column of its objectName; Save writes the
//   changed columns in one transaction and Revert reads the row again. Save
//   and Revert are enabled while the record differs from the copy taken when
//   it was loaded, or the logo was changed.
// - Reports: the report period and the default level-1 cost centre, each
//   pop-up showing and storing the setting of its name, and whether reports
//   include the retained-earnings vouchers.
// - On the financial-periods tab: the deletion of all vouchers.
//
// Main thread only.
class Preferences : public platform::WindowController {
    Q_OBJECT

public:
    explicit Preferences(QObject* parent = nullptr);
    ~Preferences() override;

    // The localized "Quor Preferences": the window's title, by which the
    // Window menu and Launcher find it.
    static QString windowTitle();

    // The columns of act_company that the company tab edits, each in the
    // field of its name (comLocalCurrency in a pop-up of the book's
    // currencies, the others in text fields).
    static const QStringList companyFieldKeys;

    // Why the edited values of these company columns cannot be stored (a tax
    // percentage that is no number, a first year not of four digits, a month
    // outside 1 to 12); none when they can. Other columns are not checked.
    static std::optional<QString> companyFieldProblem(const Record& record, const QStringList& keys);
    // The most bytes of logo the book's comImage column holds on the
    // modeller's back end, none where the back end refuses what it cannot
    // hold. Bytes travel and are kept as hexadecimal text, two characters a
    // byte: a MySQL/MariaDB blob of 65535 characters holds 32767 bytes, and
    // would cut anything longer in silence.
    // What the user calls a text column of the company record.
    static QString companyFieldName(const QString& column);
    static std::optional<qint64> logoCapacity(RVDataModeller& modeller);
    // The five tables that hold vouchers and what follows from them, in the
    // order they are emptied.
    static const QStringList voucherTables;
    // Empties the voucher tables in one transaction; false with *error when
    // it failed, and then every table is as it was.
    static bool deleteVoucherTables(RVDataModeller& modeller, QString* error);
    // Writes the columns `changed` of `record` into its company row (schema:
    // act_company's), one UPDATE in one transaction. With `read` (the row as
    // the window read it), those columns must still hold what `read` holds,
    // or nothing is written (ChangedMeanwhile); without, the columns are
    // written over whatever the row holds. No change writes nothing.
    static ChangedMeanwhile::Outcome storeCompanyRecord(RVDataModeller& modeller, const Record& record,
                                                        const std::optional<Record>& read,
                                                        const QStringList& changed, const Array& schema,
                                                        QString* error);

    QWidget* prefsWindow() { return window(); }
    QTabWidget* tabView() const { return tabView_; }
    StatusListController* statusListController() const { return statusListController_; }
    CurrencyTable* currencyTable() const { return currencyTable_; }
    SetupListController* setupListController() const { return setupListController_; }
    AcctRoles* acctRoles() const { return acctRoles_; }
    ConnectionPanel* connectionPanel() const { return connectionPanel_; }

    // The window's outlets and those of every tab, each resolved in its own
    // pane (tabs share names of message lines, row counts and buttons).
    QStringList missingOutlets() const;

    // Loads the content of the tab at `index` before it shows, by its label:
    // "Financial Periods" reads the month list again; "Special Accounts" the
    // roles and the cost centres (unless the list holds a row not stored
    // yet); "Company" shows the stored record again unless it holds edits.
    void tabViewWillSelectTabViewItem(int index);

    // Whether the company record shows edits or a logo change not saved yet,
    // the currency tab a format typed and not saved, or the cost-centre list
    // a row not stored yet: closing the window asks first. The edits live in
    // the window's own copies, so a window that closes without saving them
    // leaves the delegate's record, the one every window reads, as stored.
    bool hasUnsavedChanges() override;
    bool savesBeforeClosing() const override { return true; }
    // The company record, the currency format on display and the cost
    // centres, each as its own Save stores it; a cost centre that cannot be
    // stored yet is named on its tab.
    bool saveBeforeClosing() override;

    // Brings the connection tab to the front with `text` in its message line
    // (why no book is in use, and what to do).
    void showConnection(const QString& text);

    // Clamps the report period to the delegate's year list, shows and stores
    // it, and refills the cost-centre pop-up.
    void updatePeriodPreferences();
    // Writes the titles selected in the four period pop-ups into their
    // settings.
    void savePeriodPreferencesToUserDefaults();

    // Outlets.
    QPointer<QLabel> message;
    QPointer<QPushButton> btnSave;
    QPointer<QPushButton> btnRevert;
    QPointer<platform::ImageWell> imageView;
    QPointer<QComboBox> fromYear;
    QPointer<QComboBox> fromMonth;
    QPointer<QComboBox> toYear;
    QPointer<QComboBox> toMonth;
    QPointer<QComboBox> costCentre1;
    QPointer<QCheckBox> showRetainedEarningsCheckbox;
    QPointer<QLabel> databaseExportMessage;

public slots:
    // Writes the changed columns of the company record in one transaction,
    // after checking the edited numeric fields and the logo's size, and only
    // while the stored row still holds in them what the window read; a
    // failure is shown and the edits stay, a change made meanwhile is asked
    // about (ChangedMeanwhile).
    void saveRecord();
    // Reads the company row again and shows it.
    void revertRecord();
    // A company field changed: the record follows it; Save and Revert are
    // enabled exactly while the record differs from its loaded copy.
    void controlTextDidChange();
    // The logo changed: Save and Revert are enabled.
    void fieldDidChange();
    // Takes the logo out of the well.
    void clearImage();
    // The report period becomes this month.
    void setToCurrentPeriod();
    // A period pop-up was chosen.
    void periodDidChange();
    // The cost-centre pop-up was chosen.
    void costCentreDidChange();
    // The retained-earnings check box was clicked.
    void showRetainedEarningsDidChange();
    // Asks, then closes every other window and empties the voucher tables.
    void deleteAllVouchers();

protected:
    void awakeFromNib() override;
    void windowDidLoad() override;
    void windowWillClose() override;

private:
    Launcher* launcher() const;
    void resolveCompanyOutlets();
    void observeNotifications();
    void stopObserving();
    // Shows the delegate's company record in the fields and the well, and
    // forgets edits and logo changes.
    void showCompanyRecord();
    // Copies the fields the user edited into the window's copy of the record.
    void applyEdits();
    // Whether the window's copy, with the edits applied, differs from the
    // record as read, or the logo changed.
    bool companyRecordChanged();
    // saveRecord(); `overwrite`: the user chose to write over a change made
    // meanwhile.
    void storeRecord(bool overwrite);
    void askAboutChangeMeanwhile();
    void enableSaveAndRevert(bool enabled);
    void showMessage(const QString& text);
    void fillCostCentres();
    void storeCostCentre();
    void handleCostCentreSavedNotification(const platform::Notification& notification);
    void performDeletion();
    // The deletion itself, once every other window closed (`othersClosed`).
    void deleteVouchersOnceAlone(bool othersClosed);
    void showAlert(const QString& messageText, const QString& informativeText);

    QTabWidget* tabView_ = nullptr;
    StatusListController* statusListController_ = nullptr;
    CurrencyTable* currencyTable_ = nullptr;
    SetupListController* setupListController_ = nullptr;
    AcctRoles* acctRoles_ = nullptr;
    ConnectionPanel* connectionPanel_ = nullptr;

    QWidget* companyTab_ = nullptr;
    std::unique_ptr<platform::OutletResolver> companyOutlets_;
    // The company fields by column.
    QList<std::pair<QString, QWidget*>> companyFields_;
    // The company record as the window read it (the delegate's when shown),
    // and the window's own copy that the fields edit: no other window sees
    // an edit before it is saved.
    std::optional<Record> companyRead_;
    std::optional<Record> companyEdit_;
    // The columns the user edited since the record was shown.
    QSet<QString> editedKeys_;
    // Whether the user put a logo into the well or took it out since the
    // record was shown; an unchanged logo keeps its stored bytes.
    bool logoChanged_ = false;
};
