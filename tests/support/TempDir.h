#pragma once

#include <QString>
#include <QTemporaryDir>

namespace quor::test {

// A folder that lives as long as the object: the place for a test's books,
// exported files and printed PDFs.
class TempDir {
public:
    TempDir();
    QString path() const { return dir_.path(); }
    QString filePath(const QString& name) const { return dir_.filePath(name); }
    // Writes text (UTF-8) to a file in the folder and returns its path.
    QString write(const QString& name, const QByteArray& bytes) const;
    static QByteArray read(const QString& path);

private:
    QTemporaryDir dir_;
};

} // namespace quor::test
