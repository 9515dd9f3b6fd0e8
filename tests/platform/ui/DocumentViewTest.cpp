/*
 * Checks that DocumentView shows images embedded in its HTML as data addresses and nothing else.
 * The test writes a real PNG into a temporary directory, then gives the view HTML that points at
 * an embedded image, at that file and at a resource address. The embedded image must resolve at 40
 * by 20, while the file, the resource and a bare relative name resolve to nothing. The view must
 * also be read-only and open no links.
 */
#include "support/TempDir.h"
#include "support/TestImages.h"

#include "platform/ui/DocumentView.h"

#include <QFile>
#include <QImage>
#include <QTextDocument>
#include <QUrl>

#include <gtest/gtest.h>

using namespace platform;

namespace {

TEST(DocumentView, ShowsEmbeddedImagesAndLoadsNothingFromFilesOrResources)
{
    quor::test::TempDir dir;
    const QString file = dir.filePath(QStringLiteral("logo.png"));
    QFile written(file);
    ASSERT_TRUE(written.open(QIODevice::WriteOnly));
    written.write(quor::test::pngImage(8, 8));
    written.close();
    // The media type is written as Image/png, and the embedded image is still expected to load.
    const QString embedded = QStringLiteral("data:Image/png;base64,") +
                             QString::fromLatin1(quor::test::pngImage(40, 20).toBase64());
    const QString fileAddress = QUrl::fromLocalFile(file).toString();
    const QString resourceAddress = QStringLiteral("qrc:/templates/invoice.html");
    DocumentView view;

    view.setDocumentHtml(
        QStringLiteral("<p><img src=\"%1\"><img src=\"%2\"><img src=\"%3\"><a href=\"%2\">logo</a></p>")
            .arg(embedded, fileAddress, resourceAddress));

    EXPECT_EQ(view.documentHtml().left(12), QStringLiteral("<p><img src="));
    const QVariant loaded = view.document()->resource(QTextDocument::ImageResource, QUrl(embedded));
    EXPECT_EQ(QImage::fromData(loaded.toByteArray()).size(), QSize(40, 20));
    for (const QString& outside : {fileAddress, resourceAddress, QStringLiteral("logo.png")})
        EXPECT_FALSE(view.document()->resource(QTextDocument::ImageResource, QUrl(outside)).isValid())
            << outside.toStdString();
    EXPECT_FALSE(view.openLinks());
    EXPECT_FALSE(view.openExternalLinks());
    EXPECT_TRUE(view.isReadOnly());
}

} // namespace
