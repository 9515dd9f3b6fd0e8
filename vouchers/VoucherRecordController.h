#pragma once

#include "book/PendingNotifications.h"
#include "datakit/RVDataModeller.h"
#include "datakit/RVDecimalNumberFormatter.h"
#include "datakit/RVMutableOrderedDictionary.h"
#include "platform/core/Notification.h"
#include "platform/ui/WindowController.h"

#include <QDateTime>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

// The voucher editor's controller and the voucher store beneath it: it makes
// new voucher records with their defaults, numbers a voucher at its first
// save, writes a header with its detail lines into act_vouchers and
// act_v_details, deletes a voucher with its lines, tells whether a voucher's
// month is closed, and announces every change (VoucherNotifications.h).
//
// The store's operations need no window: a controller made without showing
// anything never loads its window file, and the period jobs number their
// vouchers with it.
//
// Writes are all or nothing. A save or a delete runs on one connection inside
// one transaction, reading everything it decides on (the running number, the
// stored row, the stored lines) on that connection; its notifications are
// held back and posted only after the commit. On any failure the book is as it
// was, nothing is posted, and the operation returns false with the reason.
// The operations taking a modeller work inside the transaction open on it,
// and their `error` is required and receives the reason of a failure; the
// save and delete among them add their notifications to a PendingNotifications
// for the caller to post after its own commit (a series of repeated vouchers
// saved at once).
//
// A voucher record carries the keys of act_vouchers: `vouKey`,
// `vouJournalType`, `vouType` (numbering type), `vouYear`, `vouMonth`,
// `vouYearMonth`, `vouRunningNo`, `vouRefNo`, `vouTransDate`, `vouStatus`
// ("Created" until stored once, then "Modified", "Closed" or "ReOpened"), ...
//
// The window (VoucherRecordControllerWindow.cpp) shows one voucher with its
// lines (VoucherDetailsController), validates it, saves and deletes it, and
// locks itself while the voucher's month is closed. The journal editors
// subclass it and replace its virtual hooks. Windows open vouchers through
// showVoucherRecordWindow(), which finds an open window of the voucher first.
class VoucherDetailsController;
class QComboBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
namespace platform {
class AmountEditor;
}

class VoucherRecordController : public platform::WindowController {
    Q_OBJECT

public:
    // The editor of a journal: its window file, how to make its controller
    // and how to make a new voucher of the journal.
    struct EditorKind {
        QString windowNibName;
        std::function<VoucherRecordController*(const QString& windowNibName)> make;
        std::function<Record(const Record& seed)> createObjectWithDict;
    };

    explicit VoucherRecordController(const QString& windowNibName = QStringLiteral("VoucherRecord"),
                                     QObject* parent = nullptr);
    ~VoucherRecordController() override;

    // --- Class operations --------------------------------------------------
    // A new voucher from a seed holding `vouJournalType`, `vouYear`,
    // `vouMonth` and optionally `vouCostCentre1`: a new key, numbering type
    // "G", empty reference number, status "Created", the company's base
    // currency at rate 1, dated now in the current month and otherwise at
    // midnight of the month's last day, created and updated now. No running
    // number until the first save.
    static Record createObjectWithDict(const Record& seed);
    // The level-1 cost centre of a new voucher or line: the seed's
    // `vouCostCentre1` when it has that key (an empty text included), else
    // the costCentre1 setting; "ALL" (localized) stands for the first level-1
    // cost centre of the book, or "" when the book has none.
    static QString defaultCostCentreForSeed(const Record& seed);
    // The query of one stored voucher, with one "%@" for the quoted `vouKey`:
    // every column of its act_vouchers row.
    static QString queryString();
    static QString queryStringForKey(const QString& vouKey, const QString& databaseType);
    // The instant a new voucher or a save takes as now: the delegate's today
    // at the current time of day.
    static QDateTime now();
    // The transaction date of a new voucher of a month (the editors' and the
    // period jobs' alike): `now` when the month is that of `now`, else the
    // month's last day.
    static QDateTime transactionDateForMonth(qint64 year, qint64 month, const QDateTime& now);
    // Midnight (local time) of the month's last day.
    static QDateTime lastDayOfMonth(qint64 year, qint64 month);

    // --- The voucher shown -------------------------------------------------
    Record rootObject() const { return rootObject_; }
    void setRootObject(const Record& voucher) { rootObject_ = voucher; }

    // --- Numbering -----------------------------------------------------------
    // The next running number of the voucher's `vouType`, `vouYear` and
    // `vouMonth`, read on `modeller` inside its open transaction, which then
    // holds the number until it ends (VoucherNumbering). std::nullopt with
    // *error when it could not be read.
    std::optional<qint64> getNextRunningNoForVoucher(const Record& voucher, RVDataModeller& modeller,
                                                     QString* error);
    // The reference number of a running number in the voucher's numbering
    // type and month ("G2403/0001"); nothing is read.
    QString generateRefNo(qint64 runningNo, const Record& voucher) const;

    // --- Saving --------------------------------------------------------------
    // The saving copy of a header: a new record with every key of the
    // voucher; a voucher without reference number gets its running number and
    // reference number (read on `modeller`, inside its transaction) and the
    // creating user and time, any other the updating user and time.
    std::optional<Record> createVoucherForSavingFromVoucherObject(const Record& voucher,
                                                                  RVDataModeller& modeller, QString* error);
    // The lines to store for a saving copy: a copy of each edited line that
    // has an account code, with the header's `vouKey` and its position in the
    // edited list as `vouSequenceNo` (gaps kept). The journal editors post
    // their own lines.
    virtual Array createVoucherDetailsForSavingFromVoucher(const Record& savingVoucher, const Array& details);
    // {vouYearMonth, vouAcctCodes}: the saving copy's period and the distinct
    // account codes of the voucher's stored lines (read on `modeller`; a
    // voucher still "Created" has none) and of the saving lines, in the order
    // of first appearance.
    std::optional<Record> getNotificationObjectForVoucher(const Record& savingVoucher,
                                                          const Array& savingDetails,
                                                          RVDataModeller& modeller, QString* error);

    // Saves the voucher with its edited lines on a new connection in one
    // transaction, then posts "VoucherSaved", "VoucherDetailSaved" and
    // "PeriodSaved". A voucher without reference number is numbered; one
    // with the status "Created" is inserted, any other updated where it
    // changed, its lines replaced. False with *error (book unchanged, nothing
    // posted) when anything failed: a stored voucher's row gone, a closed
    // month (for a voucher with a repeat rule, any month from its own on),
    // lines that do not balance or lack an account. A new voucher whose key
    // the book holds already (another process drew it) is saved once more
    // under a new key; the notifications carry the key as written.
    bool saveVoucher(const Record& voucher, const Array& details, QString* error = nullptr);
    // The statements of the save, joining the transaction open on
    // `modeller`: the month lock and the editor's own refusal (checkWrite)
    // first. The payment editor writes its links and note besides; a
    // subclass that overrides this brings the other forms into scope (using).
    virtual bool saveVoucher(const Record& voucher, const Array& details, RVDataModeller& modeller,
                             PendingNotifications& notifications, QString* error);

    // Deletes the voucher and its lines on a new connection in one
    // transaction, then posts "VoucherDeleted", "VoucherDetailSaved" and
    // "PeriodSaved". False with *error (book unchanged, nothing posted) when
    // anything failed, a closed month among it.
    bool saveDeleteVoucher(const Record& voucher, QString* error = nullptr);
    // The statements of the delete, joining the transaction open on
    // `modeller`: the month lock, the editor's own refusal (checkWrite), the
    // rows. The payment editor adds its own; a subclass that overrides this
    // brings the other form into scope (using).
    virtual bool saveDeleteVoucher(const Record& voucher, RVDataModeller& modeller,
                                   PendingNotifications& notifications, QString* error);

    // --- Closed months -------------------------------------------------------
    // The internal repeat frequency of a voucher that does not repeat.
    static inline const QString noRepeat = QStringLiteral("None");
    // Whether the month of rootObject() is closed in act_log; for a voucher
    // that repeats (any frequency other than noRepeat) whether any month from
    // its own month on is closed. A book that cannot be read counts as closed.
    bool isPeriodClosed(const QString& repeatFrequency);
    // The same test for a voucher on `modeller` (inside a write's
    // transaction); `repeating` asks whether any month from the voucher's own
    // on is closed. std::nullopt with *error when act_log could not be read.
    static std::optional<bool> isPeriodClosed(const Record& voucher, bool repeating, RVDataModeller& modeller,
                                              QString* error);
    // The act_log rows that make that test true.
    static QString closedMonthsQuery(const Record& voucher, bool repeating, const QString& databaseType);
    static QString closedPeriodMessage();
    static QString unbalancedMessage();

    // --- The window -----------------------------------------------------------
    // The journal's name in window titles ("General Voucher", "Cash
    // Receipt", ...; a payment by its numbering type once stored); empty for
    // an unknown journal.
    static QString journalNameForVoucher(const Record& voucher);
    // "<journal name> <vouRefNo>" for a stored voucher, "New <journal name>
    // for the Period <vouYearMonth>" for a new one.
    static QString windowTitleForRootObject(const Record& voucher);
    // The editor of a journal type: the general editor for a journal without
    // one of its own. The journal list's New uses the same table.
    static std::optional<EditorKind> editorForJournalType(const QString& journalType);
    // Opens a voucher from any list: brings its open window forward (found by
    // `vouKey`), or reloads the voucher and shows it in the editor of its
    // journal (or the one given). A voucher no longer stored, or a book that
    // cannot be read, is reported in an alert. Returns the window's
    // controller, null when nothing opened.
    static VoucherRecordController* showVoucherRecordWindow(const Record& row,
                                                            const std::optional<EditorKind>& editor = std::nullopt);
    // The open editor of a voucher, null when none is open.
    static VoucherRecordController* windowForVoucherKey(const QString& vouKey);

    // The document names of the print entries for the journal.
    QString printJournalName() const;
    QString printVoucherName() const;

    VoucherDetailsController* voucherDetailsController() const { return voucherDetailsController_; }
    // Formats and reads the window's amounts in the voucher's currency.
    std::shared_ptr<RVDecimalNumberFormatter> vouCurrencyFormatter() const { return vouCurrencyFormatter_; }
    bool periodIsClosed() const { return periodIsClosed_; }
    bool recordDidChange() const { return recordDidChange_; }
    bool repeatFieldDidChange() const { return repeatFieldDidChange_; }
    // The repeat frequency held ("None" for a voucher that does not repeat).
    QString repeatFrequency() const;
    // The voucher's rule as the window holds it: Freq, Interval, Count,
    // Position, oldVouRepeatKey and (for a voucher that had a rule)
    // oldVouTransDate.
    Record repeatRules() const { return repeatRules_; }

    // --- Hooks of the journal editors ----------------------------------------
    // A field or the lines changed: totals and buttons follow.
    virtual void fieldDidChange(QObject* sender);
    // Save is enabled when `flag`, the month is open and the voucher
    // balances; Delete and Print are offered only while Save is not.
    virtual void enableSaveButton(bool flag);
    void enableDeleteButton(bool flag);
    virtual void enablePrintButton(bool flag);
    virtual void redisplayTotals();
    virtual void updateRootObjectView();
    // Reads the edited fields into `voucher`.
    virtual void unloadViewDataToObject(Record& voucher);
    // 0 when the voucher may be saved, else the code of the first failure,
    // whose message is shown with a beep.
    virtual int validateVoucher();
    // The transaction-date tests (3 to 6) and the period test (7) that every
    // editor runs first.
    int validateDateAndPeriod();
    virtual int validateDelete() { return 0; }
    // The objection to printing the posting lines; empty for none.
    virtual QString validatePrint() { return QString(); }
    virtual void performDeleteVoucher();
    // Locks (false) or unlocks the controls under `view`; the line table and
    // the buttons that only show something stay as they are.
    void setScreen(QWidget* view, bool enabled);

    // Validation codes and their messages.
    enum Code { Valid = 0, BadDay = 3, NoMonth = 4, BadYear = 5, BadDate = 6, OtherPeriod = 7, Unbalanced = 8,
                NoRate = 14 };

signals:
    // A print entry asks for a document: its name, the voucher as read back
    // from the window and its lines. The document window answers it.
    void printDocumentRequested(const QString& documentName, const Record& voucher, const Array& details);

public slots:
    // Save (a stored member of a series asks first when a sender is given),
    // delete (after its sheet) and the print entries.
    void saveVoucher(QObject* sender);
    void deleteVoucher();
    void printView();
    void addDetail();
    void deleteDetail();
    // The currency pop-up: the voucher takes the chosen currency, and its
    // amounts show in that currency's format.
    void currencyDidChange();
    // Opens the head of the voucher's series, or brings its window forward.
    void showOriginalRepeatVoucher();
    // The repeat panel: opened by the frequency menu's "Edit...", its
    // display follows the chosen frequency, OK takes the rule.
    void showRepeatVoucherPanel();
    void repeatRulesDidChange(QObject* sender);
    void acceptRepeatVoucherPanel();
    void closeRepeatVoucherPanel();

protected:
    void awakeFromNib() override;
    bool windowShouldClose() override;
    void windowWillClose() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

    // The line controller of the window; the journal editors make their own.
    virtual VoucherDetailsController* makeVoucherDetailsController();
    // Whether the window file holds every outlet of the editor. A window
    // that shows only part of a voucher leaves the rest out; those outlets
    // stay null there instead of counting as missing.
    virtual bool showsWholeVoucher() const { return true; }
    template <typename T>
    T* editorOutlet(const QString& name)
    {
        return showsWholeVoucher() ? outlet<T>(name) : window()->findChild<T*>(name);
    }
    // The voucher's lines could not be read when the window opened.
    virtual void showReadFailure(const QString& reason);
    virtual void initCurrencyFormatters();
    // Whether the voucher balances, judged on the Decimal sums of its lines,
    // and the message of code 8 when it does not.
    virtual bool totalsAreEqual() const;
    virtual QString totalsMessage() const { return unbalancedMessage(); }
    virtual void handleAccountSavedNotification(const platform::Notification&) {}
    virtual void handleCostCentreSavedNotification(const platform::Notification& notification);
    void handleLogStatusChangedNotification(const platform::Notification& notification);
    // The end of editing of a text field.
    void controlTextDidEndEditing(QLineEdit* field);

    // The message line; a failure beeps.
    void showMessage(const QString& message, bool withBeep);
    // A journal editor's own refusal of a save or delete, run inside the
    // write's transaction on `modeller` right after the month lock (also for
    // the other members of a series the write saves or deletes); false with
    // *error refuses it.
    virtual bool checkWrite(const Record& voucher, bool deleting, RVDataModeller& modeller, QString* error)
    {
        return true;
    }
    // Writes the voucher with its lines and, when it has a rule, its series
    // in one transaction.
    bool writeVoucher(const Record& voucher, const Array& details, QString* error);
    // Deletes the voucher and its later occurrences in one transaction.
    bool writeDelete(const Record& voucher, QString* error);
    // Inside the save's transaction: deletes the later members of the old
    // series and writes the new occurrences after the saved voucher, each in
    // its own month. False with *error when anything failed or the rule is
    // not usable.
    bool saveRepeatVouchers(const Record& voucher, const Array& details, RVDataModeller& modeller,
                            PendingNotifications& notifications, QString* error);
    // The members of a series dated after the local day of `after`, oldest
    // first; the head is never among them. *error (required, empty on
    // entry) is filled when they could not be read.
    static Array laterMembers(const QString& repeatKey, const QDateTime& after, RVDataModeller& modeller,
                              QString* error);
    // Inside a transaction: the months of the voucher and of its series'
    // members after `after`, in date order.
    bool lockMonthsOfSeries(const Record& voucher, const QString& repeatKey, const QDateTime& after,
                            RVDataModeller& modeller, QString* error);
    // Inside a transaction: deletes those members, oldest first, each with
    // its notifications; *deleted counts them.
    bool deleteLaterMembers(const QString& repeatKey, const QDateTime& after, RVDataModeller& modeller,
                            PendingNotifications& notifications, QString* error, int* deleted);
    // The repeat panel shown on this window (made on first use).
    QWidget* repeatPanel();
    // Shows the panel's controls for its chosen frequency.
    void setRepeatPanelDisplay();
    // A write that failed: the window stays with the user's input and an
    // alert sheet gives the reason.
    void showWriteFailure(const QString& message, const QString& reason);
    // The voucher as the window shows it, read back into a copy.
    Record voucherFromWindow();

    // Outlets.
    QPointer<QLineEdit> vouKey_, vouJournalType_, vouRefNo_, vouStatus_, vouDescription_, vouYear_, vouMonth_;
    QPointer<QLineEdit> vouTransDay_, vouTransMonth_, vouTransYear_;
    QPointer<QLineEdit> vouIdCreate_, vouIdUpdate_, vouDateCreate_, vouDateUpdate_;
    QPointer<platform::AmountEditor> vouExchangeRate_, ttlDebit_, ttlCredit_;
    QPointer<QPushButton> btnSave_, btnDelete_, btnPrint_, btnAddDetail_;
    QPointer<QComboBox> vouRepeatFreqMenu_, vouCurrencyCode_;
    QPointer<QLabel> message_;
    QPointer<QProgressBar> progress_;

    Record repeatRules_;
    bool periodIsClosed_ = false;
    bool recordDidChange_ = false;
    bool repeatFieldDidChange_ = false;

private:
    void resolveOutlets();
    void observeNotifications();
    void limitTextLengths();
    // Fills the frequency menu and parses the voucher's repeat rule.
    void prepareRepeatMenu();
    // The repeat keys of the voucher from the rule held by the window.
    void writeRepeatRules(Record& voucher) const;

    VoucherDetailsController* voucherDetailsController_ = nullptr;
    std::shared_ptr<RVDecimalNumberFormatter> vouCurrencyFormatter_;
    QPointer<QWidget> repeatPanel_;

protected:
    using Work =
        std::function<bool(RVDataModeller& modeller, PendingNotifications& notifications, QString* error)>;
    // Runs `work` on a new connection in one transaction and posts its
    // notifications after the commit. The columns of the tables written are
    // read before the transaction. When the COMMIT itself failed (a lost
    // connection), a new connection looks whether the book holds the write,
    // named by its first notification: a voucher saved is there (a stored one
    // with the update stamp of this save), a voucher deleted is gone; if so,
    // the write is done and its notifications are posted.
    static bool runOnNewConnection(const Work& work, QString* error);
    // A new connection to the book, or none with the reason in *error.
    static std::shared_ptr<RVDataModeller> connectToBook(QString* error);
    // Whether the book holds the write whose notifications were queued.
    static bool bookHoldsWrite(const PendingNotifications& written, QString* error);

    // One save of a voucher with its lines, as saveWithNewKeysOnce runs it.
    using Save = std::function<bool(const Record& voucher, const Array& details, QString* error)>;
    // Runs `save`; when the book refused a key as taken, runs it once more
    // with copies of the voucher and lines whose new records have new keys.
    bool saveWithNewKeysOnce(const Record& voucher, const Array& details, const Save& save, QString* error);
    // Gives the records a save would insert new keys: the voucher when it is
    // not stored yet ("Created"); the payment editor also its new note.
    virtual void renewKeys(Record& voucher, Array& details);

    // Deletes the voucher's header and lines (read first, for the codes they
    // touch) and queues its "VoucherDeleted", "VoucherDetailSaved" and
    // "PeriodSaved"; no lock taken, no refusal asked.
    static bool deleteVoucherRows(const Record& voucher, RVDataModeller& modeller,
                                  PendingNotifications& notifications, QString* error);
    // Updates the act_vouchers row of `saving` in the columns whose values
    // differ from `stored` (none: nothing runs).
    static bool updateChangedColumns(const Record& stored, Record& saving, RVDataModeller& modeller,
                                     QString* error);

    // Inserts a new header, or updates a stored one where it changed and
    // deletes its lines; the payload of "VoucherSaved" receives the stored
    // row and the header as written. A stored header whose row is gone is a
    // failure.
    static bool writeHeader(Record& savingVoucher, RVDataModeller& modeller, Record& payload, QString* error);
    static bool insertLines(const Array& savingDetails, RVDataModeller& modeller, QString* error);
    // Inserts a row into a table, its columns as the table's schema has them.
    static bool insertRecord(RVDataModeller& modeller, const QString& table, const Record& row, QString* error);
    // Inserts rows into a table, its schema read once for all of them, the
    // statements sent as one text.
    static bool insertRecords(RVDataModeller& modeller, const QString& table, const Array& rows, QString* error);
    // Takes the month lock and refuses a closed month (a voucher with a repeat
    // rule: any month from its own on).
    static bool lockOpenMonth(const Record& voucher, RVDataModeller& modeller, QString* error);
    // Every line has an account, and the debits equal the credits.
    static bool isBalancedPosting(const Array& savingDetails, QString* error);
    // Every text of a header and of its lines fits its column (characters
    // counted as the columns count them); else false with the first field
    // too long and its limit. Nothing is written either way.
    static bool fitsColumns(const Record& savingVoucher, const Array& savingDetails, RVDataModeller& modeller,
                            QString* error);

private:
    Record rootObject_;
};
