#pragma once

#include <QColor>
#include <QComboBox>

namespace controls {

// A colour picker over the design's colour integers, which hold blue, green and red
// in the bytes 0x00BBGGRR (red in the lowest byte).
class ColorCombo : public QComboBox
{
    Q_OBJECT
public:
    explicit ColorCombo(QWidget *parent = nullptr);

    static QColor fromDesignColor(int value);
    static int toDesignColor(const QColor &color);

    void setColorValue(int value); // adds the colour to the list when it is not there
    int colorValue() const; // -1 when nothing is chosen
    QColor color() const;

private:
    int addColor(const QColor &color);
};

} // namespace controls
