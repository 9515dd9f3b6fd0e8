#pragma once

#include <QEvent>
#include <QObject>

namespace quor::test {

// Counts what the window system has a widget draw, installed as the
// widget's event filter.
class PaintCounter : public QObject {
public:
    int paints = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            ++paints;
        return false;
    }
};

} // namespace quor::test
