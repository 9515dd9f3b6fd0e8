// Which button of each window the desktop's standard keys press: Save in the
// editors and preferences, New in the lists and the chart, Print wherever a
// window prints. No button anywhere answers a single key without a modifier,
// so Delete never deletes from a list without its confirmation.

#include "platform/ui/WindowLoader.h"

#include <QAbstractButton>
#include <QDirIterator>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Every window file's buttons that answer a key, as "window button key", in
// that order.
QString keyedButtons()
{
    QStringList keyed;
    QDirIterator each(QStringLiteral(":/windows"), {QStringLiteral("*.ui")});
    while (each.hasNext()) {
        const QString path = each.next();
        platform::WindowLoader loader;
        QString error;
        const std::unique_ptr<QWidget> window(loader.loadFile(path, &error));
        EXPECT_TRUE(window) << error.toStdString();
        if (!window)
            continue;
        for (const QAbstractButton* button : window->findChildren<QAbstractButton*>())
            if (!button->shortcut().isEmpty())
                keyed.append(QStringList{QFileInfo(path).baseName(), button->objectName(),
                                         button->shortcut().toString(QKeySequence::PortableText)}
                                 .join(QLatin1Char(' ')));
    }
    keyed.sort();
    return keyed.join(QLatin1Char('\n'));
}

TEST(StandardKeys, GoToTheButtonsThatDoTheirJobInEveryWindow)
{
    const QStringList expected{
        "AccountRecord btnNew Ctrl+N",
        "AccountRecord btnPrint Ctrl+P",
        "AgingReport btnPrint Ctrl+P",
        "BalSheetProfLoss btnPrint Ctrl+P",
        "CashRecord btnPrint Ctrl+P",
        "CashRecord btnSave Ctrl+S",
        "ChartOfAccounts btnNew Ctrl+N",
        "ChartOfAccounts btnPrint Ctrl+P",
        "JournalList btnNew Ctrl+N",
        "JournalList btnPrint Ctrl+P",
        "LedgerRecord btnPrint Ctrl+P",
        "PaymentList btnNew Ctrl+N",
        "PaymentList btnPrint Ctrl+P",
        "PaymentRecord btnPrint Ctrl+P",
        "PaymentRecord btnSave Ctrl+S",
        "Preferences btnSave Ctrl+S",
        "Preferences saveCurrencyButton Ctrl+S",
        "PrintView btnPrint Ctrl+P",
        "ServiceRecord btnPrint Ctrl+P",
        "ServiceRecord btnSave Ctrl+S",
        "StatementOfAcct btnPrint Ctrl+P",
        "TrialBalance btnPrint Ctrl+P",
        "VoucherList btnNew Ctrl+N",
        "VoucherList btnPrint Ctrl+P",
        "VoucherRecord btnPrint Ctrl+P",
        "VoucherRecord btnSave Ctrl+S",
    };
    EXPECT_EQ(keyedButtons().toStdString(), expected.join(QLatin1Char('\n')).toStdString());
}

} // namespace
