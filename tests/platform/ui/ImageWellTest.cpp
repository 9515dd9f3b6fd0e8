/*
 * The well takes an image pasted with Ctrl+V or an image file dropped on it and refuses other
 * files, and Delete or Backspace empty it only while it is editable. The fixture's spy counts
 * imageChanged: each paste, drop or delete by the user sends one, and setImage and clear from code
 * send none.
 */
#include "UserActions.h"

#include "support/TempDir.h"

#include "platform/ui/ImageWell.h"

#include <QClipboard>
#include <QDropEvent>
#include <QMimeData>
#include <QSignalSpy>
#include <QUrl>

#include <gtest/gtest.h>

using namespace platform;
using namespace useractions;

namespace {

// A solid image whose size alone tells the tests which image the well holds.
QImage logo(int width, int height)
{
    QImage image(width, height, QImage::Format_ARGB32);
    image.fill(Qt::darkBlue);
    return image;
}

// Drags the data onto the well and drops it there.
bool drop(ImageWell& well, QMimeData& data)
{
    const QPoint middle = well.rect().center();
    QDragEnterEvent enter(middle, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&well, &enter);
    // A refused enter ends the drag, so the drop is never sent and the result is false, as in a
    // real drag.
    if (!enter.isAccepted())
        return false;
    QDropEvent dropped(middle, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&well, &dropped);
    return dropped.isAccepted();
}

class ImageWellTest : public ::testing::Test {
protected:
    void SetUp() override { show(&well); }
    ImageWell well;
    // Made with the fixture, it counts every imageChanged from the start; the Delete test clears
    // it for each case.
    QSignalSpy changes{&well, &ImageWell::imageChanged};
};

TEST_F(ImageWellTest, TakesAPastedImage)
{
    QApplication::clipboard()->setImage(logo(40, 20));
    press(&well, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(well.image().size(), QSize(40, 20));
    EXPECT_EQ(changes.count(), 1);
}

TEST_F(ImageWellTest, TakesADroppedImageFileAndRefusesOtherFiles)
{
    quor::test::TempDir folder;
    const QString picture = folder.filePath(QStringLiteral("logo.png"));
    ASSERT_TRUE(logo(16, 16).save(picture));
    const QString text = folder.write(QStringLiteral("notes.txt"), "not an image");

    // The text file is refused at the enter and leaves the well empty with nothing counted, so the
    // one change counted later is the picture's.
    QMimeData notes;
    notes.setUrls({QUrl::fromLocalFile(text)});
    EXPECT_FALSE(drop(well, notes));
    EXPECT_TRUE(well.image().isNull());

    QMimeData file;
    file.setUrls({QUrl::fromLocalFile(picture)});
    EXPECT_TRUE(drop(well, file));
    EXPECT_EQ(well.image().size(), QSize(16, 16));
    EXPECT_EQ(changes.count(), 1);
}

TEST_F(ImageWellTest, DeleteTakesTheImageOutOnlyWhileEditable)
{
    const struct {
        bool editable;
        Qt::Key key;
        bool emptied;
    } cases[] = {{true, Qt::Key_Delete, true}, {true, Qt::Key_Backspace, true}, {false, Qt::Key_Delete, false}};
    for (const auto& given : cases) {
        changes.clear();
        well.setEditable(given.editable);
        well.setImage(logo(8, 8));
        press(&well, given.key);
        EXPECT_EQ(well.image().isNull(), given.emptied) << given.key;
        EXPECT_EQ(changes.count(), given.emptied ? 1 : 0) << given.key;
    }
}

TEST_F(ImageWellTest, ChangesMadeByCodeSendNothing)
{
    well.setImage(logo(8, 8));
    well.clear();
    EXPECT_TRUE(well.image().isNull());
    EXPECT_EQ(changes.count(), 0);
}

} // namespace
