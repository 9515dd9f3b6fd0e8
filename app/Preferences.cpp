#include "app/Preferences.h"

#include "accounts/AcctRoles.h"
#include "app/ChangedMeanwhile.h"
#include "app/ConnectionPanel.h"
#include "app/CurrencyTable.h"
#include "app/Launcher.h"
#include "app/SetupListController.h"
#include "book/AccountNotifications.h"
#include "book/CompanyKeys.h"
#include "book/CostCentreKeys.h"
#include "book/SettingKeys.h"
#include "book/VoucherKeys.h"
#include "book/VoucherNotifications.h"
#include "datakit/DriverNames.h"
#include "datakit/RVDataModeller.h"
#include "datakit/TextColumnLength.h"
#include "platform/core/Format.h"
#include "platform/core/Localization.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/UserDefaults.h"
#include "platform/ui/Alert.h"
#include "platform/ui/Beep.h"
#include "platform/ui/ImageWell.h"
#include "platform/ui/OutletResolver.h"
#include "platform/ui/PopUpSelection.h"
#include "platform/ui/TextLengthLimit.h"
#include "platform/ui/WindowRegistry.h"
#include "printing/PrintViewController.h"
#include "vouchers/StatusListController.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTabWidget>

#include <algorithm>

namespace {

platform::UserDefaults& settings()
{
    return platform::UserDefaults::standard();
}

platform::NotificationCenter& center()
{
    return platform::NotificationCenter::defaultCenter();
}

QString fourDigitYear(int year)
{
    return QStringLiteral("%1").arg(year, 4, 10, QLatin1Char('0'));
}

QString twoDigitMonth(int month)
{
    return QStringLiteral("%1").arg(month, 2, 10, QLatin1Char('0'));
}

// A column's value as its field shows it: NULL and no value show nothing.
QString fieldText(const Value& value)
{
    return value.isNull() || value.isNone() ? QString() : value.toString();
}

// The value a field's text stands for, of the kind the loaded column holds,
// so that an unchanged number compares equal to its stored value. Text that
// is no number stays text: it differs from every stored value, and the save
// refuses it.
Value valueOfText(const QString& text, const Value& loaded)
{
    const QString trimmed = text.trimmed();
    bool ok = false;
    if (loaded.isDecimal()) {
        const Decimal number = Decimal::fromString(trimmed, &ok);
        if (ok && !number.isNaN())
            return Value(number);
    } else if (loaded.isInteger() || loaded.isUnsigned()) {
        const qint64 number = trimmed.toLongLong(&ok);
        if (ok)
            return Value(number);
    }
    return Value(text);
}

bool isMonth(const Value& value)
{
    return (value.isInteger() || value.isUnsigned()) && value.toInteger() >= 1 && value.toInteger() <= 12;
}

// A row of a "CostCentreSaved" payload {oldObject, newObject}, when present.
std::optional<Record> changedRow(const platform::Notification& notification, const QString& key)
{
    const Value row = notification.object.value<Record>().objectForKey(key);
    return row.isRecord() ? std::optional<Record>(row.record()) : std::nullopt;
}

} // namespace

const QStringList Preferences::companyFieldKeys{
    CompanyKeys::comName,           CompanyKeys::comAddressLine1,   CompanyKeys::comAddressLine2,
    CompanyKeys::comAddressLine3,   CompanyKeys::comAddressLine4,   CompanyKeys::comAddressPostal,
    CompanyKeys::comAddressCountry, CompanyKeys::comEmail,          CompanyKeys::comTaxReg,
    CompanyKeys::comTaxPercent,     CompanyKeys::comLocalCurrency,  CompanyKeys::comFYStartYear,
    CompanyKeys::comFYStartMonth,   CompanyKeys::comFYClosingMonth,
};

const QStringList Preferences::voucherTables{
    VoucherKeys::vouchersTable, VoucherKeys::linesTable,   QStringLiteral("act_consacct"),
    VoucherKeys::paymentsTable, QStringLiteral("act_log"),
};

Preferences::Preferences(QObject* parent) : WindowController(QStringLiteral("Preferences"), parent) {}

Preferences::~Preferences()
{
    stopObserving();
}

QString Preferences::windowTitle()
{
    return L("Quor Preferences");
}

Launcher* Preferences::launcher() const
{
    return Launcher::shared();
}

QStringList Preferences::missingOutlets() const
{
    QStringList missing = WindowController::missingOutlets();
    if (companyOutlets_)
        missing += companyOutlets_->missingOutlets();
    if (statusListController_)
        missing += statusListController_->missingOutlets();
    if (currencyTable_)
        missing += currencyTable_->missingOutlets();
    if (setupListController_)
        missing += setupListController_->missingOutlets();
    if (acctRoles_)
        missing += acctRoles_->missingOutlets();
    if (connectionPanel_)
        missing += connectionPanel_->missingOutlets();
    return missing;
}

// --- Set-up ------------------------------------------------------------------------------------

void Preferences::awakeFromNib()
{
    setTitle(windowTitle());
    tabView_ = outlet<QTabWidget>(QStringLiteral("tabView"));
    // Each tab's controller finds its controls in its own pane: tabs have
    // controls of the same names (row counts, message lines, buttons).
    if (QWidget* pane = outlet<QWidget>(QStringLiteral("financialPeriodsTab")))
        statusListController_ = new StatusListController(pane, this);
    if (QWidget* pane = outlet<QWidget>(QStringLiteral("currencyFormatsTab"))) {
        currencyTable_ = new CurrencyTable(pane, this);
        currencyTable_->awakeFromNib();
    }
    if (QWidget* pane = outlet<QWidget>(QStringLiteral("costCentresPane")))
        setupListController_ = new SetupListController(pane, this);
    if (QWidget* pane = outlet<QWidget>(QStringLiteral("acctRolesPane")))
        acctRoles_ = new AcctRoles(pane, this);
    if (tabView_)
        connectionPanel_ = new ConnectionPanel(window(), tabView_, this);

    resolveCompanyOutlets();
    fromYear = outlet<QComboBox>(QStringLiteral("fromYear"));
    fromMonth = outlet<QComboBox>(QStringLiteral("fromMonth"));
    toYear = outlet<QComboBox>(QStringLiteral("toYear"));
    toMonth = outlet<QComboBox>(QStringLiteral("toMonth"));
    costCentre1 = outlet<QComboBox>(QStringLiteral("costCentre1"));
    showRetainedEarningsCheckbox = outlet<QCheckBox>(QStringLiteral("showRetainedEarningsCheckbox"));
    // On the connection tab, which the connection panel has just placed.
    databaseExportMessage = outlet<QLabel>(QStringLiteral("databaseExportMessage"));

    // 1. Observe.
    observeNotifications();
    // 2. A clean message line; nothing to save or revert.
    showMessage(QString());
    enableSaveAndRevert(false);
    // 3. The company record and its logo.
    showCompanyRecord();
    // 4. The line that introduces the copy into another database.
    if (databaseExportMessage) {
        const QStringList drivers = launcher() ? launcher()->databaseTypeArray() : QStringList();
        databaseExportMessage->setText(
            platform::format(L("You can export Zirado to a %@ database:"), {drivers.join(QStringLiteral(", "))}));
    }
    // 5. The saved connections are the connection panel's own.
    // 6. The report period and the default cost centre.
    for (QComboBox* months : {fromMonth.data(), toMonth.data()}) {
        if (months && months->count() == 0) {
            for (int month = 1; month <= 12; ++month)
                months->addItem(twoDigitMonth(month));
        }
    }
    if (showRetainedEarningsCheckbox)
        showRetainedEarningsCheckbox->setChecked(settings().boolForKey(SettingKeys::showRetainedEarnings));
    updatePeriodPreferences();
}

// The company tab's message line shares its name with the lines of other
// tabs, so the tab's controls are looked for in the tab alone.
void Preferences::resolveCompanyOutlets()
{
    companyTab_ = outlet<QWidget>(QStringLiteral("companyTab"));
    if (!companyTab_)
        return;
    companyOutlets_ = std::make_unique<platform::OutletResolver>(this, companyTab_, QStringLiteral("Company"));
    message = companyOutlets_->outlet<QLabel>(QStringLiteral("message"));
    btnSave = companyOutlets_->outlet<QPushButton>(QStringLiteral("btnSave"));
    btnRevert = companyOutlets_->outlet<QPushButton>(QStringLiteral("btnRevert"));
    imageView = companyOutlets_->outlet<platform::ImageWell>(QStringLiteral("imageView"));
    for (const QString& key : companyFieldKeys) {
        if (key == CompanyKeys::comLocalCurrency) {
            auto* popUp = companyOutlets_->outlet<QComboBox>(key);
            if (popUp) {
                companyFields_.append({key, popUp});
                connect(popUp, &QComboBox::activated, this, [this, key] {
                    editedKeys_.insert(key);
                    controlTextDidChange();
                });
            }
            continue;
        }
        auto* field = companyOutlets_->outlet<QLineEdit>(key);
        if (!field)
            continue;
        companyFields_.append({key, field});
        // The window file gives each text field its column's length. A line
        // edit's own limit would cut a longer paste silently and count UTF-16
        // units; the limit of the text fields refuses it whole and counts
        // characters as the columns do.
        constexpr int noLimit = 32767; // a line edit's own default
        if (field->maxLength() < noLimit && !field->validator()) {
            const int length = field->maxLength();
            field->setMaxLength(noLimit);
            platform::limitTextLength(field, length);
        }
        // Every change reaches the record at once, so that Save is enabled
        // while the user types, and a click on it saves what is typed.
        connect(field, &QLineEdit::textEdited, this, [this, key] {
            editedKeys_.insert(key);
            controlTextDidChange();
        });
    }
}

// The tab the window opens on shows its content too.
void Preferences::windowDidLoad()
{
    if (!tabView_)
        return;
    connect(tabView_, &QTabWidget::currentChanged, this, &Preferences::tabViewWillSelectTabViewItem);
    tabViewWillSelectTabViewItem(tabView_->currentIndex());
}

// Edits that were not saved go with the window: they were only ever in the
// window's own copy of the record.
void Preferences::windowWillClose()
{
    stopObserving();
}

void Preferences::observeNotifications()
{
    center().addObserver(static_cast<const void*>(this), VoucherNotifications::periodSaved,
                         [this](const platform::Notification&) { updatePeriodPreferences(); });
    center().addObserver(static_cast<const void*>(this), AccountNotifications::costCentreSaved,
                         [this](const platform::Notification& n) { handleCostCentreSavedNotification(n); });
}

void Preferences::stopObserving()
{
    center().removeObserver(static_cast<const void*>(this));
}

void Preferences::tabViewWillSelectTabViewItem(int index)
{
    const QString label = tabView_->tabText(index);
    if (label == L("Financial Periods")) {
        if (statusListController_)
            statusListController_->showLogRecords();
    } else if (label == L("Special Accounts")) {
        if (acctRoles_)
            acctRoles_->showRecords();
        // A row not stored yet stays on display, as the company's edits do.
        if (setupListController_ && !setupListController_->hasUnsavedChanges())
            setupListController_->loadContentsOfTable(L("Cost Centres"));
    } else if (label == L("Company")) {
        // The record may have been loaded again meanwhile (a currency saved,
        // a financial year closed); edits in progress stay on display.
        if (editedKeys_.isEmpty() && !logoChanged_)
            showCompanyRecord();
    }
}

void Preferences::showConnection(const QString& text)
{
    if (!connectionPanel_ || !connectionPanel_->page)
        return;
    tabView_->setCurrentWidget(connectionPanel_->page);
    connectionPanel_->message->setText(text);
}

// --- The company record --------------------------------------------------------------------

void Preferences::showCompanyRecord()
{
    editedKeys_.clear();
    logoChanged_ = false;
    const std::optional<Record> stored = launcher() ? launcher()->book().rootObject() : std::nullopt;
    companyRead_ = stored ? std::optional<Record>(stored->clone()) : std::nullopt;
    companyEdit_ = stored ? std::optional<Record>(stored->clone()) : std::nullopt;
    const std::optional<Record>& record = companyRead_;
    for (const auto& [key, widget] : companyFields_) {
        widget->setEnabled(record.has_value());
        const QString text = record ? fieldText(record->objectForKey(key)) : QString();
        if (auto* field = qobject_cast<QLineEdit*>(widget)) {
            field->setText(text);
            field->setCursorPosition(0);
        } else if (auto* popUp = qobject_cast<QComboBox*>(widget)) {
            QStringList codes = launcher() ? launcher()->book().currencyArray() : QStringList();
            if (!text.isEmpty() && !codes.contains(text))
                codes.prepend(text);
            popUp->clear();
            popUp->addItems(codes);
            popUp->setCurrentIndex(popUp->findText(text));
        }
    }
    if (imageView) {
        const Value logo = record ? record->objectForKey(CompanyKeys::comImage) : Value();
        imageView->setImage(logo.isData() && !logo.data().isEmpty() ? QImage::fromData(logo.data()) : QImage());
        imageView->setEditable(record.has_value());
        imageView->setEnabled(record.has_value());
    }
    if (auto* clearButton = companyTab_ ? companyTab_->findChild<QPushButton*>(QStringLiteral("btnClearImage")) : nullptr)
        clearButton->setEnabled(record.has_value());
    if (!record)
        showMessage(L("This book has no company record."));
}

void Preferences::applyEdits()
{
    if (!companyEdit_)
        return;
    for (const auto& [key, widget] : companyFields_) {
        if (!editedKeys_.contains(key))
            continue;
        const Value loaded = companyRead_->objectForKey(key);
        if (auto* field = qobject_cast<QLineEdit*>(widget))
            companyEdit_->setObject(valueOfText(field->text(), loaded), key);
        else if (auto* popUp = qobject_cast<QComboBox*>(widget))
            companyEdit_->setObject(popUp->currentText(), key);
    }
}

void Preferences::controlTextDidChange()
{
    showMessage(QString());
    enableSaveAndRevert(companyRecordChanged());
}

bool Preferences::companyRecordChanged()
{
    applyEdits();
    return companyEdit_ && (logoChanged_ || !companyEdit_->isEqualToDictionary(*companyRead_));
}

bool Preferences::hasUnsavedChanges()
{
    return companyRecordChanged() || (currencyTable_ && currencyTable_->hasUnsavedChanges()) ||
           (setupListController_ && setupListController_->hasUnsavedChanges());
}

bool Preferences::saveBeforeClosing()
{
    if (companyRecordChanged())
        storeRecord(false);
    if (currencyTable_ && currencyTable_->hasUnsavedChanges())
        currencyTable_->save();
    if (setupListController_)
        setupListController_->explainUnsavedRows();
    return !hasUnsavedChanges();
}

void Preferences::fieldDidChange()
{
    if (!companyEdit_)
        return;
    logoChanged_ = true;
    showMessage(QString());
    enableSaveAndRevert(true);
}

void Preferences::clearImage()
{
    if (!imageView || !companyEdit_)
        return;
    imageView->clear();
    fieldDidChange();
}

std::optional<QString> Preferences::companyFieldProblem(const Record& record, const QStringList& keys)
{
    static const QRegularExpression fourDigits(QStringLiteral("^[0-9]{4}$"));
    for (const QString& key : keys) {
        const Value value = record.objectForKey(key);
        if (key == CompanyKeys::comTaxPercent && !(value.isNumber() && !value.toDecimal().isNaN()))
            return L("The tax percentage must be a number.");
        if (key == CompanyKeys::comFYStartYear &&
            !(value.isInteger() && fourDigits.match(value.toString()).hasMatch()))
            return L("The first financial year must be a year of four digits.");
        if (key == CompanyKeys::comFYStartMonth && !isMonth(value))
            return L("The first month of the financial year must be a month from 1 to 12.");
        if (key == CompanyKeys::comFYClosingMonth && !isMonth(value))
            return L("The closing month must be a month from 1 to 12.");
    }
    return std::nullopt;
}

QString Preferences::companyFieldName(const QString& column)
{
    static const QHash<QString, const char*> names{
        {CompanyKeys::comName, "Company Name"},           {CompanyKeys::comAddressLine1, "Address line 1"},
        {CompanyKeys::comAddressLine2, "Address line 2"}, {CompanyKeys::comAddressLine3, "Address line 3"},
        {CompanyKeys::comAddressLine4, "Address line 4"}, {CompanyKeys::comAddressCountry, "Country"},
        {CompanyKeys::comAddressPostal, "Postal Code"},   {CompanyKeys::comEmail, "Email"},
        {CompanyKeys::comTaxReg, "Tax Reg. No."},
    };
    const auto name = names.constFind(column);
    return name == names.cend() ? column : L(*name);
}

std::optional<qint64> Preferences::logoCapacity(RVDataModeller& modeller)
{
    if (modeller.databaseType() != DriverNames::mysql)
        return std::nullopt;
    const std::optional<Array> schema = modeller.schemaArrayForTable(CompanyKeys::companyTable);
    const std::optional<Record> column =
        schema ? RVDataModeller::getFieldDictionaryFromSchema(*schema, CompanyKeys::comImage) : std::nullopt;
    const QString type = column ? column->objectForKey(QStringLiteral("Type")).toString().toLower() : QString();
    // Characters each blob type holds; an unknown type is taken for the
    // smallest the schema makes.
    qint64 characters = 65535;
    if (type.startsWith(QLatin1String("tinyblob")))
        characters = 255;
    else if (type.startsWith(QLatin1String("mediumblob")))
        characters = 16777215;
    else if (type.startsWith(QLatin1String("longblob")))
        characters = 4294967295LL;
    return characters / 2;
}

void Preferences::saveRecord()
{
    storeRecord(false);
}

// 1. End editing: what is typed reaches the window's copy of the record.
// 2. The edited numeric fields must make sound values.
// 3. A changed logo becomes PNG bytes (empty for none); an unchanged one keeps
//    its stored bytes.
// 4. The changed columns, against the record as the window read it.
// 5. A logo the column cannot hold is refused.
// 6. One UPDATE of the changed columns in one transaction (storeCompanyRecord);
//    a failure is shown and the edits stay; a row changed meanwhile is asked
//    about.
// 7. The company record, currencies and formatter loaded again: the saved
//    record becomes the one every window reads.
void Preferences::storeRecord(bool overwrite)
{
    window()->setFocus();
    applyEdits();
    if (!companyEdit_) {
        showMessage(L("This book has no company record."));
        platform::beep();
        return;
    }
    Record record = companyEdit_->clone();
    if (const std::optional<QString> problem = companyFieldProblem(record, editedKeys_.values())) {
        showMessage(*problem);
        platform::beep();
        return;
    }
    if (logoChanged_) {
        const QImage logo = imageView ? imageView->image() : QImage();
        record.setObject(logo.isNull() ? QByteArray() : PrintViewController::PNGRepresentatinOfImage(logo),
                         CompanyKeys::comImage);
    }
    const auto fail = [this](const QString& reason) {
        showMessage(platform::format(L("The record has not been saved: %@"), {reason}));
        platform::beep();
    };
    QString error;
    const std::shared_ptr<RVDataModeller> modeller = OpenBook::dataModellerReportingFailure(&error);
    if (!modeller)
        return fail(error);
    const std::optional<Array> schema = modeller->schemaArrayForTable(CompanyKeys::companyTable);
    if (!schema)
        return fail(platform::format(L("The table %@ cannot be read."), {CompanyKeys::companyTable}));
    const QStringList changed = RVDataModeller::getChangesBetweenOldRecord(*companyRead_, record);
    if (const std::optional<TextTooLong> tooLong = firstTextTooLong(record, *schema, changed))
        return fail(platform::format(L("%@ must not be longer than %ld characters."),
                                     {companyFieldName(tooLong->column), tooLong->length}));
    if (changed.contains(CompanyKeys::comImage)) {
        const qint64 size = record.objectForKey(CompanyKeys::comImage).data().size();
        if (const std::optional<qint64> capacity = logoCapacity(*modeller); capacity && size > *capacity)
            return fail(platform::format(L("the logo takes %@ bytes as PNG, and this book holds at most %@."),
                                         {QString::number(size), QString::number(*capacity)}));
    }
    const std::optional<Record> read = overwrite ? std::nullopt : companyRead_;
    switch (storeCompanyRecord(*modeller, record, read, changed, *schema, &error)) {
    case ChangedMeanwhile::Outcome::Failed:
        return fail(error);
    case ChangedMeanwhile::Outcome::ChangedMeanwhile:
        return askAboutChangeMeanwhile();
    case ChangedMeanwhile::Outcome::Saved:
        break;
    }
    launcher()->book().setUpQuorCoreData();
    showCompanyRecord();
    updatePeriodPreferences();
    showMessage(L("Record has been successfully saved."));
    enableSaveAndRevert(false);
}

// Reload forgets the edits; Keep Mine saves them over the other change.
void Preferences::askAboutChangeMeanwhile()
{
    showMessage(L("The company record was changed meanwhile."));
    const QPointer<Preferences> self(this);
    ChangedMeanwhile::ask(window(), L("The company record was changed meanwhile."),
                          [self](ChangedMeanwhile::Choice choice) {
                              if (!self)
                                  return;
                              if (choice == ChangedMeanwhile::Choice::Reload)
                                  self->revertRecord();
                              else if (choice == ChangedMeanwhile::Choice::KeepMine)
                                  self->storeRecord(true);
                          });
}

ChangedMeanwhile::Outcome Preferences::storeCompanyRecord(RVDataModeller& modeller, const Record& record,
                                                          const std::optional<Record>& read,
                                                          const QStringList& changed, const Array& schema,
                                                          QString* error)
{
    if (changed.isEmpty())
        return ChangedMeanwhile::Outcome::Saved;
    const Value code = record.objectForKey(CompanyKeys::comCode);
    const QString sql = platform::format(
        "UPDATE `act_company` SET %@ WHERE `comCode` = %@",
        {RVDataModeller::deriveSetClauseFromDictionary(record, schema, modeller.databaseType(), changed),
         modeller.quoted(code)});
    bool changedMeanwhile = false;
    const bool saved = modeller.runTransaction(
        [&](QString* problem) {
            if (read) {
                const std::optional<bool> asRead = ChangedMeanwhile::rowIsAsRead(
                    modeller, CompanyKeys::companyTable, CompanyKeys::comCode, code, read, changed, problem);
                if (!asRead)
                    return false;
                changedMeanwhile = !*asRead;
                if (changedMeanwhile)
                    return false;
            }
            return modeller.execute(sql, problem);
        },
        error);
    if (saved)
        return ChangedMeanwhile::Outcome::Saved;
    return changedMeanwhile ? ChangedMeanwhile::Outcome::ChangedMeanwhile : ChangedMeanwhile::Outcome::Failed;
}

void Preferences::revertRecord()
{
    window()->setFocus();
    QString error;
    const std::shared_ptr<RVDataModeller> modeller = OpenBook::dataModellerReportingFailure(&error);
    const std::optional<Array> rows =
        modeller
            ? modeller->lookup(platform::format("SELECT * FROM act_company WHERE `comCode` = %@",
                                                {RVDataModeller::quotedStringForObject(
                                                    CompanyKeys::companyCode, modeller->databaseType())}),
                               &error)
            : std::nullopt;
    if (!rows) {
        showMessage(platform::format(L("The record cannot be read: %@"), {error}));
        platform::beep();
        return;
    }
    // Without a company row the record on display stays as it is.
    if (!rows->isEmpty() && launcher())
        launcher()->book().setRootObject(rows->recordAt(0));
    showCompanyRecord();
    if (launcher() && launcher()->book().rootObject())
        showMessage(QString());
    enableSaveAndRevert(false);
}

void Preferences::enableSaveAndRevert(bool enabled)
{
    if (btnSave)
        btnSave->setEnabled(enabled);
    if (btnRevert)
        btnRevert->setEnabled(enabled);
}

void Preferences::showMessage(const QString& text)
{
    if (message)
        message->setText(text);
}

// --- The report period -------------------------------------------------------------------

// 1. The year list (never empty).
// 2. Both years brought into the list; the last never before the first.
// 3. The year pop-ups refilled and the period selected.
// 4. The period stored.
// 5. The cost-centre pop-up refilled.
void Preferences::updatePeriodPreferences()
{
    QStringList years = launcher() ? launcher()->book().yearArray() : QStringList();
    if (years.isEmpty())
        years.append(fourDigitYear(OpenBook::today().year()));
    const int first = years.first().toInt();
    const int last = years.last().toInt();
    const int from = std::clamp(int(settings().integerForKey(SettingKeys::fromYear)), first, last);
    const int to = std::max(from, std::clamp(int(settings().integerForKey(SettingKeys::toYear)), first, last));
    for (QComboBox* popUp : {fromYear.data(), toYear.data()}) {
        if (!popUp)
            continue;
        popUp->clear();
        popUp->addItems(years);
    }
    platform::selectItemWithTitle(fromYear, fourDigitYear(from));
    platform::selectItemWithTitle(toYear, fourDigitYear(to));
    const auto monthOf = [](const QString& key) {
        return twoDigitMonth(int(settings().integerForKey(key)));
    };
    platform::selectItemWithTitle(fromMonth, monthOf(SettingKeys::fromMonth));
    platform::selectItemWithTitle(toMonth, monthOf(SettingKeys::toMonth));
    savePeriodPreferencesToUserDefaults();
    fillCostCentres();
}

void Preferences::savePeriodPreferencesToUserDefaults()
{
    const QList<std::pair<QComboBox*, QString>> popUps{{fromYear, SettingKeys::fromYear},
                                                       {fromMonth, SettingKeys::fromMonth},
                                                       {toYear, SettingKeys::toYear},
                                                       {toMonth, SettingKeys::toMonth}};
    for (const auto& [popUp, key] : popUps) {
        if (popUp && popUp->currentIndex() >= 0)
            settings().setObject(popUp->currentText(), key);
    }
}

void Preferences::setToCurrentPeriod()
{
    const QDate today = OpenBook::today();
    for (QComboBox* year : {fromYear.data(), toYear.data()})
        platform::selectItemWithTitle(year, fourDigitYear(today.year()));
    for (QComboBox* month : {fromMonth.data(), toMonth.data()})
        platform::selectItemWithTitle(month, twoDigitMonth(today.month()));
    savePeriodPreferencesToUserDefaults();
}

void Preferences::periodDidChange()
{
    savePeriodPreferencesToUserDefaults();
}

// The localized "ALL", then the level-1 codes; the setting's code selected.
// A code the book does not hold shows and stores "ALL": the pop-up and the
// reports that read the setting agree.
void Preferences::fillCostCentres()
{
    if (!costCentre1)
        return;
    costCentre1->clear();
    costCentre1->addItems(launcher() ? launcher()->book().costCentreArray() : QStringList{L("ALL")});
    costCentre1->setCurrentIndex(std::max(0, costCentre1->findText(settings().stringForKey(SettingKeys::costCentre1))));
    storeCostCentre();
}

void Preferences::storeCostCentre()
{
    if (costCentre1 && costCentre1->currentIndex() >= 0)
        settings().setObject(costCentre1->currentText(), SettingKeys::costCentre1);
}

void Preferences::costCentreDidChange()
{
    storeCostCentre();
}

void Preferences::showRetainedEarningsDidChange()
{
    if (showRetainedEarningsCheckbox)
        settings().setBool(showRetainedEarningsCheckbox->isChecked(), SettingKeys::showRetainedEarnings);
}

// 1. The selected index.
// 2. The old code's item goes, and its place is remembered.
// 3. A new level-1 code takes that place, or comes last.
// 4. The selection stays on a replaced item; otherwise "ALL".
// The setting follows the pop-up.
void Preferences::handleCostCentreSavedNotification(const platform::Notification& notification)
{
    if (!costCentre1)
        return;
    const int selected = costCentre1->currentIndex();
    int removedAt = -1;
    if (const std::optional<Record> oldRow = changedRow(notification, AccountNotifications::oldObject)) {
        removedAt = costCentre1->findText(oldRow->objectForKey(CostCentreKeys::code).toString());
        // The first item is "ALL", never a code.
        if (removedAt > 0)
            costCentre1->removeItem(removedAt);
        else
            removedAt = -1;
    }
    bool replaced = false;
    if (const std::optional<Record> newRow = changedRow(notification, AccountNotifications::newObject)) {
        // Only level-1 cost centres are offered.
        const bool levelOne = !newRow->contains(CostCentreKeys::centreLevel) ||
                              newRow->objectForKey(CostCentreKeys::centreLevel).toInteger() == 1;
        const QString code = newRow->objectForKey(CostCentreKeys::code).toString();
        if (levelOne && removedAt > 0) {
            costCentre1->insertItem(removedAt, code);
            replaced = true;
        } else if (levelOne) {
            costCentre1->addItem(code);
        }
    }
    costCentre1->setCurrentIndex(replaced && selected == removedAt ? selected : 0);
    storeCostCentre();
}

// --- Deleting all vouchers -----------------------------------------------------------------

void Preferences::deleteAllVouchers()
{
    platform::Alert alert;
    alert.setMessageText(L("Are you sure you want to delete all the existing vouchers?"));
    alert.addButtonWithTitle(L("Cancel"));
    alert.addButtonWithTitle(L("Delete"));
    alert.setInformativeText(L("Please backup your database before deleting.\n\nThe application will close all the "
                               "windows before performing the deletion."));
    alert.beginSheetModalForWindow(window(), [this](int answer) {
        if (answer == platform::Alert::SecondButton)
            performDeletion();
    });
}

bool Preferences::deleteVoucherTables(RVDataModeller& modeller, QString* error)
{
    return modeller.runTransaction(
        [&](QString* problem) {
            for (const QString& table : voucherTables) {
                if (!modeller.execute(platform::format("DELETE FROM `%@`", {table}), problem))
                    return false;
            }
            return true;
        },
        error);
}

// 1. Every other window is asked, then closes; Cancel on a question stops
//    the deletion with every window as it was. A window that stays open
//    stops it too, since it could write a voucher back afterwards.
// 2. The five tables emptied in one transaction; a failure is shown and
//    leaves them as they were.
// 3. The month list and the report period follow the emptied book.
void Preferences::performDeletion()
{
    const QPointer<Preferences> self(this);
    platform::WindowRegistry::closeAll(
        [self](bool allClosed) {
            if (self)
                self->deleteVouchersOnceAlone(allClosed);
        },
        this);
}

void Preferences::deleteVouchersOnceAlone(bool othersClosed)
{
    if (!othersClosed) {
        showAlert(L("The vouchers have not been deleted."),
                  L("A window is still open. Close every other window, then delete again."));
        return;
    }
    QString error;
    const std::shared_ptr<RVDataModeller> modeller = OpenBook::dataModellerReportingFailure(&error);
    if (!modeller || !deleteVoucherTables(*modeller, &error)) {
        showAlert(L("The vouchers have not been deleted."), error);
        return;
    }
    if (statusListController_)
        statusListController_->showLogRecords();
    updatePeriodPreferences();
}

void Preferences::showAlert(const QString& messageText, const QString& informativeText)
{
    platform::Alert alert;
    alert.setMessageText(messageText);
    alert.setInformativeText(informativeText);
    alert.beginSheetModalForWindow(window(), nullptr);
}
