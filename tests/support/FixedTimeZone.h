#pragma once

#include <QByteArray>
#include <QtGlobal>

#include <ctime>

namespace quor::test {

// The process's local time zone is `zone` (TZ and tzset) for the life of the
// object; the previous setting comes back afterwards.
class FixedTimeZone {
public:
    explicit FixedTimeZone(const char* zone)
        : hadZone_(qEnvironmentVariableIsSet("TZ")), previous_(qgetenv("TZ"))
    {
        qputenv("TZ", zone);
        tzset();
    }
    ~FixedTimeZone()
    {
        if (hadZone_)
            qputenv("TZ", previous_);
        else
            qunsetenv("TZ");
        tzset();
    }
    FixedTimeZone(const FixedTimeZone&) = delete;
    FixedTimeZone& operator=(const FixedTimeZone&) = delete;

private:
    bool hadZone_;
    QByteArray previous_;
};

} // namespace quor::test
