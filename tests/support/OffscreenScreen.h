#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QSize>
#include <QString>

namespace quor::test {

// The platform name that makes Qt's offscreen platform show one screen of
// `size` at 96 dots per inch, its configuration written into `folder`; an
// empty text when it cannot be written.
inline QString offscreenPlatformWithScreen(const QString& folder, const QSize& size)
{
    const QString path =
        QDir(folder).filePath(QStringLiteral("offscreen-%1x%2.json").arg(size.width()).arg(size.height()));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return {};
    file.write(QStringLiteral(R"({"synchronousWindowSystemEvents": false, "windowFrameMargins": true, )"
                              R"("screens": [{"name": "screen", "x": 0, "y": 0, "width": %1, "height": %2, )"
                              R"("logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})")
                   .arg(size.width())
                   .arg(size.height())
                   .toUtf8());
    return QStringLiteral("offscreen:configfile=") + path;
}

} // namespace quor::test
