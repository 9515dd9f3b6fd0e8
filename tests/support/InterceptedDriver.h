#pragma once

#include "datakit/RVDatabase.h"

#include <QString>

#include <functional>
#include <optional>

namespace quor::test {

// Puts a test between the data kit and a back end's real driver: while an
// InterceptedDriver lives, every connection made under the driver's name
// (through RVDataModeller, so also the connections the application makes for
// itself) shows the test each statement and each read of a table's columns
// before it happens. The hook may let it happen (std::nullopt), or answer
// with a failure text instead, the way the driver fails (it may run
// statements on the real connection itself first, such as the COMMIT it then
// reports as failed). One InterceptedDriver at a time, and its connections
// are closed or idle by the time it goes; the hook is called on the thread of
// the connection, so what it shares needs care. Its connections are kept for
// reuse as the real driver's are, and handed out again only while an
// InterceptedDriver is in place.
class InterceptedDriver {
public:
    struct Event {
        enum Kind { Statement, Columns };
        Kind kind;
        QString text; // the statement, or the table whose columns are read
    };
    using Hook = std::function<std::optional<QString>(RVDatabase& connection, const Event& event)>;

    InterceptedDriver(const QString& driverName, Hook hook);
    ~InterceptedDriver();
    InterceptedDriver(const InterceptedDriver&) = delete;
    InterceptedDriver& operator=(const InterceptedDriver&) = delete;

private:
    QString driverName_;
};

} // namespace quor::test
