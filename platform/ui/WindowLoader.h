#pragma once

#include <QString>
#include <QUiLoader>

#include <functional>

namespace platform {

// Makes windows from window files (Qt Designer ".ui" files). Besides Qt's
// widgets it makes the platform's own: TableView, OutlineView, SearchField,
// ImageWell, DocumentView and AmountEditor, named so in the file's "class"
// attribute; other parts add theirs with registerWidgetClass() before their
// windows load.
class WindowLoader : public QUiLoader {
    Q_OBJECT

public:
    using Factory = std::function<QWidget*(QWidget* parent)>;

    explicit WindowLoader(QObject* parent = nullptr);

    // Makes `className` with `factory` in every window loaded from now on.
    static void registerWidgetClass(const QString& className, Factory factory);

    // The window of the file at `path` (a resource path such as
    // ":/windows/JournalList.ui"), or null with the reason in *error. Its
    // labels show plain text unless the file sets their text format. A
    // button with the dynamic property "standardKey" (the name of a
    // QKeySequence::StandardKey: "Save", "New", "Print") takes the desktop's
    // key sequence for that job; it presses the button while the button's
    // window has the keyboard and the button is shown and enabled. Its
    // read-only fields are no Tab stops (ReadOnlyTabStops), and its pop-ups
    // and date fields take the mouse wheel only while they have the
    // keyboard (FocusedWheel).
    QWidget* loadFile(const QString& path, QString* error);

    static constexpr const char* standardKeyProperty = "standardKey";

    QWidget* createWidget(const QString& className, QWidget* parent, const QString& name) override;
};

} // namespace platform
