#pragma once

#include "datakit/RVDataModeller.h"
#include "datakit/RVDecimalNumberFormatter.h"
#include "datakit/RVMutableOrderedDictionary.h"
#include "platform/core/Notification.h"
#include "platform/ui/WindowController.h"
#include "vouchers/RepeatRule.h"
#include "vouchers/VoucherStore.h"

#include <QDateTime>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

// The voucher editor's controller: it shows one voucher with its lines
// (VoucherDetailsController), validates it, saves and deletes it through the
// voucher store (VoucherStore) and locks itself while the voucher's month is
// closed. It gathers the input, calls the store and shows the result: a
// write that failed keeps the window open with the user's input and the
// reason.
//
// A voucher record carries the keys of act_vouchers: `vouKey`,
// `vouJournalType`, `vouType` (numbering type), `vouYear`, `vouMonth`,
// `vouYearMonth`, `vouRunningNo`, `vouRefNo`, `vouTransDate`, `vouStatus`
// ("Created" until stored once, then "Modified", "Closed" or "ReOpened"), ...
//
// The journal editors subclass it, replace its virtual hooks and supply the
// store's hooks of their journal (journal()). Windows open vouchers through
// showVoucherRecordWindow(), which finds an open window of the voucher first.
class VoucherDetailsController;
class QComboBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QShortcut;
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
    // The transaction date of a new voucher of a month (the editors' and the
    // period jobs' alike): `now` when the month is that of `now`, else the
    // month's last day.
    static QDateTime transactionDateForMonth(qint64 year, qint64 month, const QDateTime& now);
    // Midnight (local time) of the month's last day.
    static QDateTime lastDayOfMonth(qint64 year, qint64 month);

    // --- The voucher shown -------------------------------------------------
    Record rootObject() const { return rootObject_; }
    void setRootObject(const Record& voucher) { rootObject_ = voucher; }

    // --- Saving ------------------------------------------------------------------
    // The store's hooks of the editor's journal: the general journal here.
    virtual std::shared_ptr<VoucherStore::Journal> journal() const;
    // The posting lines of a voucher as the journal would store them, read
    // on a new connection; one line without an account when they cannot be
    // made (the Shift form of Print shows them).
    Array createVoucherDetailsForSavingFromVoucher(const Record& savingVoucher, const Array& details);

    // --- Closed months -------------------------------------------------------
    // The internal repeat frequency of a voucher that does not repeat.
    static inline const QString& noRepeat = RepeatRule::none;
    // Whether the month of rootObject() is closed in act_log; for a voucher
    // that repeats (any frequency other than noRepeat) whether any month from
    // its own month on is closed. A book that cannot be read counts as closed.
    bool isPeriodClosed(const QString& repeatFrequency);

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
    // A new voucher made from `seed` in the editor of its journal, shown;
    // null when no editor serves the journal.
    static VoucherRecordController* openNewVoucher(const Record& seed);

    // The document names of the print entries for the journal.
    QString printJournalName() const;
    QString printVoucherName() const;

    VoucherDetailsController* voucherDetailsController() const { return voucherDetailsController_; }
    // Formats and reads the window's amounts in the voucher's currency.
    std::shared_ptr<RVDecimalNumberFormatter> vouCurrencyFormatter() const { return vouCurrencyFormatter_; }
    bool periodIsClosed() const { return periodIsClosed_; }
    bool recordDidChange() const { return recordDidChange_; }
    // Whether the window shows another voucher than it opened with (the
    // voucher as stored, or a new voucher's seed), whether it can be saved
    // yet or not, or Save was ever offered: closing it asks first. A field
    // the keyboard only passed through, and a line Tab started and left as
    // it was made, change nothing; an amount typed and refused, still shown,
    // counts.
    bool hasUnsavedChanges() override;
    // While the month is closed nothing can be saved: closing says so.
    CloseQuestion closeQuestion() const override;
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
    // The message line; a failure beeps.
    void showMessage(const QString& message, bool withBeep);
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
    // What keeps a voucher that passes validation from being saved yet: a
    // line without an account. Empty when nothing does.
    virtual QString saveObjection();
    // The Save key while Save is off: the message line says why, with a
    // beep (the closed month, the first rule validation refuses, else the
    // objection); a voucher with nothing to object to keeps quiet. Nothing
    // is written and the window keeps what it shows.
    void explainWhySaveIsOff();
    // The transaction-date tests (3 to 6) and the period test (7) that every
    // editor runs first.
    int validateDateAndPeriod();
    virtual int validateDelete() { return 0; }
    // The objection to printing the posting lines; empty for none.
    virtual QString validatePrint() { return QString(); }
    virtual void performDeleteVoucher();
    // Locks (false) the controls under `view` that are its window's own (an
    // alert or a sheet up on it keeps its buttons), or unlocks (true) what
    // the lock took under it, as it was; the line table and the buttons that
    // only show something stay as they are.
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
    void windowDidLoad() override;
    void windowWillClose() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

    // The line controller of the window; the journal editors make their own.
    virtual VoucherDetailsController* makeVoucherDetailsController();
    // Whether the window file holds every outlet of the editor. A window
    // that shows only part of a voucher leaves the rest out; those outlets
    // stay null there instead of counting as missing.
    virtual bool showsWholeVoucher() const { return true; }
    // The outlets of the general editor that this journal's window has no
    // use for (a journal without line entry or repeats); they stay null.
    virtual QStringList outletsLeftOut() const { return {}; }
    template <typename T>
    T* editorOutlet(const QString& name)
    {
        return showsWholeVoucher() && !outletsLeftOut().contains(name) ? outlet<T>(name)
                                                                         : window()->findChild<T*>(name);
    }
    // The voucher's lines could not be read when the window opened.
    virtual void showReadFailure(const QString& reason);
    virtual void initCurrencyFormatters();
    // Whether the voucher balances, judged on the Decimal sums of its lines,
    // and the message of code 8 when it does not.
    virtual bool totalsAreEqual() const;
    virtual QString totalsMessage() const { return VoucherStore::unbalancedMessage(); }
    virtual void handleAccountSavedNotification(const platform::Notification&) {}
    virtual void handleCostCentreSavedNotification(const platform::Notification& notification);
    void handleLogStatusChangedNotification(const platform::Notification& notification);
    // The window locked while the voucher's month is closed, and the message
    // line saying why; unlocked as it was once the month is open again.
    void lockForClosedPeriod(bool closed);
    // The end of editing of a text field.
    void controlTextDidEndEditing(QLineEdit* field);

    // The repeat panel shown on this window (made on first use).
    QWidget* repeatPanel();
    // Shows the panel's controls for its chosen frequency.
    void setRepeatPanelDisplay();
    // Lists the dates of the series the panel's rule gives.
    void showRepeatDates();
    // Those dates, this voucher's first: none while the rule or the
    // voucher's date is incomplete, or with *error when the series would
    // run past the last year a book can hold.
    std::optional<QList<QDate>> repeatPanelDates(QString* error);
    // A write that failed: the window stays with the user's input and an
    // alert sheet gives the reason.
    void showWriteFailure(const QString& message, const QString& reason);
    // The voucher as the window shows it, read back into a copy.
    Record voucherFromWindow();
    // The same for a document: it carries the status the voucher has, where
    // reading the fields back gives a stored voucher the status a save would.
    Record voucherForDocument();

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
    // The window's Save key, which the Save button loses while it is off,
    // reaches explainWhySaveIsOff() instead; it is on exactly while the
    // button is off (see eventFilter), so the two never compete for it.
    void offerSaveKeyWhileSaveIsOff();
    // Gives back what the lock took under `view` (see setScreen).
    void unlockScreen(QWidget* view);
    // Whether every amount field and cell editor of the window holds an
    // amount it takes; the first that does not says why and takes the
    // keyboard.
    bool amountsMayEndEditing();
    // Whether an amount field or cell editor shows typing it refuses.
    bool showsRefusedAmount();
    // Fills the frequency menu and parses the voucher's repeat rule.
    void prepareRepeatMenu();
    // The repeat keys of the voucher from the rule held by the window.
    void writeRepeatRules(Record& voucher) const;
    // Saves the voucher with its lines and, when it has a rule or the rule
    // was changed, its series, through the store.
    bool writeVoucher(const Record& voucher, const Array& details, QString* error);
    // A save refused because the voucher was saved elsewhere after this
    // window read it: the message line says who saved it and when, and a
    // sheet offers Reload (the voucher as stored now, in this window's place;
    // what was typed here goes) and Keep My Version (after a second question,
    // this version over the stored one). False when the refusal had another
    // reason.
    bool answerChangedElsewhere(const QString& reason);
    void reloadStoredVoucher();
    void confirmKeepingThisVersion(const Record& stored);

    // What the window shows of the voucher: its fields read back, the lines
    // entered, and what a field shows that the voucher cannot take: the
    // transaction date as typed when it names no day, an amount by its value
    // or, while it names none, by its text ("(50" or a negative one a side
    // of a payment leaves out), any other field by its text.
    struct Shown {
        Record voucher;
        Array lines;
        QString unreadableDate;
        QStringList fields;
    };
    Shown shown();
    // Whether the window shows the voucher as it opened. The status is left
    // out: it follows the month, and reading back a stored voucher turns
    // "Created" into "Modified".
    bool showsAsOpened();
    void rememberShownAsOpened();
    // Accounts and cost centres changed in other windows change the lines
    // and fields as they change the book; a window untouched before stays
    // untouched.
    void watchChangesElsewhere();

    VoucherDetailsController* voucherDetailsController_ = nullptr;
    std::shared_ptr<RVDecimalNumberFormatter> vouCurrencyFormatter_;
    QPointer<QWidget> repeatPanel_;
    QPointer<QShortcut> saveKey_;
    Record rootObject_;
    // The text field of the window that last took the keyboard, and its text
    // then: one the keyboard only passed through ends its editing unchanged
    // (see controlTextDidEndEditing).
    QPointer<QLineEdit> enteredField_;
    QString enteredText_;
    // What the window showed when it opened, or after a change made
    // elsewhere while it was untouched.
    Shown opened_;
    // The fields the user can type into when the window opens, the date's
    // three aside: the text fields of the header, not those of the lines or
    // of a sheet or picker.
    QList<QPointer<QLineEdit>> typedFields_;
    bool untouchedBeforeChangeElsewhere_ = false;
    // What the lock took: the controls it disabled or made read-only, and
    // the pop-up items it disabled, each given back by the unlock.
    QList<QPointer<QWidget>> lockedControls_;
    QList<std::pair<QPointer<QComboBox>, int>> lockedItems_;
};
