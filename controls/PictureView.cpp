/*
 * Draws one picture centred in the widget, sized by a fit mode and then by a zoom percentage. The
 * image is kept as loaded and scaled only while painting, so the setters just store their value
 * and ask for a repaint. The wheel does not zoom by itself: it is reported as a signal, and the
 * zoom steps are plain calculations that leave the view untouched.
 */
#include "controls/PictureView.h"

#include <QPainter>
#include <QWheelEvent>

namespace controls {

using platform::Value;

PictureView::PictureView(QWidget *parent)
    : QWidget(parent)
{
    setAutoFillBackground(true);
}

bool PictureView::setImageData(const QByteArray &bytes)
{
    m_image = QImage::fromData(bytes);
    update();
    return !m_image.isNull();
}

void PictureView::loadFile(const QString &path)
{
    m_image.load(path);
    update();
}

void PictureView::setFitMode(FitMode mode)
{
    m_mode = mode;
    update();
}

void PictureView::setZoomPercent(int percent)
{
    m_zoom = std::clamp(percent, 1, 10000);
    update();
}

void PictureView::setDataField(platform::MemDataSet *dataSet, const QString &fieldName)
{
    // The read side gives an unassigned value, not the picture's bytes, which are not kept.
    if (!m_link)
        m_link = new FieldLink(
            this, [this] { return Value::unassigned(); }, [this](const Value &v) { setImageData(v.toBytes()); });
    m_link->setField(dataSet, fieldName);
}

QRect PictureView::PictureRect(const QSize &picture, const QSize &area, FitMode mode, int zoomPercent)
{
    if (picture.isEmpty() || area.isEmpty())
        return {};
    QSize size = picture;
    switch (mode) {
    case FitMode::Normal:
        break;
    case FitMode::Stretch:
        size = area;
        break;
    case FitMode::Proportional:
        size = picture.scaled(area, Qt::KeepAspectRatio);
        break;
    case FitMode::Fit:
        if (picture.width() > area.width() || picture.height() > area.height())
            size = picture.scaled(area, Qt::KeepAspectRatio);
        break;
    }
    // Zoom applies on top of the fit: 400 x 200 proportional in 200 x 200 is 200 x 100, at 150 %
    // 300 x 150, placed at (-50, 25). The 64-bit product keeps 300000 * 10000 from overflowing.
    size = QSize(qMax(1, int(qint64(size.width()) * zoomPercent / 100)),
        qMax(1, int(qint64(size.height()) * zoomPercent / 100)));
    return QRect(QPoint((area.width() - size.width()) / 2, (area.height() - size.height()) / 2), size);
}

// Whole-number arithmetic: 100 × 1.1 in binary floating point is a hair above 110 and
// would round up to 111.
int PictureView::ZoomInStep(int percent)
{
    // Rounded up: 101 gives 1120 / 10 = 112, and even 1 grows to 2.
    return int((qint64(percent) * 11 + 9) / 10);
}

int PictureView::ZoomOutStep(int percent)
{
    // Rounded up as well: 110 gives 1110 / 11 = 100, and 100 gives 1010 / 11 = 91.
    return qMax(1, int((qint64(percent) * 10 + 10) / 11));
}

void PictureView::paintEvent(QPaintEvent *)
{
    if (m_image.isNull())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(PictureRect(m_image.size(), size(), m_mode, m_zoom), m_image);
}

void PictureView::wheelEvent(QWheelEvent *event)
{
    const int delta = event->angleDelta().y();
    if (delta != 0)
        Q_EMIT wheelTurned(delta > 0 ? 1 : -1);
    // Accepted even without a signal, so a scrolling parent does not move.
    event->accept();
}

} // namespace controls
