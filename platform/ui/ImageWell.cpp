/*
 * A framed, focusable drop target that paints one image, centred and scaled down to fit. Drags,
 * drops and Paste all go through imageFrom, which prefers image data to the first local file that
 * loads as an image. takeFromUser stores the result and signals only when the well is editable and
 * an image was found. setEditable also turns drops on and off.
 */
#include "platform/ui/ImageWell.h"

#include <QApplication>
#include <QClipboard>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QPainter>

namespace platform {

ImageWell::ImageWell(QWidget* parent) : QFrame(parent)
{
    setFrameShape(QFrame::StyledPanel);
    setFrameShadow(QFrame::Sunken);
    setFocusPolicy(Qt::StrongFocus);
    setAcceptDrops(true);
    setMinimumSize(32, 32);
}

void ImageWell::setImage(const QImage& image)
{
    image_ = image;
    update();
}

void ImageWell::setEditable(bool editable)
{
    editable_ = editable;
    setAcceptDrops(editable);
}

QImage ImageWell::imageFrom(const QMimeData& data)
{
    // Image data wins over any file addresses the same data carries.
    if (data.hasImage())
        return qvariant_cast<QImage>(data.imageData());
    for (const QUrl& url : data.urls())
        if (url.isLocalFile()) {
            // Non-local addresses are skipped, and the first file that loads is used.
            const QImage image(url.toLocalFile());
            if (!image.isNull())
                return image;
        }
    return {};
}

void ImageWell::paintEvent(QPaintEvent* event)
{
    QFrame::paintEvent(event);
    if (image_.isNull())
        return;
    // A 2-pixel inset keeps the image off the frame.
    const QRect area = contentsRect().adjusted(2, 2, -2, -2);
    // The image is scaled to fit but never enlarged: a 100x50 image in a 300x300 area stays
    // 100x50, while a 600x300 one becomes 300x150.
    const QSize size = image_.size().scaled(area.size(), Qt::KeepAspectRatio).boundedTo(image_.size());
    QRect target(QPoint(), size);
    target.moveCenter(area.center());
    QPainter(this).drawImage(target, image_);
}

void ImageWell::keyPressEvent(QKeyEvent* event)
{
    if (editable_ && event->matches(QKeySequence::Paste)) {
        if (const QMimeData* data = QApplication::clipboard()->mimeData())
            takeFromUser(imageFrom(*data));
        // Paste is consumed even when the clipboard holds no image, so it does not reach the
        // parent.
        return;
    }
    if (editable_ && (event->key() == Qt::Key_Delete || event->key() == Qt::Key_Backspace)) {
        // Clearing an empty well sends no imageChanged.
        if (!image_.isNull()) {
            clear();
            emit imageChanged();
        }
        return;
    }
    QFrame::keyPressEvent(event);
}

void ImageWell::dragEnterEvent(QDragEnterEvent* event)
{
    // An unaccepted drag is refused, so no drop follows. The check loads any image file that the
    // drag names.
    if (editable_ && !imageFrom(*event->mimeData()).isNull())
        event->acceptProposedAction();
}

void ImageWell::dropEvent(QDropEvent* event)
{
    if (takeFromUser(imageFrom(*event->mimeData())))
        event->acceptProposedAction();
}

bool ImageWell::takeFromUser(const QImage& image)
{
    if (!editable_ || image.isNull())
        return false;
    setImage(image);
    emit imageChanged();
    return true;
}

} // namespace platform
