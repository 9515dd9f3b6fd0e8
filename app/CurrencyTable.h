#pragma once

#include "app/ChangedMeanwhile.h"
#include "datakit/RVDecimalNumberFormatter.h"
#include "datakit/RVMutableOrderedDictionary.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <optional>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;
class RVDataModeller;

// The currency-format tab of the preferences window: the user picks an ISO
// currency, sees its default money format, adjusts every part of it against
// a sample amount shown positive and negative, and stores it in the book
// (act_currency), where every window that shows money takes it from. A stored
// format can be removed unless it is the company's base currency or vouchers
// use it.
//
// It is no window controller: the preferences window makes it over its own
// window, and it finds its controls there by objectName and wires them.
//
// The format on display always belongs to the currency code the tab chose it
// for (the ISO code picked, or the code of the stored row): an archive of an
// earlier version carries no locale, so its formatter's own currency code
// says nothing about the row it came from.
//
// Main thread only.
class CurrencyTable : public QObject {
    Q_OBJECT

public:
    // The largest number of fraction digits and the largest grouping size a
    // format may have: a negative or huge number of fraction digits saved for
    // the base currency would round every amount of the book away.
    static constexpr int fractionDigitsLimit = 8;
    static constexpr int groupingSizeLimit = 9;
    // The sample amount shown with every format.
    static inline const QString sampleAmount = QStringLiteral("123456.789");

    // What removing a stored format came to.
    struct Removal {
        enum class Outcome { Removed, BaseCurrency, UsedByVouchers, Failed };
        Outcome outcome = Outcome::Failed;
        // The vouchers naming the code as their currency or their cheque
        // account's currency (UsedByVouchers).
        qint64 vouchers = 0;
        // The back end's error (Failed).
        QString error;
    };

    // `pane` holds the tab's controls; its window (`prefsWindow`) carries
    // the tab's alerts.
    explicit CurrencyTable(QWidget* pane, QObject* parent = nullptr);

    // --- The book ---------------------------------------------------------------
    // Replaces the stored format of `code` (the row's DELETE and INSERT in one
    // transaction); the formatter is archived under that currency code.
    // Unless `overwrite`, the stored row must still be `read` (none: no row
    // stored), checked in the same transaction, or nothing is written
    // (ChangedMeanwhile). Failed with *error when it failed: the stored
    // format is then as it was.
    static ChangedMeanwhile::Outcome storeFormat(RVDataModeller& modeller, const QString& code,
                                                 RVDecimalNumberFormatter formatter,
                                                 const std::optional<Record>& read, bool overwrite,
                                                 QString* error);
    // Removes the stored format of `code` unless it is the company's base
    // currency or vouchers use it; the guards, read in the same transaction
    // as the DELETE, in that order.
    static Removal removeFormat(RVDataModeller& modeller, const QString& code);
    // Why the fields cannot become a format (out-of-range numbers, a decimal
    // separator equal to the grouping separator while grouping is used);
    // none when they can.
    static std::optional<QString> fieldProblem(const QString& fractionDigits, const QString& groupingSize,
                                               const QString& decimalSeparator, const QString& groupingSeparator,
                                               bool usesGroupingSeparator);

    // --- The tab ----------------------------------------------------------------
    // Fills the ISO currency list and the stored currencies, and shows the
    // default format of the selected currency.
    void awakeFromNib();
    // The sample formatted both ways, in red for red negatives; the remove
    // button enabled exactly when the currency on display is the stored one
    // selected.
    void formatAppearanceFields();

    const RVDecimalNumberFormatter& currencyFormatter() const { return currencyFormatter_; }
    // The currency code of the format on display.
    QString displayedCurrencyCode() const { return displayedCode_; }
    // Whether the user typed into a format field or clicked a check box
    // since the format on display was shown or stored.
    bool hasUnsavedChanges() const { return edited_; }
    QStringList missingOutlets() const { return missingOutlets_; }

    // Outlets.
    QPointer<QComboBox> currenciesPopUpButton;
    QPointer<QComboBox> subsetCurrenciesPopUpButton;
    QPointer<QLineEdit> currencyDisplayNameField;
    QPointer<QLineEdit> testNumberField;
    QPointer<QLabel> positiveAppearanceField;
    QPointer<QLabel> negativeAppearanceField;
    QPointer<QPushButton> removeButton;
    QPointer<QLineEdit> positiveFormat;
    QPointer<QLineEdit> negativeFormat;
    QPointer<QLineEdit> positivePrefix;
    QPointer<QLineEdit> positiveSuffix;
    QPointer<QLineEdit> negativePrefix;
    QPointer<QLineEdit> negativeSuffix;
    QPointer<QLineEdit> decimalSeparator;
    QPointer<QLineEdit> groupingSeparator;
    QPointer<QLineEdit> zeroSymbol;
    QPointer<QLineEdit> currencySymbol;
    QPointer<QLineEdit> maximumFractionDigits;
    QPointer<QLineEdit> groupingSize;
    QPointer<QCheckBox> negativeInRedCheckBox;
    QPointer<QCheckBox> alwaysShowsDecimalSeparator;
    QPointer<QCheckBox> usesGroupingSeparator;
    QPointer<QWidget> prefsWindow;

public slots:
    // A new formatter for the ISO currency chosen.
    void showDefaultCurrencyFormat();
    // The stored formatter of the stored currency chosen; an archive that
    // cannot be read is reported and the display stays.
    void showCustomCurrencyFormat();
    // Fills empty fields, then copies the fields into the formatter; fields
    // that make no sound format are refused with a message and the formatter
    // stays as it was.
    void updateCurrencyFormat();
    // Stores the format on display under its currency, as long as the
    // stored row is still the one read when the format was shown; a failure
    // is shown, a change made meanwhile is asked about (ChangedMeanwhile).
    void save();
    // Removes the stored format of the currency on display after its guards
    // (removeFormat); a refusal or failure comes up as an alert.
    void remove();

private:
    QList<QLineEdit*> textFields() const;
    void showFields();
    // `overwrite`: the user chose to write over a change made meanwhile.
    void store(bool overwrite);
    // Reload shows what the book holds now for the code; Keep Mine stores the
    // format on display over it.
    void askAboutChangeMeanwhile(const QString& code);
    void showWhatIsStored(const QString& code);
    // The stored row of the code on display becomes the one read (none when
    // the book holds none or cannot be read).
    void readStoredRow();
    void showStoredCurrencies(const QString& selected);
    void reloadCurrencyArray(RVDataModeller& modeller);
    void showAlert(const QString& message, const QString& informative);

    RVDecimalNumberFormatter currencyFormatter_;
    QString displayedCode_;
    // The stored row of displayedCode_ when the format was shown.
    std::optional<Record> readRow_;
    bool edited_ = false;
    QStringList missingOutlets_;
};
