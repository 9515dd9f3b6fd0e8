#pragma once

#include "VoucherBook.h"
#include "platform/ui/UserActions.h"

#include "platform/ui/AmountEditor.h"
#include "platform/ui/Beep.h"
#include "platform/ui/TableView.h"
#include "platform/ui/WindowRegistry.h"
#include "printing/PrintViewController.h"
#include "vouchers/VoucherDetailsController.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>

#include <optional>

// A voucher book with the editor's windows: the cost centres "HQ" and "SHOP",
// the costCentre1 setting "ALL" (the first centre, "HQ"), and helpers that work
// a window as a user would. Every window still open goes when the test ends.
class VoucherWindow : public VoucherBook {
protected:
    void SetUp() override
    {
        VoucherBook::SetUp();
        if (!book_)
            return;
        book_->addCostCentre(QStringLiteral("HQ"), QStringLiteral("Head office"));
        book_->addCostCentre(QStringLiteral("SHOP"), QStringLiteral("Shop"));
        settings().setObject(QStringLiteral("ALL"), SettingKeys::costCentre1);
    }

    void TearDown() override
    {
        for (platform::WindowController* window : platform::WindowRegistry::windows())
            delete window;
        settle();
        VoucherBook::TearDown();
    }

    static void settle()
    {
        useractions::settle();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        useractions::settle();
    }

    // The debtor 1100 and the creditor 2000, detail accounts under these titles.
    void addParties(const char* debtor = "Debtors", const char* creditor = "Creditors")
    {
        book_->addAccount("1100", debtor, "Chart of Accounts", "Assets", "Debit", "Detail",
                          Record{{"acctDebtorCreditor", "Debtor"}});
        book_->addAccount("2000", creditor, "Chart of Accounts", "Liabilities", "Credit", "Detail",
                          Record{{"acctDebtorCreditor", "Creditor"}});
    }

    // A new general voucher of March 2024 in its window.
    VoucherRecordController* openNew(int year = 2024, int month = 3)
    {
        auto* editor = new VoucherRecordController();
        editor->setRootObject(newVoucher(year, month));
        editor->showWindow();
        settle();
        return editor;
    }

    // A new voucher of the journal for March 2024 in the window of its editor.
    VoucherRecordController* openNewOfJournal(const char* journal)
    {
        const std::optional<VoucherRecordController::EditorKind> kind =
            VoucherRecordController::editorForJournalType(QString::fromLatin1(journal));
        EXPECT_TRUE(kind) << journal;
        if (!kind)
            return nullptr;
        VoucherRecordController* editor = kind->make(kind->windowNibName);
        editor->setRootObject(kind->createObjectWithDict(
            Record{{"vouJournalType", journal}, {"vouYear", 2024}, {"vouMonth", 3}}));
        editor->showWindow();
        settle();
        return editor;
    }

    // A stored general voucher of 15 March 2024 with its lines ("code debit credit").
    Record addStoredVoucher(const QStringList& lines, const Record& fields = Record())
    {
        const Record voucher = book_->addVoucher(QStringLiteral("GE"), QDate(2024, 3, 15), fields);
        for (const QString& line : lines) {
            const QStringList parts = line.split(QLatin1Char(' '));
            book_->addLine(voucher, parts[0], parts[1], parts[2]);
        }
        return voucher;
    }

    template <typename T = QLineEdit>
    static T* control(VoucherRecordController* editor, const char* name)
    {
        return editor->window()->findChild<T*>(QString::fromLatin1(name));
    }
    static platform::TableView* table(VoucherRecordController* editor)
    {
        return control<platform::TableView>(editor, "detailsTableView");
    }
    static bool enabled(VoucherRecordController* editor, const char* button)
    {
        return control<QPushButton>(editor, button)->isEnabled();
    }
    // The editor's message line.
    static QString message(VoucherRecordController* editor)
    {
        return control<QLabel>(editor, "message")->text();
    }

    static void typeInto(VoucherRecordController* editor, const char* field, const QString& text)
    {
        QLineEdit* edit = control(editor, field);
        edit->setText(text);
        emit edit->editingFinished();
        settle();
    }

    // Pastes a text into a field over what it held, as the user does; the
    // field's length limit has its say.
    static void paste(VoucherRecordController* editor, const char* field, const QString& text)
    {
        QLineEdit* edit = control(editor, field);
        edit->selectAll();
        edit->insert(text);
        emit edit->editingFinished();
        settle();
    }

    // Types a cell's text as the user would: through the column's formatter.
    static void editCell(VoucherRecordController* editor, int row, const QString& identifier, const QString& text)
    {
        platform::TableView* view = table(editor);
        const QList<platform::TableColumn> columns = view->tableColumns();
        for (int column = 0; column < columns.size(); ++column)
            if (columns[column].identifier == identifier)
                view->model()->setData(view->model()->index(row, column), text, Qt::EditRole);
        settle();
    }

    // An amount line of a cash voucher or an invoice: a new line, its account
    // taken from the picker, its amount typed.
    static void addAmountLine(VoucherRecordController* editor, const char* code, const char* amount)
    {
        VoucherDetailsController* lines = editor->voucherDetailsController();
        lines->addDetail();
        const int row = int(lines->voucherDetails().count()) - 1;
        table(editor)->selectRowIndexes({row}, false);
        lines->handleDoubleClickAcctDataSource(Record{{"acctCode", code}, {"acctTitle", code}});
        editCell(editor, row, "vouAmount", amount);
    }

    // A key pressed, and text typed, where the keyboard is.
    static void press(Qt::Key key, Qt::KeyboardModifiers modifiers = {})
    {
        QWidget* focus = QApplication::focusWidget();
        ASSERT_TRUE(focus) << "no control has the keyboard";
        QTest::keyClick(focus, key, modifiers);
        settle();
    }

    static void type(const QString& text)
    {
        QWidget* focus = QApplication::focusWidget();
        ASSERT_TRUE(focus) << "no control has the keyboard";
        useractions::type(focus, text);
    }

    // Opens a cell's own editor, as a double click does; null if the cell
    // takes no typing.
    static QLineEdit* openCellEditor(VoucherRecordController* editor, int row, const QString& identifier)
    {
        platform::TableView* view = table(editor);
        const QList<platform::TableColumn> columns = view->tableColumns();
        for (int column = 0; column < columns.size(); ++column)
            if (columns[column].identifier == identifier) {
                const QModelIndex cell = view->model()->index(row, column);
                view->setCurrentIndex(cell);
                view->edit(cell);
                settle();
            }
        return view->viewport()->findChild<QLineEdit*>();
    }

    // Pastes a text into a cell through its editor and ends the editing with
    // Return; the editor's length limit has its say.
    static void pasteIntoCell(VoucherRecordController* editor, int row, const QString& identifier,
                              const QString& text)
    {
        QLineEdit* cell = openCellEditor(editor, row, identifier);
        ASSERT_TRUE(cell) << identifier.toStdString();
        cell->selectAll();
        cell->insert(text);
        QTest::keyClick(cell, Qt::Key_Return);
        settle();
    }

    // Adds a line on an account with its amounts.
    static void addLine(VoucherRecordController* editor, const QString& code, const QString& title,
                        const QString& debit, const QString& credit)
    {
        VoucherDetailsController* lines = editor->voucherDetailsController();
        lines->addDetail();
        const int row = lines->numberOfRowsInTableView(table(editor)) - 1;
        table(editor)->selectRowIndexes({row}, false);
        lines->handleDoubleClickAcctDataSource(
            Record{{QStringLiteral("acctCode"), code}, {QStringLiteral("acctTitle"), title}});
        editCell(editor, row, QStringLiteral("vouDebit"), debit);
        editCell(editor, row, QStringLiteral("vouCredit"), credit);
    }

    static void click(VoucherRecordController* editor, const char* button)
    {
        control<QPushButton>(editor, button)->click();
        settle();
    }

    // The sheet on a window, answered by clicking its button.
    static QMessageBox* sheetOf(QWidget* window)
    {
        for (QMessageBox* box : window->findChildren<QMessageBox*>())
            if (box->isVisible())
                return box;
        return nullptr;
    }
    static void answerSheet(QWidget* window, const QString& buttonTitle)
    {
        QMessageBox* box = sheetOf(window);
        ASSERT_TRUE(box);
        for (QAbstractButton* button : box->buttons())
            if (button->text() == buttonTitle) {
                button->click();
                settle();
                return;
            }
        FAIL() << "no button " << buttonTitle.toStdString();
    }

    // The document window that came up last, or null.
    static PrintViewController* shownDocument()
    {
        PrintViewController* document = nullptr;
        for (platform::WindowController* window : platform::WindowRegistry::windows())
            if (auto* shown = qobject_cast<PrintViewController*>(window))
                document = shown;
        return document;
    }

    static bool isOpen(VoucherRecordController* editor)
    {
        return platform::WindowRegistry::windows().contains(editor);
    }

    // Save clicked in an editor that must take it: the key of the saved
    // voucher, or none (the failure recorded with the message line) when
    // Save was not offered or the window stayed open.
    static Value saveAndClose(VoucherRecordController* editor)
    {
        const Value key = editor->rootObject().objectForKey("vouKey");
        if (!enabled(editor, "btnSave")) {
            ADD_FAILURE() << "Save not offered: " << message(editor).toStdString();
            return {};
        }
        click(editor, "btnSave");
        if (isOpen(editor)) {
            ADD_FAILURE() << "the editor stayed open: " << message(editor).toStdString();
            return {};
        }
        return key;
    }
};
