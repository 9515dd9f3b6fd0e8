#include "UserActions.h"

#include "platform/ui/OutletResolver.h"
#include "platform/ui/SearchField.h"
#include "platform/ui/WindowLoader.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <memory>

#include <gtest/gtest.h>

using namespace platform;
using namespace useractions;

namespace {

// A pane that is not a window: its controller is a plain object.
class PaneController : public QObject {
    Q_OBJECT

public:
    QList<QObject*> saveSenders;
    int cancels = 0;
    int searches = 0;

public slots:
    void save(QObject* sender) { saveSenders.append(sender); }
    void cancel() { ++cancels; }
    void search() { ++searches; }
};

// A pane inside a bigger window: a name field, a save and a cancel button,
// a search field, a combo box with an action the controller lacks and a
// label that sends nothing.
struct Pane {
    Pane()
    {
        pane = new QWidget(&window);
        pane->setObjectName(QStringLiteral("detailPane"));
        new QVBoxLayout(pane);
        add<QPushButton>(pane, "btnSave", "save");
        add<QPushButton>(pane, "btnCancel", "cancel");
        add<QLineEdit>(pane, "acctName", "save");
        add<SearchField>(pane, "searchField", "search");
        add<QComboBox>(pane, "acctKind", "selectKind");
        add<QLabel>(pane, "noteText", "cancel");
        // Outside the pane: the resolver must neither find nor wire it.
        add<QPushButton>(&window, "btnOutside", "cancel");
        show(&window);
    }
    template <typename T>
    static void add(QWidget* parent, const char* name, const char* action)
    {
        auto* control = new T(parent);
        control->setObjectName(QString::fromLatin1(name));
        control->setProperty("action", QString::fromLatin1(action));
        if (parent->layout())
            parent->layout()->addWidget(control);
    }
    QWidget window;
    QWidget* pane;
    PaneController controller;
};

TEST(OutletResolver, FindsOutletsUnderItsRootOnlyAndRecordsMissingOnesAndWrongClasses)
{
    Pane given;
    OutletResolver outlets(&given.controller, given.pane, QStringLiteral("Account pane"));
    EXPECT_EQ(outlets.outlet<QWidget>(QStringLiteral("detailPane")), given.pane);
    auto* btnSave = outlets.outlet<QPushButton>(QStringLiteral("btnSave"));
    ASSERT_NE(btnSave, nullptr);
    EXPECT_EQ(btnSave->objectName(), QStringLiteral("btnSave"));
    EXPECT_NE(outlets.outlet<QLineEdit>(QStringLiteral("acctName")), nullptr);
    EXPECT_EQ(outlets.missingOutlets(), QStringList());

    EXPECT_EQ(outlets.outlet<QLabel>(QStringLiteral("btnSave")), nullptr);
    EXPECT_EQ(outlets.outlet(QStringLiteral("btnOutside")), nullptr);
    EXPECT_EQ(outlets.missingOutlets(), (QStringList{"btnSave (QLabel)", "btnOutside"}));
}

// A window file whose two tabs each have a row count and a message line of
// the same names: a name under the root more than once is no outlet (either
// label may be the one meant), and each pane resolves its own.
TEST(OutletResolver, ANameUsedInTwoPanesIsNoOutletOfTheWindowAndEachPaneResolvesItsOwn)
{
    QString error;
    const std::unique_ptr<QWidget> window(WindowLoader().loadFile(QStringLiteral(":/windows/TwoPanes.ui"), &error));
    ASSERT_TRUE(window) << error.toStdString();
    PaneController controller;

    OutletResolver whole(&controller, window.get(), QStringLiteral("Two panes"));
    EXPECT_EQ(whole.outlet<QLabel>(QStringLiteral("noOfRowsText")), nullptr);
    EXPECT_EQ(whole.outlet<QLabel>(QStringLiteral("message")), nullptr);
    EXPECT_NE(whole.outlet<QLabel>(QStringLiteral("windowMessage")), nullptr);
    EXPECT_EQ(whole.missingOutlets(), (QStringList{"noOfRowsText (2 found)", "message (2 found)"}));

    struct PaneCase {
        const char* pane;
        const char* rows;
    };
    for (const PaneCase& each : {PaneCase{"monthsTab", "12 rows displayed"}, PaneCase{"centresPane", "3 rows displayed"}}) {
        SCOPED_TRACE(each.pane);
        auto* pane = window->findChild<QWidget*>(QString::fromLatin1(each.pane));
        ASSERT_TRUE(pane);
        OutletResolver own(&controller, pane, QString::fromLatin1(each.pane));
        QLabel* rows = own.outlet<QLabel>(QStringLiteral("noOfRowsText"));
        QLabel* message = own.outlet<QLabel>(QStringLiteral("message"));
        ASSERT_TRUE(rows && message);
        EXPECT_EQ(rows->text(), QString::fromLatin1(each.rows));
        EXPECT_TRUE(pane->isAncestorOf(message));
        EXPECT_EQ(own.missingOutlets(), QStringList());
    }
}

TEST(OutletResolver, WiresTheRootsControlsToTheControllersSlotsAndNamesTheActionsItCannotWire)
{
    Pane given;
    OutletResolver outlets(&given.controller, given.pane, QStringLiteral("Account pane"));
    outlets.connectActions();
    QStringList missing = outlets.missingActions();
    missing.sort();
    // The combo box's slot does not exist; the label has no signal to send.
    EXPECT_EQ(missing, (QStringList{"cancel", "selectKind"}));

    auto* btnSave = outlets.outlet<QPushButton>(QStringLiteral("btnSave"));
    auto* nameField = outlets.outlet<QLineEdit>(QStringLiteral("acctName"));
    click(btnSave);
    click(outlets.outlet<QPushButton>(QStringLiteral("btnCancel")));
    click(given.window.findChild<QPushButton*>(QStringLiteral("btnOutside")));
    nameField->setFocus();
    QTest::keyClick(nameField, Qt::Key_Return);
    emit outlets.outlet<SearchField>(QStringLiteral("searchField"))->searchRequested();
    EXPECT_EQ(given.controller.saveSenders, (QList<QObject*>{btnSave, nameField}));
    EXPECT_EQ(given.controller.cancels, 1);
    EXPECT_EQ(given.controller.searches, 1);
}

} // namespace

#include "OutletResolverTest.moc"
