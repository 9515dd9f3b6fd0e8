#pragma once

#include "datakit/RVMutableOrderedDictionary.h"
#include "platform/ui/TableViewDataSource.h"
#include "platform/ui/TableViewDelegate.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <optional>

class QLabel;
class QPushButton;
class QWidget;

namespace platform {
class TableView;
}

// The cost-centre list on the special-accounts tab of the preferences
// window: the cost centres of the book (act_costcentre) by code, edited in
// place. Every edit is stored at once through CostCentreStore (one
// transaction, then "CostCentreSaved").
//
// A row added here is kept in the list only until a code is typed for it:
// that code is checked like any other and stores the row by an INSERT alone.
// A row never given a code is gone at the next load.
//
// It is no window controller: the preferences window makes it over the pane
// that holds its controls (outlets by objectName). Main thread only.
class SetupListController : public QObject, public platform::TableViewDataSource, public platform::TableViewDelegate {
    Q_OBJECT

public:
    // `pane` holds the list's controls; `prefsWindow` carries nothing of its
    // own but names the window.
    explicit SetupListController(QWidget* pane, QObject* parent = nullptr);

    // Builds the columns (those with a title, in schema order) and loads the
    // rows by code; an empty name leaves a table without columns.
    void loadContentsOfTable(const QString& displayName);
    // Shows "%d rows displayed".
    void redisplayNoOfRowsText();

    // Stores a change (CostCentreStore::saveRowData): the old row's DELETE,
    // the new row's INSERT and, with both, the code carried over; one
    // transaction, then "CostCentreSaved" with the objects present. False
    // with *error when it failed (nothing is written or posted).
    bool saveRowData(const std::optional<Record>& newRow, const std::optional<Record>& oldRow, QString* error);

    // Whether the list shows what the book does not hold: a row added and
    // not stored yet (no code typed, or one refused), or a cell whose text
    // was refused and still stands in its editor.
    bool hasUnsavedChanges() const;
    // Says on the message line, with a beep, why a row added is not stored
    // yet; nothing when every row is.
    void explainUnsavedRows();

    Array records() const { return records_; }
    QStringList missingOutlets() const { return missingOutlets_; }

    // --- Table view ------------------------------------------------------------
    int numberOfRowsInTableView(platform::TableView* tableView) override;
    Value objectValueForTableColumn(platform::TableView* tableView, const QString& identifier, int row) override;
    void setObjectValue(platform::TableView* tableView, const Value& value, const QString& identifier,
                        int row) override;
    void sortDescriptorsDidChange(platform::TableView* tableView,
                                  const QList<platform::SortDescriptor>& oldDescriptors) override;
    // The code and description guards: an empty, over-long or duplicate code
    // and an over-long description are refused with a message and a beep,
    // and the editor stays open.
    bool textShouldEndEditing(platform::TableView* tableView, const QString& identifier, int row,
                              const QString& text) override;

    // Outlets.
    QPointer<platform::TableView> detailsListView;
    QPointer<QLabel> noOfRowsText;
    QPointer<QLabel> message;
    QPointer<QPushButton> addButton;
    QPointer<QPushButton> deleteButton;

public slots:
    // Appends a row of the default values with an empty code and
    // description, selected and scrolled into view, its code being edited.
    void addRow();
    // Deletes the selected row after its guards, in one transaction
    // (CostCentreStore::deleteRow); a refusal or failure is shown with a
    // beep.
    void deleteRow();

private:
    // The most characters a column of the table holds (0: no limit known).
    int lengthOfColumn(const QString& column) const;
    // The refusal of a typed text for a column; empty when it is accepted.
    QString refusalOfText(const QString& identifier, int row, const QString& text);
    void refuse(const QString& text);
    // An edit of a stored row that another window or user changed meanwhile:
    // Reload reads the list again; Keep Mine stores the edit over it.
    void askAboutChangeMeanwhile(const Record& edited, const Record& oldRow);

    QString displayName_;
    QString tableName_;
    Array schema_;
    Array records_;
    QStringList missingOutlets_;
};
