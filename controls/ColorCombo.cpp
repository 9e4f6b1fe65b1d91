/*
 * Each item stores its colour as a design integer in the item data, and the setters and getters
 * work on that integer; index -1 stands for no colour.
 */
#include "controls/ColorCombo.h"

#include <QPixmap>

namespace controls {

ColorCombo::ColorCombo(QWidget *parent)
    : QComboBox(parent)
{
    const QList<QColor> basics {Qt::black, Qt::white, Qt::red, Qt::green, Qt::blue, Qt::yellow, Qt::cyan, Qt::magenta,
        Qt::gray, Qt::darkRed, Qt::darkGreen, Qt::darkBlue, QColor(0xFF, 0xFF, 0xE1)};
    for (const QColor &c : basics)
        addColor(c);
    setCurrentIndex(-1);
}

QColor ColorCombo::fromDesignColor(int value)
{
    return QColor(value & 0xFF, (value >> 8) & 0xFF, (value >> 16) & 0xFF);
}

int ColorCombo::toDesignColor(const QColor &color)
{
    // The inverse of fromDesignColor(): the pale yellow 0xFF, 0xFF, 0xE1 becomes 0xE1FFFF.
    return color.red() | (color.green() << 8) | (color.blue() << 16);
}

int ColorCombo::addColor(const QColor &color)
{
    QPixmap swatch(16, 12);
    swatch.fill(color);
    addItem(QIcon(swatch), color.name().toUpper(), toDesignColor(color));
    return count() - 1;
}

void ColorCombo::setColorValue(int value)
{
    if (value < 0) {
        setCurrentIndex(-1);
        return;
    }
    // Only the three colour bytes are kept, so the lookup compares like with like and a value
    // differing only in its top byte finds the same item.
    const int design = value & 0xFFFFFF;
    int index = findData(design);
    if (index < 0)
        index = addColor(fromDesignColor(design));
    setCurrentIndex(index);
}

int ColorCombo::colorValue() const
{
    return currentIndex() < 0 ? -1 : currentData().toInt();
}

QColor ColorCombo::color() const
{
    return currentIndex() < 0 ? QColor() : fromDesignColor(colorValue());
}

} // namespace controls
