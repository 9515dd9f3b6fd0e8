#pragma once

#include <QFrame>
#include <QImage>

class QMimeData;

namespace platform {

// Shows one image, scaled to fit and keeping its proportions. While editable
// the user puts an image in by dropping or pasting one (image data, or an
// image file), and takes it out with Delete or Backspace; each such change
// sends imageChanged. Changes made by code send nothing.
class ImageWell : public QFrame {
    Q_OBJECT

public:
    explicit ImageWell(QWidget* parent = nullptr);

    // A null image when the well is empty.
    QImage image() const { return image_; }
    void setImage(const QImage& image);
    void clear() { setImage(QImage()); }
    bool isEditable() const { return editable_; }
    void setEditable(bool editable);

    // The image the data carries, or a null image.
    static QImage imageFrom(const QMimeData& data);

signals:
    void imageChanged();

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    // True when the user's image went in.
    bool takeFromUser(const QImage& image);

    QImage image_;
    bool editable_ = true;
};

} // namespace platform
