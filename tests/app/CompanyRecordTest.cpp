// The company tab of the preferences window on a real book: fields edited,
// saved and reverted, the logo put in, taken out and kept, and the failures
// and refusals of a save.

#include "../vouchers/TwoUsers.h"
#include "ChangedMeanwhileQuestion.h"
#include "support/DelegateBook.h"
#include "support/HostileText.h"
#include "support/TestImages.h"

#include "app/Preferences.h"
#include "platform/ui/Alert.h"
#include "platform/ui/ImageWell.h"
#include "platform/ui/TestResponder.h"
#include "platform/ui/WindowRegistry.h"
#include "printing/PrintViewController.h"

#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QComboBox>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRandomGenerator>
#include <QTabWidget>
#include <QTest>

namespace {

using quor::test::TestBook;

QDate fixedToday()
{
    return QDate(2024, 3, 15);
}

// A picture whose PNG form is about `width` x `height` x 3 bytes: noise does
// not compress.
QImage noise(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    QRandomGenerator generator(7);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, generator.generate() | 0xff000000u);
    }
    return image;
}

class CompanyTab : public DelegateBook {
protected:
    void SetUp() override
    {
        DelegateBook::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        OpenBook::setClock(&fixedToday);
    }

    void TearDown() override
    {
        // Edits a test leaves are let go, so that no window outlives the test.
        platform::TestResponder<platform::Alert> dontSave(
            [](platform::Alert&) { return platform::Alert::SecondButton; });
        platform::WindowRegistry::closeAll();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        DelegateBook::TearDown();
    }

    // Opens the preferences window on the book, on the company tab.
    Preferences& openTab()
    {
        launcher_->book().setUpQuorCoreData();
        preferences_ = new Preferences;
        preferences_->showWindow();
        QTabWidget* tabs = preferences_->tabView();
        for (int index = 0; index < tabs->count(); ++index) {
            if (tabs->tabText(index) == QLatin1String("Company"))
                tabs->setCurrentIndex(index);
        }
        EXPECT_EQ(preferences_->missingOutlets(), QStringList());
        EXPECT_EQ(preferences_->missingActions(), QStringList());
        return *preferences_;
    }

    QLineEdit* field(const char* name) const
    {
        return preferences_->window()->findChild<QLineEdit*>(QLatin1String(name));
    }

    // Replaces a field's text as the user types.
    void type(const char* name, const QString& text)
    {
        QLineEdit* edit = field(name);
        edit->selectAll();
        if (text.isEmpty())
            QTest::keyClick(edit, Qt::Key_Delete);
        else
            QTest::keyClicks(edit, text);
    }

    void pasteLogo(const QImage& image)
    {
        QApplication::clipboard()->setImage(image);
        QKeyEvent paste(QEvent::KeyPress, Qt::Key_V, Qt::ControlModifier);
        QApplication::sendEvent(preferences_->imageView, &paste);
    }

    bool saveAndRevertEnabled() const
    {
        EXPECT_EQ(preferences_->btnSave->isEnabled(), preferences_->btnRevert->isEnabled());
        return preferences_->btnSave->isEnabled();
    }

    QString messageText() const { return preferences_->message->text(); }

    Value storedColumn(const QString& column)
    {
        const Array rows = book_->lookup("SELECT * FROM act_company WHERE `comCode` = 'MAIN'");
        return rows.isEmpty() ? Value() : rows.recordAt(0).objectForKey(column);
    }

    Preferences* preferences_ = nullptr;
};

// The window asks before it closes with an edit of the company record not
// saved, the keyboard still in the field: Cancel keeps it and the edit;
// Don't Save closes it, and the record every window reads is the stored one
// again. Without an edit it closes at once.
TEST_P(CompanyTab, ClosingWithAnEditNotSavedAsksAndDontSaveLeavesTheStoredRecord)
{
    using AlertResponder = platform::TestResponder<platform::Alert>;
    book_->addCompany(Record{{"comName", "Harbour Trading"}});
    const auto closeWithTheKeyboardIn = [this](const char* name) {
        QApplication::setActiveWindow(preferences_->window());
        field(name)->setFocus();
        QTest::keyClick(field(name), Qt::Key_W, Qt::ControlModifier);
        QTest::qWait(50);
        QCoreApplication::processEvents();
    };
    const auto isOpen = [this] { return platform::WindowRegistry::windows().contains(preferences_); };

    openTab();
    type("comName", "Harbour Trading");
    {
        AlertResponder none(QList<int>{});
        closeWithTheKeyboardIn("comName");
        EXPECT_TRUE(none.shown().isEmpty());
    }
    EXPECT_FALSE(isOpen());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    openTab();
    type("comName", "Harbour Trading Ltd");
    {
        AlertResponder cancel({platform::Alert::FirstButton});
        closeWithTheKeyboardIn("comName");
        ASSERT_EQ(cancel.shown().size(), 1);
        EXPECT_EQ(cancel.shown().at(0),
                  (platform::Alert::Shown{"Do you want to save the changes made?",
                                          "Click Cancel to go back and Save your changes",
                                          {"Cancel", "Don't Save", "Save"},
                                          "Quor Preferences",
                                          true}));
    }
    ASSERT_TRUE(isOpen());
    EXPECT_EQ(field("comName")->text(), "Harbour Trading Ltd");
    {
        AlertResponder dontSave({platform::Alert::SecondButton});
        closeWithTheKeyboardIn("comName");
        EXPECT_EQ(dontSave.shown().size(), 1);
    }
    EXPECT_FALSE(isOpen());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(launcher_->book().rootObject()->objectForKey("comName").toString(), "Harbour Trading");
    EXPECT_EQ(storedColumn("comName").toString(), "Harbour Trading");

    // Save stores the record as the tab's Save does, and the window closes.
    openTab();
    type("comName", "Harbour Trading Ltd");
    {
        AlertResponder save({platform::Alert::ThirdButton});
        closeWithTheKeyboardIn("comName");
        EXPECT_EQ(save.shown().size(), 1);
    }
    EXPECT_FALSE(isOpen());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(storedColumn("comName").toString(), "Harbour Trading Ltd");
    EXPECT_EQ(launcher_->book().rootObject()->objectForKey("comName").toString(), "Harbour Trading Ltd");
}

TEST_P(CompanyTab, SavesTheChangedColumnsAloneAndLoadsTheRecordAgain)
{
    book_->addCompany(Record{{"comName", "Harbour Trading"}});
    Preferences& preferences = openTab();
    EXPECT_EQ(field("comName")->text(), "Harbour Trading");
    EXPECT_EQ(field("comTaxPercent")->text(), "7");
    EXPECT_EQ(field("comFYStartYear")->text(), "2024");
    EXPECT_FALSE(saveAndRevertEnabled());

    // Another hand changes a column the user leaves alone.
    book_->execute("UPDATE act_company SET `comEmail` = 'books@harbour.test' WHERE `comCode` = 'MAIN'");
    type("comName", "O'Brien & Sons \\ Ltd");
    EXPECT_TRUE(saveAndRevertEnabled());
    type("comTaxPercent", "8.25");
    preferences.btnSave->click();

    EXPECT_EQ(messageText(), "Record has been successfully saved.");
    EXPECT_FALSE(saveAndRevertEnabled());
    EXPECT_EQ(storedColumn("comName").toString(), "O'Brien & Sons \\ Ltd");
    EXPECT_EQ(storedColumn("comTaxPercent").toDecimal(), Decimal::fromString(u"8.25"));
    EXPECT_EQ(storedColumn("comEmail").toString(), "books@harbour.test");
    // The delegate's record is the stored row again, and the tab shows it.
    EXPECT_EQ(launcher_->book().rootObject()->objectForKey("comEmail").toString(), "books@harbour.test");
    EXPECT_EQ(field("comEmail")->text(), "books@harbour.test");
}

TEST_P(CompanyTab, SaveAndRevertFollowTheDifferenceFromTheLoadedRecord)
{
    book_->addCompany(Record{{"comName", "Harbour Trading"}});
    Preferences& preferences = openTab();
    type("comFYStartMonth", "04");
    EXPECT_TRUE(saveAndRevertEnabled());
    // The same number as stored is no change.
    type("comFYStartMonth", "1");
    EXPECT_FALSE(saveAndRevertEnabled());

    auto* currency = preferences.window()->findChild<QComboBox*>("comLocalCurrency");
    ASSERT_NE(currency, nullptr);
    EXPECT_EQ(currency->currentText(), "USD");

    type("comName", "Quayside");
    EXPECT_TRUE(saveAndRevertEnabled());
    preferences.btnRevert->click();
    EXPECT_EQ(field("comName")->text(), "Harbour Trading");
    EXPECT_EQ(launcher_->book().rootObject()->objectForKey("comName").toString(), "Harbour Trading");
    EXPECT_FALSE(saveAndRevertEnabled());
    EXPECT_EQ(messageText(), "");
}

TEST_P(CompanyTab, ASaveWithoutChangeWritesNothingAndSucceeds)
{
    book_->addCompany(Record{{"comImage", quor::test::pngImage(30, 20)}});
    book_->refuseStatements("UPDATE", "act_company", "the company row is locked");
    Preferences& preferences = openTab();
    // Typed and typed back: nothing differs.
    const QString name = field("comName")->text();
    type("comName", "Another");
    type("comName", name);
    preferences.saveRecord();
    EXPECT_EQ(messageText(), "Record has been successfully saved.");
    EXPECT_FALSE(saveAndRevertEnabled());
}

TEST_P(CompanyTab, AFailedSaveShowsTheErrorAndKeepsTheEdits)
{
    book_->addCompany(Record{{"comName", "Harbour Trading"}});
    book_->refuseStatements("UPDATE", "act_company", "the company row is locked");
    Preferences& preferences = openTab();
    type("comName", "Quayside");
    preferences.btnSave->click();
    EXPECT_TRUE(messageText().startsWith("The record has not been saved: ")) << messageText().toStdString();
    EXPECT_TRUE(messageText().contains("the company row is locked")) << messageText().toStdString();
    EXPECT_EQ(field("comName")->text(), "Quayside");
    EXPECT_TRUE(saveAndRevertEnabled());
    EXPECT_EQ(storedColumn("comName").toString(), "Harbour Trading");
}

TEST_P(CompanyTab, TheLogoIsStoredAsPngRevertedAndRemoved)
{
    book_->addCompany();
    Preferences& preferences = openTab();
    EXPECT_TRUE(preferences.imageView->image().isNull());
    pasteLogo(QImage::fromData(quor::test::pngImage(40, 24)));
    EXPECT_TRUE(saveAndRevertEnabled());
    preferences.btnSave->click();
    EXPECT_EQ(messageText(), "Record has been successfully saved.");
    const QByteArray stored = storedColumn("comImage").data();
    EXPECT_TRUE(stored.startsWith("\x89PNG")) << stored.left(8).toHex().toStdString();
    EXPECT_EQ(QImage::fromData(stored, "PNG").size(), QSize(40, 24));

    // Taken out, then reverted: the stored logo shows again.
    preferences.window()->findChild<QPushButton*>("btnClearImage")->click();
    EXPECT_TRUE(preferences.imageView->image().isNull());
    EXPECT_TRUE(saveAndRevertEnabled());
    preferences.btnRevert->click();
    EXPECT_EQ(preferences.imageView->image().size(), QSize(40, 24));
    EXPECT_FALSE(saveAndRevertEnabled());

    // Taken out and saved: empty bytes.
    preferences.clearImage();
    preferences.btnSave->click();
    EXPECT_EQ(messageText(), "Record has been successfully saved.");
    const Value removed = storedColumn("comImage");
    EXPECT_TRUE(removed.isData() && removed.data().isEmpty()) << removed.toString().toStdString();
}

// A logo the user did not touch keeps its stored bytes, even where encoding
// the picture again would give other (here: larger) bytes.
TEST_P(CompanyTab, AnUnchangedLogoKeepsItsStoredBytes)
{
    QByteArray compact;
    QBuffer buffer(&compact);
    buffer.open(QIODevice::WriteOnly);
    noise(16, 16).save(&buffer, "PNG", 0);
    book_->addCompany(Record{{"comImage", compact}});
    Preferences& preferences = openTab();
    type("comName", "Quayside");
    preferences.btnSave->click();
    EXPECT_EQ(messageText(), "Record has been successfully saved.");
    EXPECT_EQ(storedColumn("comImage").data(), compact);
}

// The column holds what the back end can keep: a MySQL/MariaDB blob keeps
// 65535 hexadecimal characters, so a logo over 32767 bytes is refused before
// anything is written; the other back ends take it whole.
TEST_P(CompanyTab, ALogoTheColumnCannotHoldIsRefusedBeforeAnythingIsWritten)
{
    book_->addCompany(Record{{"comName", "Harbour Trading"}});
    Preferences& preferences = openTab();
    const QImage large = noise(120, 120); // about 43,000 bytes as PNG
    const qsizetype size = PrintViewController::PNGRepresentatinOfImage(large).size();
    ASSERT_GT(size, 32767);
    type("comName", "Quayside");
    pasteLogo(large);
    preferences.btnSave->click();
    if (book_->databaseType() == "MySQL") {
        EXPECT_EQ(messageText(), QStringLiteral("The record has not been saved: the logo takes %1 bytes as PNG, and "
                                                "this book holds at most 32767.")
                                     .arg(size));
        EXPECT_TRUE(saveAndRevertEnabled());
        EXPECT_EQ(storedColumn("comName").toString(), "Harbour Trading");
        EXPECT_FALSE(storedColumn("comImage").isData() && !storedColumn("comImage").data().isEmpty());
    } else {
        EXPECT_EQ(messageText(), "Record has been successfully saved.");
        EXPECT_EQ(storedColumn("comImage").data().size(), size);
    }
}

TEST_P(CompanyTab, ABadNumberIsRefusedAndNothingIsWritten)
{
    book_->addCompany();
    Preferences& preferences = openTab();
    type("comName", "Quayside");
    type("comFYClosingMonth", "13");
    preferences.btnSave->click();
    EXPECT_EQ(messageText(), "The closing month must be a month from 1 to 12.");
    EXPECT_TRUE(saveAndRevertEnabled());
    EXPECT_EQ(storedColumn("comFYClosingMonth").toInteger(), 1);
    EXPECT_NE(storedColumn("comName").toString(), "Quayside");
}

// A book without its company row: nothing to edit, and Save says why.
TEST_P(CompanyTab, ABookWithoutCompanyRowOffersNothingToEdit)
{
    Preferences& preferences = openTab();
    EXPECT_FALSE(field("comName")->isEnabled());
    EXPECT_FALSE(preferences.imageView->isEnabled());
    EXPECT_EQ(messageText(), "This book has no company record.");
    preferences.saveRecord();
    EXPECT_EQ(messageText(), "This book has no company record.");
    preferences.revertRecord();
    EXPECT_EQ(messageText(), "This book has no company record.");
    EXPECT_FALSE(saveAndRevertEnabled());
    EXPECT_TRUE(book_->lookup("SELECT * FROM act_company").isEmpty());
}

// The company's texts as the user pastes them: each text of the corpus is
// saved and shown again as typed; a text one character over its column is
// refused with the field's limit, and nothing is written.
TEST_P(CompanyTab, HostileTextsAreSavedAndShownAsTypedAndOverLongOnesAreRefused)
{
    book_->addCompany(Record{{"comName", "Harbour Trading"}});
    Preferences& preferences = openTab();
    const auto paste = [this](const char* name, const QString& text) {
        QLineEdit* edit = field(name);
        edit->setText(text);
        emit edit->textEdited(text);
    };
    const char* const texts[] = {"comName", "comAddressLine1", "comAddressLine2", "comAddressLine3",
                                 "comAddressLine4", "comAddressCountry", "comEmail"};
    for (const quor::test::HostileText& text : quor::test::hostileTexts()) {
        SCOPED_TRACE(text.name);
        for (const char* name : texts)
            paste(name, text.text);
        preferences.saveRecord();
        EXPECT_EQ(messageText(), "Record has been successfully saved.");
        for (const char* name : texts) {
            EXPECT_EQ(storedColumn(QString::fromLatin1(name)).toString(), text.text) << name;
            EXPECT_EQ(field(name)->text(), text.text) << name;
        }
    }
    paste("comName", quor::test::textOfLength(255));
    paste("comAddressPostal", quor::test::textOfLength(20, 1));
    preferences.saveRecord();
    EXPECT_EQ(messageText(), "Record has been successfully saved.");
    EXPECT_EQ(storedColumn("comName").toString(), quor::test::textOfLength(255));
    EXPECT_EQ(storedColumn("comAddressPostal").toString(), quor::test::textOfLength(20, 1));

    // Pasted into the field, a text one over is refused whole, never cut.
    field("comAddressLine1")->selectAll();
    field("comAddressLine1")->insert(quor::test::textOfLength(256));
    EXPECT_EQ(field("comAddressLine1")->text(), quor::test::hostileTexts().last().text);
    // Set past the field, the save refuses it.
    paste("comAddressLine2", quor::test::textOfLength(256));
    preferences.saveRecord();
    EXPECT_EQ(messageText(), "The record has not been saved: Address line 2 must not be longer than 255 characters.");
    EXPECT_EQ(storedColumn("comAddressLine2").toString(), quor::test::hostileTexts().last().text);
    EXPECT_TRUE(saveAndRevertEnabled());
}

// Two people save the company record: the tab writes its changed columns
// only while the book still holds in them what the tab read. Another
// connection changed the name meanwhile: nothing is written and the tab
// asks; Reload shows the stored record, Keep Mine (confirmed a second time)
// writes the name on display over it, Cancel leaves both.
TEST_P(CompanyTab, ASaveOverAChangeMadeMeanwhileIsRefusedAndAsked)
{
    using platform::Alert;
    book_->addCompany(Record{{"comName", "Harbour Trading"}});
    const struct {
        const char* name;
        QList<int> answers;
        const char* stored;
        const char* shown;
    } cases[] = {
        {"Reload", {Alert::FirstButton}, "Quayside Ltd", "Quayside Ltd"},
        {"Keep Mine",
         {Alert::SecondButton, Alert::SecondButton},
         "Harbour Trading Ltd",
         "Harbour Trading Ltd"},
        {"Keep Mine, not confirmed",
         {Alert::SecondButton, Alert::FirstButton},
         "Quayside Ltd",
         "Harbour Trading Ltd"},
        {"Cancel", {Alert::ThirdButton}, "Quayside Ltd", "Harbour Trading Ltd"},
    };
    for (const auto& each : cases) {
        book_->execute("UPDATE act_company SET `comName` = 'Harbour Trading' WHERE `comCode` = 'MAIN'");
        Preferences& preferences = openTab();
        type("comName", "Harbour Trading Ltd");
        book_->execute("UPDATE act_company SET `comName` = 'Quayside Ltd' WHERE `comCode` = 'MAIN'");
        platform::TestResponder<Alert> alerts(each.answers);

        preferences.btnSave->click();
        // Each answer arrives from the event loop, the confirmation after the question.
        QTest::qWaitFor([&] { return alerts.shown().size() >= each.answers.size(); }, 2000);
        QCoreApplication::processEvents();

        ASSERT_GE(alerts.shown().size(), 1) << each.name;
        EXPECT_EQ(alerts.shown().at(0),
                  changedMeanwhileQuestion("The company record was changed meanwhile."))
            << each.name;
        if (each.answers.size() == 2)
            EXPECT_EQ(alerts.shown().at(1), (Alert::Shown{"Save your version over the other change?",
                                                          "What the other change wrote will be lost.",
                                                          {"Cancel", "Save Mine"},
                                                          "Quor Preferences",
                                                          true}))
                << each.name;
        EXPECT_EQ(alerts.shown().size(), each.answers.size()) << each.name;
        EXPECT_EQ(storedColumn("comName").toString(), each.stored) << each.name;
        EXPECT_EQ(field("comName")->text(), each.shown) << each.name;
        preferences.closeWithoutAsking();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// Two people save the company name at the same moment, both over the row
// as they read it: the second one's check waits until the first save has
// ended, finds the name changed and writes nothing.
TEST_P(CompanyTab, OfTwoSavesAtOnceTheSecondFindsTheRowChangedAndWritesNothing)
{
    book_->addCompany(Record{{"comName", "Harbour Trading"}});
    const Record read = book_->lookup("SELECT * FROM act_company WHERE `comCode` = 'MAIN'").recordAt(0);
    const Array schema = *book_->newModeller()->schemaArrayForTable("act_company");
    const auto save = [&](const char* name) {
        Record record = read.clone();
        record.setObject(QString::fromLatin1(name), "comName");
        QString error;
        const ChangedMeanwhile::Outcome outcome =
            Preferences::storeCompanyRecord(*book_->newModeller(), record, read, {"comName"}, schema, &error);
        EXPECT_TRUE(error.isEmpty() || outcome != ChangedMeanwhile::Outcome::Failed) << error.toStdString();
        return outcome;
    };
    ChangedMeanwhile::Outcome first = ChangedMeanwhile::Outcome::Failed;
    ChangedMeanwhile::Outcome second = ChangedMeanwhile::Outcome::Failed;
    TwoUsers users(book_->databaseType(), [](const QString& sql) { return sql == "COMMIT"; });

    users.run([&] { first = save("First Ltd"); }, [&] { second = save("Second Ltd"); });

    EXPECT_EQ(first, ChangedMeanwhile::Outcome::Saved);
    EXPECT_EQ(second, ChangedMeanwhile::Outcome::ChangedMeanwhile);
    EXPECT_EQ(storedColumn("comName").toString(), "First Ltd");
}

INSTANTIATE_TEST_SUITE_P(BackEnds, CompanyTab, ::testing::ValuesIn(TestBook::databaseTypes()),
                         TestBook::databaseTypeName);

// The checks of the numeric fields, on the values the fields made.
TEST(CompanyFieldProblem, RefusesWhatNoColumnShouldHold)
{
    struct Case {
        const char* key;
        Value value;
        const char* problem;
    };
    const Case cases[] = {
        {"comTaxPercent", Value(Decimal::fromString(u"7.5")), ""},
        {"comTaxPercent", Value(QStringLiteral("7,5")), "The tax percentage must be a number."},
        {"comTaxPercent", Value(QString()), "The tax percentage must be a number."},
        {"comFYStartYear", Value(qint64(2024)), ""},
        {"comFYStartYear", Value(qint64(24)), "The first financial year must be a year of four digits."},
        {"comFYStartYear", Value(qint64(-202)), "The first financial year must be a year of four digits."},
        {"comFYStartMonth", Value(qint64(12)), ""},
        {"comFYStartMonth", Value(qint64(0)), "The first month of the financial year must be a month from 1 to 12."},
        {"comFYClosingMonth", Value(qint64(1)), ""},
        {"comFYClosingMonth", Value(QStringLiteral("Jan")), "The closing month must be a month from 1 to 12."},
        // Columns without rules pass whatever they hold.
        {"comName", Value(QString()), ""},
    };
    for (const Case& test : cases) {
        const Record record{{QLatin1String(test.key), test.value}};
        EXPECT_EQ(Preferences::companyFieldProblem(record, {QLatin1String(test.key)}).value_or(QString()),
                  QLatin1String(test.problem))
            << test.key << " = " << test.value.toString().toStdString();
    }
    // A column that was not edited is not checked.
    EXPECT_FALSE(Preferences::companyFieldProblem(Record{{"comFYClosingMonth", qint64(0)}}, {}).has_value());
}

} // namespace
