/*
 * Makes windows from Qt Designer files through QUiLoader. While load() reads a file, it calls
 * createWidget() for each widget, which takes a factory from one shared table keyed by class name;
 * registerWidgetClass() adds to or replaces entries in that table. Once the whole tree exists,
 * loadFile() sets its labels to plain text, gives buttons their standard-key shortcuts, and
 * installs ReadOnlyTabStops and FocusedWheel.
 */
#include "platform/ui/WindowLoader.h"

#include "platform/ui/AmountEditor.h"
#include "platform/ui/DocumentView.h"
#include "platform/ui/FocusedWheel.h"
#include "platform/ui/ImageWell.h"
#include "platform/ui/OutlineView.h"
#include "platform/ui/ReadOnlyTabStops.h"
#include "platform/ui/SearchField.h"
#include "platform/ui/TableView.h"

#include <QAbstractButton>
#include <QFile>
#include <QHash>
#include <QKeySequence>
#include <QLabel>
#include <QMetaEnum>

namespace platform {

namespace {

QHash<QString, WindowLoader::Factory>& factories()
{
    // A function-local static, so every loader shares it and a registration affects all later
    // loads; inserting an existing name replaces its factory.
    static QHash<QString, WindowLoader::Factory> byClassName{
        {QStringLiteral("TableView"), [](QWidget* parent) { return new TableView(parent); }},
        {QStringLiteral("OutlineView"), [](QWidget* parent) { return new OutlineView(parent); }},
        {QStringLiteral("SearchField"), [](QWidget* parent) { return new SearchField(parent); }},
        {QStringLiteral("ImageWell"), [](QWidget* parent) { return new ImageWell(parent); }},
        {QStringLiteral("DocumentView"), [](QWidget* parent) { return new DocumentView(parent); }},
        {QStringLiteral("AmountEditor"), [](QWidget* parent) { return new AmountEditor(parent); }},
    };
    return byClassName;
}

// The buttons' standard keys; a name that is no standard key gives none.
void giveStandardKeys(QWidget* window)
{
    const QMetaEnum standardKeys = QMetaEnum::fromType<QKeySequence::StandardKey>();
    for (QAbstractButton* button : window->findChildren<QAbstractButton*>()) {
        const QByteArray name = button->property(WindowLoader::standardKeyProperty).toString().toLatin1();
        bool known = false;
        // An empty property skips the lookup, and an unknown name leaves `known` false, so either
        // gives no shortcut; "Save" is known and becomes QKeySequence::Save.
        const int key = name.isEmpty() ? 0 : standardKeys.keyToValue(name.constData(), &known);
        if (known)
            button->setShortcut(QKeySequence(QKeySequence::StandardKey(key)));
    }
}

} // namespace

WindowLoader::WindowLoader(QObject* parent) : QUiLoader(parent) {}

void WindowLoader::registerWidgetClass(const QString& className, Factory factory)
{
    factories().insert(className, std::move(factory));
}

QWidget* WindowLoader::loadFile(const QString& path, QString* error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("Cannot open the window file %1: %2").arg(path, file.errorString());
        return nullptr;
    }
    // Each widget in the file passes through createWidget() here.
    QWidget* window = load(&file);
    if (!window) {
        *error = QStringLiteral("Cannot read the window file %1: %2").arg(path, errorString());
        return nullptr;
    }
    // Labels show text from the book, which must never be read as markup: a
    // label is plain text unless its window file chose a text format.
    for (QLabel* label : window->findChildren<QLabel*>())
        if (label->textFormat() == Qt::AutoText)
            label->setTextFormat(Qt::PlainText);
    // These run after load() returns, so they reach every button, field and pop-up in the finished
    // tree.
    giveStandardKeys(window);
    ReadOnlyTabStops::install(window);
    FocusedWheel::install(window);
    return window;
}

QWidget* WindowLoader::createWidget(const QString& className, QWidget* parent, const QString& name)
{
    const auto factory = factories().constFind(className);
    // Any class not in the table, such as a plain QLabel, is made by Qt's own loader.
    if (factory == factories().cend())
        return QUiLoader::createWidget(className, parent, name);
    QWidget* widget = (*factory)(parent);
    // A factory only receives the parent, so the file's name is set here; outlets find widgets by
    // objectName.
    widget->setObjectName(name);
    return widget;
}

} // namespace platform
