#pragma once

#include "accounts/AccountStore.h"
#include "accounts/AcctDetailHost.h"
#include "datakit/RVMutableOrderedDictionary.h"
#include "platform/ui/OutletResolver.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <memory>
#include <optional>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

// The account sheet of a hosting window: creates, clones and modifies the
// rows of act_accounts through it and deletes the selected one. Validation,
// save and delete are the AccountStore's; the controller gathers the sheet's
// input, asks before a save that reaches further than the account, and shows
// the result.
//
// The controller is not a window: a hosting window (AcctDetailHost) hands it
// its root, its selected row and its message line, and the account sheet
// (window file "AcctDetail") comes up on the host's window.
class AcctDetailController : public QObject {
    Q_OBJECT

public:
    // The words of the sheet's actions, also its titles.
    static inline const QString createAction = QStringLiteral("Create");
    static inline const QString modifyAction = QStringLiteral("Modify");
    static inline const QString cloneAction = QStringLiteral("Clone");

    explicit AcctDetailController(AcctDetailHost* host = nullptr, QObject* parent = nullptr);
    ~AcctDetailController() override;

    // --- The account sheet -----------------------------------------------------------
    // The sheet, loaded on first use into the host's window (hidden).
    QWidget* sheet();
    void loadSheetWithData(const Record& account, const QString& action);
    // A new record of the nine maintained columns from the sheet.
    Record unloadSheetDataToObject();
    void setButtonStatusForAcct(const Record& account);
    bool recordDidChange() const { return recordDidChange_; }
    QStringList missingOutlets() const;
    QStringList missingActions() const;

public slots:
    void createAccount();
    void cloneAccount();
    // Edits the host's root when the sender's text is "Modify Account",
    // otherwise the selected account.
    void modifyAccount(QObject* sender = nullptr);
    void deleteAccount();
    void accSaveSheetData();
    void accCloseSheet();
    void fieldDidChange();

private:
    void openSheetForStoredAccount(const QString& code, const QString& action);
    void showSheet();
    void refuseInSheet(int code, const QString& error);
    void closeSheet();
    // Whether the sheet shows anything other than it came up with.
    bool holdsChanges();
    void saveSheet(bool bypassWarning);
    void askAboutChangeMeanwhile();
    void confirmKeepMine();
    void reloadSheet();
    // The stored row of the account the sheet edits; none with the reason
    // shown in the sheet when it is gone or cannot be read.
    std::optional<Record> readEditedAccount();

    AcctDetailHost* host_;
    AccountStore store_;

    QPointer<QWidget> sheet_;
    std::unique_ptr<platform::OutletResolver> outlets_;
    Record loadedAccount_;
    // What the sheet showed as it came up, read back as a save would read it.
    Record shownWhenOpened_;
    // The stored row a Modify sheet came up with (or reloaded, or chose to
    // save over): a save checks that the book still holds it.
    std::optional<Record> storedWhenOpened_;
    bool recordDidChange_ = false;
    QLabel* accSheetInstruct_ = nullptr;
    QLabel* accSheetMessage_ = nullptr;
    QLineEdit* acctKey_ = nullptr;
    QLineEdit* acctCode_ = nullptr;
    QLineEdit* acctTitle_ = nullptr;
    QLineEdit* acctParent_ = nullptr;
    QLineEdit* acctParentTitle_ = nullptr;
    QRadioButton* acctDebit_ = nullptr;
    QRadioButton* acctCredit_ = nullptr;
    QRadioButton* acctHeader_ = nullptr;
    QRadioButton* acctDetail_ = nullptr;
    QWidget* acctDebitCredit_ = nullptr;
    QWidget* acctHeaderDetail_ = nullptr;
    QComboBox* acctGroup_ = nullptr;
    QComboBox* acctRole_ = nullptr;
    QComboBox* acctDebtorCreditor_ = nullptr;
    QPushButton* btnAccSheetSave_ = nullptr;
};
