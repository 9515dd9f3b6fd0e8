// The window side of VoucherRecordController: opening a voucher, showing and
// reading back its fields, enabling, validation, save, delete, the lock of a
// closed month and the print entries.

#include "vouchers/VoucherRecordController.h"

#include "book/AccountNotifications.h"
#include "book/CostCentreKeys.h"
#include "book/OpenBook.h"
#include "book/VoucherKeys.h"
#include "book/VoucherOpener.h"
#include "platform/core/DateFormatter.h"
#include "platform/core/Format.h"
#include "platform/core/Localization.h"
#include "platform/core/NotificationCenter.h"
#include "platform/ui/Alert.h"
#include "platform/ui/AmountEditor.h"
#include "platform/ui/Beep.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TextLengthLimit.h"
#include "platform/ui/WindowRegistry.h"
#include "vouchers/CashRecordController.h"
#include "vouchers/PaymentRecordController.h"
#include "vouchers/ServiceRecordController.h"
#include "vouchers/UtilityJobs.h"
#include "vouchers/VoucherDetailsController.h"
#include "vouchers/VoucherNumbering.h"

#include <QApplication>
#include <QComboBox>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QShortcut>
#include <QStandardItemModel>
#include <QStyle>
#include <QStyleOptionFrame>

using namespace VoucherKeys;

namespace {

QString localized(const QString& text)
{
    return text.isEmpty() ? text : L(text.toUtf8().constData());
}

// A date in one of the window's patterns ("dd", "MMM", "yyyy", "yyyy MMM dd").
QString dateText(const Value& date, const QString& pattern)
{
    if (!date.isDate() || !date.date().isValid())
        return QString();
    return platform::DateFormatter(pattern).stringFromDate(date.date());
}

// Keeps a field wide enough for a text `textWidth` pixels wide, with the
// field's margins and frame, however narrow its window is made.
void keepWideEnoughFor(QLineEdit* field, int textWidth)
{
    if (!field)
        return;
    // As QLineEdit measures itself: two pixels beside the text on either
    // side, its margins, then the frame the style draws round it.
    constexpr int besideText = 2;
    const QMargins margins = field->textMargins() + field->contentsMargins();
    QStyleOptionFrame option;
    option.initFrom(field);
    option.lineWidth =
        field->hasFrame() ? field->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, field) : 0;
    const QSize contents(textWidth + 2 * besideText + margins.left() + margins.right(), field->fontMetrics().height());
    const QSize size = field->style()->sizeFromContents(QStyle::CT_LineEdit, &option, contents, field);
    field->setMinimumWidth(std::max(field->minimumWidth(), size.width()));
}

// Keeps a field that shows a date in `pattern` wide enough for the widest
// text the pattern gives: the longest month name, every digit of the year.
// (A desktop font gives every digit one width.)
void keepDateReadable(QLineEdit* field, const QString& pattern)
{
    if (!field)
        return;
    const platform::DateFormatter formatter(pattern);
    int widest = 0;
    for (int month = 1; month <= 12; ++month) {
        const QDateTime day(QDate(2000, month, 28), QTime(12, 0));
        widest = std::max(widest, field->fontMetrics().horizontalAdvance(formatter.stringFromDate(day)));
    }
    keepWideEnoughFor(field, widest);
}

// Keeps a field that shows reference numbers wide enough for any of them: a
// numbering type's letter, the year and month, and a running number of up
// to five digits.
void keepReferenceReadable(QLineEdit* field)
{
    if (!field)
        return;
    int widest = 0;
    for (char letter = 'A'; letter <= 'Z'; ++letter)
        widest = std::max(widest, field->fontMetrics().horizontalAdvance(VoucherNumbering::referenceNo(
                                      QString(QLatin1Char(letter)), 2000, 12, 88888)));
    keepWideEnoughFor(field, widest);
}

// The day a text names in the pattern "yyyy MMM dd"; invalid when it names none.
QDate dateFromText(const QString& text)
{
    const QDateTime read = platform::DateFormatter(QStringLiteral("yyyy MMM dd")).dateFromString(text);
    return read.isValid() ? read.toLocalTime().date() : QDate();
}

// The journal names of the window titles and the print entries' documents.
struct Journal {
    const char* name;
    const char* printJournal;
    const char* printVoucher;
};

std::optional<Journal> journalOf(const QString& journalType)
{
    static const QHash<QString, Journal> journals{
        {QStringLiteral("GE"), {"General Voucher", "General Voucher", "General Voucher"}},
        {QStringLiteral("CP"), {"Cash Disbursement", "Cash Journal", "Cash Voucher"}},
        {QStringLiteral("CR"), {"Cash Receipt", "Cash Journal", "Cash Voucher"}},
        {QStringLiteral("AP"), {"Payable", "Service Journal", "Service Voucher"}},
        {QStringLiteral("AR"), {"Receivable", "Service Journal", "Service Voucher"}},
        {QStringLiteral("PA"), {"Payment/Receipt", "Payment Journal", "Payment Voucher"}},
    };
    const auto found = journals.constFind(journalType);
    return found == journals.cend() ? std::nullopt : std::optional<Journal>(*found);
}

// The exempt buttons of the lock: they only show something.
bool staysAsItIs(const QAbstractButton* button)
{
    static const char* const titles[] = {"Cancel", "Chart of Accounts", "New Payment", "Show Payments History",
                                         "Show Original Repeat Voucher", "Close"};
    for (const char* title : titles)
        if (button->text() == L(title))
            return true;
    return false;
}

platform::NotificationCenter& center()
{
    return platform::NotificationCenter::defaultCenter();
}

// A text field of the window that takes typing and is no cell of its lines.
bool isTypedField(const QLineEdit* field)
{
    return field->hasFrame() && !field->isReadOnly() && !qobject_cast<platform::TableView*>(field->parent());
}

} // namespace

// --- Titles and the opener ---------------------------------------------------------

QString VoucherRecordController::journalNameForVoucher(const Record& voucher)
{
    const QString journalType = voucher.text(vouJournalType);
    if (journalType == QStringLiteral("PA") && !voucher.text(vouRefNo).isEmpty()) {
        const QString type = voucher.text(vouType);
        return type == QStringLiteral("R") ? L("Receipt") : type == QStringLiteral("P") ? L("Payment") : QString();
    }
    const std::optional<Journal> journal = journalOf(journalType);
    return journal ? L(journal->name) : QString();
}

QString VoucherRecordController::windowTitleForRootObject(const Record& voucher)
{
    const QString name = journalNameForVoucher(voucher);
    const QString refNo = voucher.text(vouRefNo);
    if (!refNo.isEmpty())
        return platform::format(QStringLiteral("%@ %@"), {name, refNo});
    return platform::format(L("New %@ for the Period %@"), {name, voucher.text(vouYearMonth)});
}

QString VoucherRecordController::printJournalName() const
{
    const std::optional<Journal> journal = journalOf(rootObject_.text(vouJournalType));
    return L(journal ? journal->printJournal : "General Voucher");
}

QString VoucherRecordController::printVoucherName() const
{
    const std::optional<Journal> journal = journalOf(rootObject_.text(vouJournalType));
    return L(journal ? journal->printVoucher : "General Voucher");
}

std::optional<VoucherRecordController::EditorKind>
VoucherRecordController::editorForJournalType(const QString& journalType)
{
    static const EditorKind cash{QStringLiteral("CashRecord"),
                          [](const QString& windowNibName) { return new CashRecordController(windowNibName); },
                          &CashRecordController::createObjectWithDict};
    static const EditorKind invoiceEditor{
        QStringLiteral("ServiceRecord"),
        [](const QString& windowNibName) -> VoucherRecordController* {
            return new ServiceRecordController(windowNibName);
        },
        &ServiceRecordController::createObjectWithDict};
    static const QHash<QString, EditorKind> editors{
        {QStringLiteral("GE"),
         {QStringLiteral("VoucherRecord"),
          [](const QString& windowNibName) { return new VoucherRecordController(windowNibName); },
          &VoucherRecordController::createObjectWithDict}},
        {QStringLiteral("CP"), cash},
        {QStringLiteral("CR"), cash},
        {QStringLiteral("AR"), invoiceEditor},
        {QStringLiteral("AP"), invoiceEditor},
        {QStringLiteral("PA"), PaymentRecordController::editorKind()},
    };
    // A journal without an editor of its own (a book may hold other journal
    // types) is edited as a general voucher.
    const auto found = editors.constFind(journalType);
    return found == editors.cend() ? editors.value(QStringLiteral("GE")) : *found;
}

VoucherRecordController* VoucherRecordController::windowForVoucherKey(const QString& key)
{
    for (platform::WindowController* window : platform::WindowRegistry::windows()) {
        auto* editor = qobject_cast<VoucherRecordController*>(window);
        if (editor && editor->rootObject().text(vouKey) == key)
            return editor;
    }
    return nullptr;
}

VoucherRecordController* VoucherRecordController::openNewVoucher(const Record& seed)
{
    const std::optional<EditorKind> editor = editorForJournalType(seed.text(vouJournalType));
    if (!editor)
        return nullptr;
    VoucherRecordController* voucher = editor->make(editor->windowNibName);
    voucher->setRootObject(editor->createObjectWithDict(seed));
    voucher->showWindow();
    return voucher;
}

// 1. A window of the voucher is found by its key (a thin row may lack what
//    its title is made of) and comes forward.
// 2. Otherwise the voucher is read again; one that is gone is reported.
// 3. The editor of its journal (or the one asked for) shows it, titled from
//    the row read.
VoucherRecordController* VoucherRecordController::showVoucherRecordWindow(const Record& row,
                                                                          const std::optional<EditorKind>& editor)
{
    const QString key = row.text(vouKey);
    if (VoucherRecordController* open = windowForVoucherKey(key)) {
        open->showWindow();
        return open;
    }
    const std::optional<EditorKind> kind = editor ? editor : editorForJournalType(row.text(vouJournalType));
    if (!kind)
        return nullptr;
    const auto report = [](const QString& reason) {
        platform::Alert alert;
        alert.setMessageText(L("The voucher could not be opened."));
        alert.setInformativeText(reason);
        alert.runModal();
    };
    const std::shared_ptr<RVDataModeller> modeller = OpenBook::dataModeller();
    if (!modeller) {
        report(OpenBook::unreachableText());
        return nullptr;
    }
    QString error;
    const std::optional<Array> rows =
        modeller->lookup(VoucherStore::voucherQueryForKey(key, modeller->databaseType()), &error);
    if (!rows) {
        report(error);
        return nullptr;
    }
    if (rows->isEmpty()) {
        report(L("The voucher is no longer in the book. It may have been deleted."));
        return nullptr;
    }
    VoucherRecordController* controller = kind->make(kind->windowNibName);
    controller->setRootObject(rows->recordAt(0).clone());
    controller->showWindow();
    return controller;
}

// --- Opening --------------------------------------------------------------------------

VoucherDetailsController* VoucherRecordController::makeVoucherDetailsController()
{
    return new VoucherDetailsController(this, this);
}

// 1. Outlets, the formatters and the line controller. No widget takes the
//    keyboard here: the window gives it to its first Tab stop, the first
//    editable field, when it shows.
// 2. The title, the fields, the lines and the totals.
// 3. The lock of a closed month; Save off until something changes.
// 4. Observe the end of editing, month statuses, accounts and cost centres.
void VoucherRecordController::awakeFromNib()
{
    resolveOutlets();
    initCurrencyFormatters();
    watchChangesElsewhere();
    voucherDetailsController_ = makeVoucherDetailsController();
    auto* table = editorOutlet<platform::TableView>(QStringLiteral("detailsTableView"));
    voucherDetailsController_->awakeFromNib(table, editorOutlet<QLabel>(QStringLiteral("noOfRowsText")),
                                            vouCurrencyFormatter_);
    limitTextLengths();
    setTitle(windowTitleForRootObject(rootObject_));
    updateRootObjectView();
    QString error;
    if (!voucherDetailsController_->displayVoucherDetailsForTransaction(rootObject_, &error))
        showReadFailure(error);
    redisplayTotals();
    periodIsClosed_ = isPeriodClosed(repeatFrequency());
    setScreen(window(), !periodIsClosed_);
    recordDidChange_ = false;
    enableSaveButton(false);
    offerSaveKeyWhileSaveIsOff();
    observeNotifications();
}

void VoucherRecordController::resolveOutlets()
{
    const auto field = [this](const char* name) { return editorOutlet<QLineEdit>(QString::fromLatin1(name)); };
    vouKey_ = field("vouKey");
    // Wide enough for a whole key as the store makes it today (33 characters;
    // older books hold shorter ones).
    if (vouKey_)
        keepWideEnoughFor(vouKey_,
                          vouKey_->fontMetrics().horizontalAdvance(QStringLiteral("20240315/14:02:09/004291730018842")));
    vouJournalType_ = field("vouJournalType");
    vouRefNo_ = field("vouRefNo");
    keepReferenceReadable(vouRefNo_);
    vouStatus_ = field("vouStatus");
    vouDescription_ = field("vouDescription");
    vouYear_ = field("vouYear");
    vouMonth_ = field("vouMonth");
    vouTransDay_ = field("vouTransDay");
    vouTransMonth_ = field("vouTransMonth");
    vouTransYear_ = field("vouTransYear");
    vouIdCreate_ = field("vouIdCreate");
    vouIdUpdate_ = field("vouIdUpdate");
    vouDateCreate_ = field("vouDateCreate");
    vouDateUpdate_ = field("vouDateUpdate");
    const std::pair<QLineEdit*, const char*> dateFields[] = {
        {vouYear_, "yyyy"},       {vouMonth_, "MM"},           {vouTransDay_, "dd"},
        {vouTransMonth_, "MMM"},  {vouTransYear_, "yyyy"},     {vouDateCreate_, "yyyy MMM dd"},
        {vouDateUpdate_, "yyyy MMM dd"},
    };
    for (const auto& [dateField, pattern] : dateFields)
        keepDateReadable(dateField, QLatin1String(pattern));
    vouExchangeRate_ = editorOutlet<platform::AmountEditor>(QStringLiteral("vouExchangeRate"));
    // The journal editors show totals of their own instead.
    ttlDebit_ = window()->findChild<platform::AmountEditor*>(QStringLiteral("ttlDebit"));
    ttlCredit_ = window()->findChild<platform::AmountEditor*>(QStringLiteral("ttlCredit"));
    btnSave_ = editorOutlet<QPushButton>(QStringLiteral("btnSave"));
    btnDelete_ = editorOutlet<QPushButton>(QStringLiteral("btnDelete"));
    btnPrint_ = editorOutlet<QPushButton>(QStringLiteral("btnPrint"));
    btnAddDetail_ = editorOutlet<QPushButton>(QStringLiteral("btnAddDetail"));
    // Return on Add Line adds a line as Space does: outside a dialog a
    // button takes Return only when it is auto-default.
    if (btnAddDetail_)
        btnAddDetail_->setAutoDefault(true);
    vouRepeatFreqMenu_ = editorOutlet<QComboBox>(QStringLiteral("vouRepeatFreqMenu"));
    vouCurrencyCode_ = editorOutlet<QComboBox>(QStringLiteral("vouCurrencyCode"));
    message_ = editorOutlet<QLabel>(QStringLiteral("message"));
    progress_ = editorOutlet<QProgressBar>(QStringLiteral("progress"));
    if (progress_)
        progress_->hide();
}

void VoucherRecordController::initCurrencyFormatters()
{
    vouCurrencyFormatter_ = std::make_shared<RVDecimalNumberFormatter>();
    vouCurrencyFormatter_->setFormatForCurrencyCode(rootObject_.text(vouCurrencyCode));
    for (platform::AmountEditor* amount : {ttlDebit_.data(), ttlCredit_.data()})
        if (amount)
            amount->setFormatter(vouCurrencyFormatter_);
    // Rates carry more digits than amounts (1.005).
    auto rate = std::make_shared<RVDecimalNumberFormatter>();
    rate->setMaximumFractionDigits(6);
    if (vouExchangeRate_)
        vouExchangeRate_->setFormatter(rate);
}

// The edited text fields take no more characters than their columns hold.
void VoucherRecordController::limitTextLengths()
{
    const std::shared_ptr<RVDataModeller> modeller = OpenBook::dataModeller();
    if (!modeller)
        return;
    const auto lengths = [&](const QString& table) {
        QHash<QString, int> byColumn;
        for (const Value& column : modeller->schemaArrayForTable(table).value_or(Array()))
            byColumn.insert(column.record().objectForKey(QStringLiteral("Field")).toString(),
                            int(column.record().objectForKey(QStringLiteral("Length")).toInteger()));
        return byColumn;
    };
    const QHash<QString, int> headerLengths = lengths(vouchersTable);
    for (QLineEdit* field : window()->findChildren<QLineEdit*>()) {
        if (!field->hasFrame() || field->validator() || !headerLengths.contains(field->objectName()))
            continue;
        const int maximum = headerLengths.value(field->objectName());
        platform::limitTextLength(field, maximum);
        connect(field, &QLineEdit::inputRejected, this,
                [this, maximum] { showMessage(platform::textTooLongMessage(maximum), false); });
    }
    if (platform::TableView* table = voucherDetailsController_->detailsTableView()) {
        const QHash<QString, int> lineLengths = lengths(linesTable);
        for (const platform::TableColumn& column : table->tableColumns())
            if (lineLengths.value(column.identifier) > 0 && !column.formatter && column.popUpItems.isEmpty())
                table->setMaximumLength(column.identifier, lineLengths.value(column.identifier));
    }
}

void VoucherRecordController::offerSaveKeyWhileSaveIsOff()
{
    if (!btnSave_ || btnSave_->shortcut().isEmpty())
        return;
    saveKey_ = new QShortcut(btnSave_->shortcut(), window());
    saveKey_->setContext(Qt::WindowShortcut);
    saveKey_->setEnabled(!btnSave_->isEnabled());
    connect(saveKey_, &QShortcut::activated, this, &VoucherRecordController::explainWhySaveIsOff);
}

void VoucherRecordController::observeNotifications()
{
    for (QLineEdit* field : window()->findChildren<QLineEdit*>()) {
        if (isTypedField(field))
            connect(field, &QLineEdit::editingFinished, this, [this, field] { controlTextDidEndEditing(field); });
    }
    for (platform::AmountEditor* field : window()->findChildren<platform::AmountEditor*>())
        connect(field, &platform::AmountEditor::refused, this,
                [this](const QString& reason) { showMessage(reason, false); });
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
        auto* field = qobject_cast<QLineEdit*>(now);
        if (field && isWindowLoaded() && window()->isAncestorOf(field)) {
            enteredField_ = field;
            enteredText_ = field->text();
        }
    });
    center().addObserver(this, UtilityJobs::logStatusChangedNotification,
                         [this](const platform::Notification& n) { handleLogStatusChangedNotification(n); });
    center().addObserver(this, AccountNotifications::accountSaved,
                         [this](const platform::Notification& n) { handleAccountSavedNotification(n); });
    center().addObserver(this, AccountNotifications::costCentreSaved,
                         [this](const platform::Notification& n) { handleCostCentreSavedNotification(n); });
    // After the lines and the fields have followed a change made elsewhere.
    for (const QString& name : {AccountNotifications::accountSaved, AccountNotifications::costCentreSaved})
        center().addObserver(this, name, [this](const platform::Notification&) {
            if (std::exchange(untouchedBeforeChangeElsewhere_, false))
                rememberShownAsOpened();
        });
    qApp->installEventFilter(this);
}

// Registered before the line controller's observers, which change the lines
// first.
void VoucherRecordController::watchChangesElsewhere()
{
    for (const QString& name : {AccountNotifications::accountSaved, AccountNotifications::costCentreSaved})
        center().addObserver(this, name, [this](const platform::Notification&) {
            untouchedBeforeChangeElsewhere_ = !recordDidChange_ && showsAsOpened();
        });
}

// Whatever the journal editors set up in their own opening is shown by now.
void VoucherRecordController::windowDidLoad()
{
    for (QLineEdit* field : window()->findChildren<QLineEdit*>())
        if (isTypedField(field) && field->isVisibleTo(window()) && field != vouTransDay_ &&
            field != vouTransMonth_ && field != vouTransYear_)
            typedFields_.append(field);
    rememberShownAsOpened();
}

// --- Showing and reading back ---------------------------------------------------

void VoucherRecordController::updateRootObjectView()
{
    showMessage(QString(), false);
    if (vouExchangeRate_)
        vouExchangeRate_->setAmount(rootObject_.objectForKey(vouExchangeRate).toDecimal());
    const QList<std::pair<QLineEdit*, QString>> plain{
        {vouKey_, vouKey},           {vouJournalType_, vouJournalType}, {vouRefNo_, vouRefNo},
        {vouDescription_, vouDescription}, {vouYear_, vouYear},     {vouMonth_, vouMonth},
        {vouIdCreate_, vouIdCreate}, {vouIdUpdate_, vouIdUpdate},
    };
    for (const auto& [field, key] : plain)
        if (field)
            field->setText(rootObject_.text(key));
    if (vouStatus_)
        vouStatus_->setText(localized(rootObject_.text(vouStatus)));
    const Value transDate = rootObject_.objectForKey(vouTransDate);
    const QList<std::pair<QLineEdit*, QString>> dateParts{
        {vouTransDay_, QStringLiteral("dd")}, {vouTransMonth_, QStringLiteral("MMM")},
        {vouTransYear_, QStringLiteral("yyyy")}};
    for (const auto& [field, pattern] : dateParts)
        if (field)
            field->setText(dateText(transDate, pattern));
    // The stamps are shown only: the book keeps their times.
    if (vouDateCreate_)
        vouDateCreate_->setText(dateText(rootObject_.objectForKey(vouDateCreate), QStringLiteral("yyyy MMM dd")));
    if (vouDateUpdate_)
        vouDateUpdate_->setText(dateText(rootObject_.objectForKey(vouDateUpdate), QStringLiteral("yyyy MMM dd")));
    if (vouCurrencyCode_) {
        const QString code = rootObject_.text(vouCurrencyCode);
        QStringList codes = OpenBook::shared() ? OpenBook::shared()->currencyArray() : QStringList();
        if (!codes.contains(code))
            codes.prepend(code);
        vouCurrencyCode_->clear();
        vouCurrencyCode_->addItems(codes);
        vouCurrencyCode_->setCurrentText(code);
    }
    prepareRepeatMenu();
}

// The transaction date is read as the day typed (midnight); the stamps are
// never read back. A stored voucher saved again is "Modified".
void VoucherRecordController::unloadViewDataToObject(Record& voucher)
{
    if (vouTransYear_ && vouTransMonth_ && vouTransDay_) {
        const QDate day = dateFromText(
            QStringList{vouTransYear_->text(), vouTransMonth_->text(), vouTransDay_->text()}.join(QLatin1Char(' ')));
        if (day.isValid())
            voucher.setObject(QDateTime(day, QTime(0, 0)), vouTransDate);
    }
    if (vouExchangeRate_) {
        const std::optional<Decimal> rate = vouExchangeRate_->amount();
        voucher.setObject(rate.value_or(Decimal()), vouExchangeRate);
    }
    if (vouDescription_)
        voucher.setObject(vouDescription_->text(), vouDescription);
    if (voucher.text(vouStatus) == statusCreated && !voucher.text(vouRefNo).isEmpty())
        voucher.setObject(statusModified, vouStatus);
    writeRepeatRules(voucher);
}

Record VoucherRecordController::voucherFromWindow()
{
    Record voucher = rootObject_.clone();
    unloadViewDataToObject(voucher);
    return voucher;
}

Record VoucherRecordController::voucherForDocument()
{
    Record voucher = voucherFromWindow();
    voucher.setObject(rootObject_.objectForKey(vouStatus), vouStatus);
    return voucher;
}

// --- Changes, totals and enabling ----------------------------------------------------

// A field whose end of editing leaves the window showing the voucher as it
// opened leaves Save as it is. A field the keyboard only passed through,
// never typed into and with the text it had when it took the keyboard,
// changed nothing either, whatever the window reads back.
void VoucherRecordController::controlTextDidEndEditing(QLineEdit* field)
{
    if (field == enteredField_ && !field->isModified() && field->text() == enteredText_)
        return;
    if (btnSave_ && !btnSave_->isEnabled() && showsAsOpened())
        return;
    fieldDidChange(field);
}

VoucherRecordController::Shown VoucherRecordController::shown()
{
    Shown now{voucherFromWindow(), voucherDetailsController_->enteredDetails(), QString(), QStringList()};
    now.voucher.removeObjectForKey(vouStatus);
    for (const QPointer<QLineEdit>& field : typedFields_) {
        const auto* amount = qobject_cast<const platform::AmountEditor*>(field.data());
        const std::optional<Decimal> value = amount ? amount->amount() : std::nullopt;
        now.fields.append(value ? value->toString() : field ? field->text() : QString());
    }
    if (vouTransYear_ && vouTransMonth_ && vouTransDay_) {
        const QString typed =
            QStringList{vouTransYear_->text(), vouTransMonth_->text(), vouTransDay_->text()}.join(QLatin1Char(' '));
        if (!dateFromText(typed).isValid())
            now.unreadableDate = typed;
    }
    return now;
}

void VoucherRecordController::rememberShownAsOpened()
{
    opened_ = shown();
    opened_.lines = opened_.lines.deepCopy();
}

bool VoucherRecordController::showsAsOpened()
{
    const Shown now = shown();
    if (!now.voucher.isEqualToDictionary(opened_.voucher) || now.unreadableDate != opened_.unreadableDate ||
        now.fields != opened_.fields || now.lines.count() != opened_.lines.count())
        return false;
    for (qsizetype row = 0; row < now.lines.count(); ++row)
        if (!now.lines.recordAt(row).isEqualToDictionary(opened_.lines.recordAt(row)))
            return false;
    return true;
}

bool VoucherRecordController::hasUnsavedChanges()
{
    return recordDidChange_ || !showsAsOpened() || showsRefusedAmount();
}

// A cell's editor still open with what it refuses shows what no line holds.
bool VoucherRecordController::showsRefusedAmount()
{
    for (const platform::AmountEditor* field : window()->findChildren<platform::AmountEditor*>())
        if (!field->refusal().isEmpty())
            return true;
    return false;
}

void VoucherRecordController::fieldDidChange(QObject*)
{
    redisplayTotals();
    enableSaveButton(true);
}

void VoucherRecordController::redisplayTotals()
{
    Decimal debit;
    Decimal credit;
    for (const Value& line : voucherDetailsController_->voucherDetails()) {
        debit += line.record().objectForKey(vouDebit).toDecimal();
        credit += line.record().objectForKey(vouCredit).toDecimal();
    }
    if (ttlDebit_)
        ttlDebit_->setAmount(debit);
    if (ttlCredit_)
        ttlCredit_->setAmount(credit);
}

// The Decimal sums decide, not the total fields: a format with fewer digits
// than the lines carry would show unequal totals as equal.
bool VoucherRecordController::totalsAreEqual() const
{
    Decimal difference;
    for (const Value& line : voucherDetailsController_->voucherDetails())
        difference += line.record().objectForKey(vouDebit).toDecimal() -
                      line.record().objectForKey(vouCredit).toDecimal();
    return !difference.isNaN() && difference.isZero();
}

// 1. S: the flag, an open month, equal totals and an account on every line.
// 2. Save follows S; Delete and Print are offered only while Save is not.
// 3. Once Save was on, closing the window asks first.
void VoucherRecordController::enableSaveButton(bool flag)
{
    const bool save = flag && !periodIsClosed_ && totalsAreEqual() && saveObjection().isEmpty();
    if (btnSave_)
        btnSave_->setEnabled(save);
    enableDeleteButton(!save);
    enablePrintButton(!save);
    if (save)
        recordDidChange_ = true;
}

void VoucherRecordController::enableDeleteButton(bool flag)
{
    if (btnDelete_)
        btnDelete_->setEnabled(flag && !periodIsClosed_ && !rootObject_.text(vouRefNo).isEmpty());
}

void VoucherRecordController::enablePrintButton(bool flag)
{
    if (btnPrint_)
        btnPrint_->setEnabled(flag && !rootObject_.text(vouRefNo).isEmpty());
}

// --- Validation --------------------------------------------------------------------------

int VoucherRecordController::validateDateAndPeriod()
{
    const auto fail = [this](int code, const QString& message) {
        showMessage(message, true);
        return code;
    };
    const QString dateMessage = L("Please enter a valid transaction date.");
    const QString day = vouTransDay_ ? vouTransDay_->text() : QString();
    const QString month = vouTransMonth_ ? vouTransMonth_->text() : QString();
    const QString year = vouTransYear_ ? vouTransYear_->text() : QString();
    if (day.isEmpty() || day.toInt() == 0)
        return fail(BadDay, dateMessage);
    if (month.isEmpty())
        return fail(NoMonth, dateMessage);
    if (year.isEmpty() || year.toInt() == 0)
        return fail(BadYear, dateMessage);
    const QDate firstDay = dateFromText(QStringList{year, month, QStringLiteral("01")}.join(QLatin1Char(' ')));
    if (!dateFromText(QStringList{year, month, day}.join(QLatin1Char(' '))).isValid() || !firstDay.isValid() ||
        day.toInt() > firstDay.daysInMonth())
        return fail(BadDate, dateMessage);
    const qint64 voucherYear = rootObject_.objectForKey(vouYear).toInteger();
    const QString voucherMonth =
        platform::DateFormatter(QStringLiteral("MMM"))
            .stringFromDate(QDateTime(QDate(int(voucherYear), int(rootObject_.objectForKey(vouMonth).toInteger()), 1),
                                      QTime(0, 0)));
    if (year.toInt() != voucherYear || month != voucherMonth)
        return fail(OtherPeriod,
                    platform::format(L("Please enter only vouchers for %@ %ld."), {voucherMonth, voucherYear}));
    return Valid;
}

int VoucherRecordController::validateVoucher()
{
    const int dateCode = validateDateAndPeriod();
    if (dateCode != Valid)
        return dateCode;
    // The journal editors divide by the rate when they reopen a voucher.
    const std::optional<Decimal> rate = vouExchangeRate_ ? vouExchangeRate_->amount() : std::optional<Decimal>();
    if (!rate || rate->isNaN() || rate->isNegative() || rate->isZero()) {
        showMessage(L("Please enter the Exchange Rate."), true);
        return NoRate;
    }
    if (!totalsAreEqual()) {
        showMessage(totalsMessage(), true);
        return Unbalanced;
    }
    return Valid;
}

QString VoucherRecordController::saveObjection()
{
    for (const Value& line : voucherDetailsController_->voucherDetails())
        if (line.record().text(vouAcctCode).isEmpty())
            return VoucherStore::lineWithoutAccountMessage();
    return QString();
}

// 1. An amount field or cell showing what it refuses says why.
// 2. Nothing is saved into a closed month.
// 3. The first rule validation refuses shows its own message.
// 4. Else what else keeps Save off.
void VoucherRecordController::explainWhySaveIsOff()
{
    showMessage(QString(), false);
    if (!amountsMayEndEditing())
        return;
    if (periodIsClosed_) {
        showMessage(VoucherStore::closedPeriodMessage(), true);
        return;
    }
    if (validateVoucher() != Valid)
        return;
    const QString objection = saveObjection();
    if (!objection.isEmpty())
        showMessage(objection, true);
}

bool VoucherRecordController::amountsMayEndEditing()
{
    for (platform::AmountEditor* field : window()->findChildren<platform::AmountEditor*>())
        if (!field->isReadOnly() && !field->mayEndEditing()) {
            field->setFocus(Qt::OtherFocusReason);
            return false;
        }
    return true;
}

void VoucherRecordController::showMessage(const QString& message, bool withBeep)
{
    if (message_)
        message_->setText(message);
    if (withBeep)
        platform::beep();
}

// --- Save and delete ------------------------------------------------------------------------

// 1. An amount field or cell holding what it refuses stops the save: the
//    book would get another amount than the window shows.
// 2. A stored member of a series asks first.
// 3. Validation.
// 4. The voucher as the window shows it, with its lines (and its series),
//    in one transaction; the window closes only once that committed, and
//    otherwise stays with the user's input and the reason.
void VoucherRecordController::saveVoucher(QObject* sender)
{
    showMessage(QString(), false);
    if (!amountsMayEndEditing())
        return;
    if (sender && !rootObject_.text(vouRefNo).isEmpty() && !rootObject_.text(vouRepeatKey).isEmpty()) {
        auto* alert = new platform::Alert;
        alert->setMessageText(L("Confirm Save?"));
        alert->addButtonWithTitle(L("Save"));
        alert->addButtonWithTitle(L("Don't Save"));
        alert->setInformativeText(
            platform::format(L("Your changes will apply to this record and all its future occurrences.\n\n%@"),
                             {L("Continue to Save?")}));
        alert->beginSheetModalForWindow(window(), [this, alert](int answer) {
            delete alert;
            if (answer == platform::Alert::FirstButton)
                saveVoucher(nullptr);
        });
        return;
    }
    if (validateVoucher() != Valid)
        return;
    if (progress_)
        progress_->show();
    const Record edited = voucherFromWindow();
    QString error;
    const bool saved = writeVoucher(edited, voucherDetailsController_->voucherDetails(), &error);
    if (progress_)
        progress_->hide();
    if (!saved) {
        if (!answerChangedElsewhere(error))
            showWriteFailure(L("The voucher was not saved."), error);
        return;
    }
    rootObject_ = edited;
    recordDidChange_ = false;
    closeWithoutAsking();
}

void VoucherRecordController::deleteVoucher()
{
    auto* alert = new platform::Alert;
    alert->setMessageText(L("Delete Voucher"));
    alert->addButtonWithTitle(L("Cancel"));
    alert->addButtonWithTitle(L("Delete"));
    alert->setInformativeText(
        rootObject_.text(vouRepeatKey).isEmpty()
            ? L("Are you sure you want to delete this record?")
            : L("Are you sure you want to delete this record and all its future occurrences?"));
    alert->beginSheetModalForWindow(window(), [this, alert](int answer) {
        delete alert;
        if (answer == platform::Alert::SecondButton)
            performDeleteVoucher();
    });
}

void VoucherRecordController::performDeleteVoucher()
{
    if (validateDelete() > 0) {
        platform::beep();
        showMessage(QString(), false);
        return;
    }
    if (progress_)
        progress_->show();
    QString error;
    const bool deleted = VoucherStore(journal()).deleteVoucher(rootObject_, &error);
    if (progress_)
        progress_->hide();
    if (!deleted) {
        showWriteFailure(L("The voucher was not deleted."), error);
        return;
    }
    recordDidChange_ = false;
    closeWithoutAsking();
}

void VoucherRecordController::showReadFailure(const QString& reason)
{
    showWriteFailure(L("The lines of the voucher could not be read."), reason);
}

void VoucherRecordController::showWriteFailure(const QString& message, const QString& reason)
{
    auto* alert = new platform::Alert;
    alert->setMessageText(message);
    alert->setInformativeText(reason);
    alert->beginSheetModalForWindow(window(), [alert](int) { delete alert; });
    // A month closed since the window opened locks it.
    if (reason == VoucherStore::closedPeriodMessage())
        lockForClosedPeriod(true);
}

// --- Closing -----------------------------------------------------------------------------------

void VoucherRecordController::windowWillClose()
{
    center().removeObserver(this);
    if (voucherDetailsController_)
        voucherDetailsController_->closePopover();
}

// --- The lock of a closed month --------------------------------------------------------------

// 1. The status of the voucher's own month: a stored voucher takes it.
// 2. A repeating voucher is closed when any month from its own on is.
// 3. A status that concerns neither, or an empty one (the month after a
//    closed one is prepared with it), changes nothing.
void VoucherRecordController::handleLogStatusChangedNotification(const platform::Notification& notification)
{
    const Record row = notification.object.value<Record>();
    const QString status = row.text(QStringLiteral("logStatus"));
    if (status.isEmpty())
        return;
    bool closed = periodIsClosed_;
    bool concerned = false;
    if (row.objectForKey(QStringLiteral("logYear")).toInteger() == rootObject_.objectForKey(vouYear).toInteger() &&
        row.objectForKey(QStringLiteral("logMonth")).toInteger() == rootObject_.objectForKey(vouMonth).toInteger()) {
        if (!rootObject_.text(vouRefNo).isEmpty()) {
            rootObject_.setObject(status, vouStatus);
            if (vouStatus_)
                vouStatus_->setText(localized(status));
        }
        closed = status == UtilityJobs::closedStatus;
        concerned = true;
    }
    if (repeatFieldDidChange_ || repeatFrequency() != noRepeat) {
        closed = isPeriodClosed(repeatFrequency());
        concerned = true;
    }
    if (concerned)
        lockForClosedPeriod(closed);
}

// Re-opening the month enables Save when the voucher balances (and so counts
// as a change).
void VoucherRecordController::lockForClosedPeriod(bool closed)
{
    const QString closedMessage = VoucherStore::closedPeriodMessage();
    periodIsClosed_ = closed;
    setScreen(window(), !closed);
    enableSaveButton(!closed);
    if (closed)
        showMessage(closedMessage, false);
    else if (message_ && message_->text() == closedMessage)
        showMessage(QString(), false);
}

VoucherRecordController::CloseQuestion VoucherRecordController::closeQuestion() const
{
    if (!periodIsClosed_)
        return platform::WindowController::closeQuestion();
    return {L("The changes made cannot be saved."),
            VoucherStore::closedPeriodMessage() + QStringLiteral("\n\n") +
                L("Click Cancel to go back and keep your changes until the period is opened again.")};
}

// 1. Locking takes the window's own controls that are open to the user and
//    remembers them: buttons other than the exempt ones, pop-up items,
//    bezeled fields.
// 2. Unlocking gives back what was taken under the view, and nothing else:
//    a field that never took typing, or a button its editor keeps off,
//    stays so.
void VoucherRecordController::setScreen(QWidget* view, bool enabled)
{
    if (enabled) {
        unlockScreen(view);
        return;
    }
    for (QWidget* widget : platform::WindowController::ownControls(view)) {
        // The line table and its cell editors stay editable.
        if (qobject_cast<platform::TableView*>(widget) || qobject_cast<platform::TableView*>(widget->parent()) ||
            (widget->parent() && qobject_cast<platform::TableView*>(widget->parent()->parent())))
            continue;
        if (auto* comboBox = qobject_cast<QComboBox*>(widget)) {
            auto* model = qobject_cast<QStandardItemModel*>(comboBox->model());
            if (comboBox == vouRepeatFreqMenu_ || !model)
                continue;
            for (int row = 0; row < model->rowCount(); ++row)
                if (model->item(row)->isEnabled()) {
                    model->item(row)->setEnabled(false);
                    lockedItems_.append({comboBox, row});
                }
        } else if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
            if (!staysAsItIs(button) && button->isEnabled()) {
                button->setEnabled(false);
                lockedControls_.append(button);
            }
        } else if (auto* field = qobject_cast<QLineEdit*>(widget)) {
            if (field->hasFrame() && !field->isReadOnly()) {
                field->setReadOnly(true);
                lockedControls_.append(field);
            }
        }
    }
}

void VoucherRecordController::unlockScreen(QWidget* view)
{
    const auto outside = [view](const QWidget* widget) { return widget && !view->isAncestorOf(widget); };
    lockedItems_.removeIf([&outside](const std::pair<QPointer<QComboBox>, int>& item) {
        const auto& [comboBox, row] = item;
        if (outside(comboBox))
            return false;
        auto* model = comboBox ? qobject_cast<QStandardItemModel*>(comboBox->model()) : nullptr;
        if (model && row < model->rowCount())
            model->item(row)->setEnabled(true);
        return true;
    });
    lockedControls_.removeIf([&outside](const QPointer<QWidget>& control) {
        if (outside(control))
            return false;
        if (auto* field = qobject_cast<QLineEdit*>(control.data()))
            field->setReadOnly(false);
        else if (control)
            control->setEnabled(true);
        return true;
    });
}

void VoucherRecordController::handleCostCentreSavedNotification(const platform::Notification& notification)
{
    const auto [before, after] = VoucherDetailsController::changeOf(notification);
    if (before && after &&
        rootObject_.objectForKey(vouCostCentre1) == before->objectForKey(CostCentreKeys::code))
        rootObject_.setObject(after->objectForKey(CostCentreKeys::code), vouCostCentre1);
}

// --- Lines, currency, printing ----------------------------------------------------------------

void VoucherRecordController::addDetail()
{
    voucherDetailsController_->addDetail();
}

void VoucherRecordController::deleteDetail()
{
    voucherDetailsController_->deleteDetail();
}

void VoucherRecordController::currencyDidChange()
{
    const QString code = vouCurrencyCode_ ? vouCurrencyCode_->currentText() : QString();
    rootObject_.setObject(code, vouCurrencyCode);
    vouCurrencyFormatter_->setFormatForCurrencyCode(code);
    if (platform::TableView* table = voucherDetailsController_->detailsTableView())
        table->reloadData();
    fieldDidChange(vouCurrencyCode_);
}

// Shift held retitles "Print Journal" as "Print Dr/Cr" until it is released.
// The key goes to whichever control has the focus: the application's events
// are watched for those of this window.
bool VoucherRecordController::eventFilter(QObject* watched, QEvent* event)
{
    // The Save key follows the Save button at once, before the next key.
    if (event->type() == QEvent::EnabledChange && watched == btnSave_.data() && saveKey_)
        saveKey_->setEnabled(!btnSave_->isEnabled());
    // Only the key events matter, and only while the window exists: asking
    // for a window that is gone would load it again.
    const bool isKey = event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease;
    auto* target = qobject_cast<QWidget*>(watched);
    if (isKey && target && btnPrint_ && isWindowLoaded() && target->window() == window() &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Shift) {
        const bool held = event->type() == QEvent::KeyPress;
        const QString from = held ? L("Print Journal") : L("Print Dr/Cr");
        if (btnPrint_->text() == from)
            btnPrint_->setText(held ? L("Print Dr/Cr") : L("Print Journal"));
    }
    return platform::WindowController::eventFilter(watched, event);
}

// With Shift the posting lines of the voucher as the window shows it (nothing
// numbered, no transaction), else the lines as they are.
void VoucherRecordController::printView()
{
    const Record copy = voucherForDocument();
    const Array lines = voucherDetailsController_->voucherDetails();
    if (QGuiApplication::keyboardModifiers() & Qt::ShiftModifier) {
        const QString objection = validatePrint();
        if (!objection.isEmpty()) {
            showMessage(objection, false);
            return;
        }
        emit printDocumentRequested(printVoucherName(), copy, createVoucherDetailsForSavingFromVoucher(copy, lines));
        return;
    }
    emit printDocumentRequested(printJournalName(), copy, lines);
}

namespace {

// The account windows and the reports, which lie below the vouchers, open
// voucher windows through these.
[[maybe_unused]] const bool openersInstalled = [] {
    VoucherOpener::install([](const Record& row) { VoucherRecordController::showVoucherRecordWindow(row); },
                           [](const Record& seed) -> platform::WindowController* {
                               return VoucherRecordController::openNewVoucher(seed);
                           });
    return true;
}();

} // namespace
