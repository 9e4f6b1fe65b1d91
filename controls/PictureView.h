#pragma once

#include "controls/FieldLink.h"

#include <QImage>
#include <QWidget>

namespace controls {

// A read-only picture over a blob field (any format Qt reads), drawn in one of four fit
// modes and zoomed in whole percents. Bytes that are no picture, and NULL, draw nothing.
class PictureView : public QWidget
{
    Q_OBJECT
public:
    enum class FitMode {
        Normal, // the picture's own size
        Stretch, // the whole control, proportions not kept
        Proportional, // as large as the control allows, proportions kept
        Fit, // shrunk into the control when larger, else its own size
    };

    explicit PictureView(QWidget *parent = nullptr);

    bool setImageData(const QByteArray &bytes);
    void loadFile(const QString &path);
    const QImage &image() const { return m_image; }

    void setFitMode(FitMode mode);
    FitMode fitMode() const { return m_mode; }
    void setZoomPercent(int percent); // kept between 1 and 10000
    int zoomPercent() const { return m_zoom; }

    void setDataField(platform::MemDataSet *dataSet, const QString &fieldName);

    // The area the picture is drawn in, centred in the control.
    static QRect PictureRect(const QSize &picture, const QSize &area, FitMode mode, int zoomPercent);
    // One zoom step: the next whole percent at or above percent × 1.1, or percent ÷ 1.1.
    static int ZoomInStep(int percent);
    static int ZoomOutStep(int percent);

Q_SIGNALS:
    void wheelTurned(int steps); // > 0 up, < 0 down

protected:
    void paintEvent(QPaintEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;

private:
    QImage m_image;
    FitMode m_mode = FitMode::Fit;
    int m_zoom = 100;
    FieldLink *m_link = nullptr;
};

} // namespace controls
