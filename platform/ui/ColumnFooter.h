#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

class QAbstractItemView;
class QWidget;

namespace platform {

class TabularView;

// A row of labels kept under the columns of a table or outline view, as its
// totals are: each label spans the column it is placed under, as shown, and
// follows it when the column is resized, moved or scrolled and when the view
// or the row changes size. The row is the labels' parent and has no layout
// of its own; it is made as tall as its tallest label. A label under a column
// the view no longer has is hidden. A column narrower than its label's text
// widens to show it whole, unless the user has resized it by hand.
class ColumnFooter : public QObject {
    Q_OBJECT

public:
    // Owned by `row`.
    ColumnFooter(TabularView* view, QWidget* row);

    // `label` becomes a child of the row and spans the column `identifier`.
    void placeUnder(const QString& identifier, QWidget* label);
    // Places every label again; done on its own whenever the columns move.
    void layOut();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Placed {
        QString identifier;
        QPointer<QWidget> label;
    };

    TabularView* view_;
    QPointer<QAbstractItemView> viewWidget_;
    QPointer<QWidget> row_;
    QList<Placed> placed_;
};

} // namespace platform
