/*
 * Shows an encoded picture in a scroll area and redraws it at a changeable zoom. The decoded image
 * stays at full size, and render() scales a fresh copy for the label whenever the bytes or the
 * zoom change, so repeated zooming loses no detail. The original bytes are kept too, and they are
 * what the field link reads.
 */
#include "controls/ImageBox.h"

#include <QLabel>
#include <QPixmap>
#include <QWheelEvent>

namespace controls {

ImageBox::ImageBox(QWidget *parent)
    : QScrollArea(parent)
    , m_label(new QLabel)
{
    m_label->setAlignment(Qt::AlignCenter);
    setWidget(m_label);
    setAlignment(Qt::AlignCenter);
}

bool ImageBox::setImageData(const QByteArray &bytes)
{
    m_bytes = bytes;
    m_image = QImage::fromData(bytes);
    render();
    // Empty bytes count as success; only bytes that fail to decode give false.
    return !m_image.isNull() || bytes.isEmpty();
}

void ImageBox::setZoom(double factor)
{
    m_zoom = qBound(0.1, factor, 8.0);
    render();
}

void ImageBox::fitToWindow()
{
    if (m_image.isNull())
        return;
    const QSize area = viewport()->size();
    // An 800 x 300 area and a 1600 x 1200 picture give min(0.5, 0.25) = 0.25; setZoom() still
    // applies its limits.
    setZoom(qMin(double(area.width()) / m_image.width(), double(area.height()) / m_image.height()));
}

void ImageBox::render()
{
    if (m_image.isNull()) {
        m_label->clear();
        m_label->resize(0, 0);
        return;
    }
    // A 3 pixel side at zoom 0.1 rounds to 0, so at least one pixel is kept.
    const QSize size = (QSizeF(m_image.size()) * m_zoom).toSize().expandedTo(QSize(1, 1));
    m_label->setPixmap(QPixmap::fromImage(m_image.scaled(size, Qt::KeepAspectRatio, Qt::SmoothTransformation)));
    m_label->resize(size);
}

void ImageBox::wheelEvent(QWheelEvent *event)
{
    if (event->modifiers() & Qt::ControlModifier) {
        event->angleDelta().y() > 0 ? zoomIn() : zoomOut();
        event->accept();
        return;
    }
    QScrollArea::wheelEvent(event);
}

void ImageBox::setDataField(platform::MemDataSet *dataSet, const QString &fieldName)
{
    if (!m_link) {
        m_link = new FieldLink(
            this, [this] { return m_bytes.isEmpty() ? platform::Value::null() : platform::Value(m_bytes); },
            [this](const platform::Value &v) { setImageData(v.toBytes()); });
    }
    m_link->setField(dataSet, fieldName);
}

} // namespace controls
