#pragma once

#include "controls/FieldLink.h"

#include <QImage>
#include <QScrollArea>

class QLabel;

namespace controls {

// A picture from a blob (JPEG, PNG, BMP...) with zoom: 1.0 is the picture's own size;
// Ctrl + mouse wheel zooms in steps of 25 %. Bytes that are no picture show nothing.
class ImageBox : public QScrollArea
{
    Q_OBJECT
public:
    explicit ImageBox(QWidget *parent = nullptr);

    bool setImageData(const QByteArray &bytes); // false when the bytes are no picture
    QByteArray imageData() const { return m_bytes; }
    const QImage &image() const { return m_image; }

    void setZoom(double factor); // kept between 0.1 and 8
    double zoom() const { return m_zoom; }
    void zoomIn() { setZoom(m_zoom * 1.25); }
    void zoomOut() { setZoom(m_zoom / 1.25); }
    void fitToWindow();

    void setDataField(platform::MemDataSet *dataSet, const QString &fieldName);

protected:
    void wheelEvent(QWheelEvent *event) override;

private:
    void render();

    QLabel *m_label;
    QByteArray m_bytes;
    QImage m_image;
    double m_zoom = 1.0;
    FieldLink *m_link = nullptr;
};

} // namespace controls
