#pragma once

#include <QList>
#include <QPainter>
#include <QPixmap>
#include <QString>
#include <QTest>
#include <QWidget>

// For the screenshot tests run on request under a real display: saves the pictures one
// below the other, 8 pixels apart, as one image.
inline bool SaveStackedShots(const QList<QPixmap> &shots, const QString &target)
{
    int width = 0;
    int height = 0;
    for (const QPixmap &shot : shots) {
        width = qMax(width, int(shot.width()));
        height += shot.height() + 8;
    }
    QPixmap sheet(width, height);
    sheet.fill(Qt::white);
    QPainter painter(&sheet);
    int y = 0;
    for (const QPixmap &shot : shots) {
        painter.drawPixmap(0, y, shot);
        y += shot.height() + 8;
    }
    painter.end();
    return sheet.save(target);
}

// Shows each window, lets it paint, and saves their pictures as one sheet.
inline bool SaveScreenSheet(const QList<QWidget *> &windows, const QString &target)
{
    QList<QPixmap> shots;
    for (QWidget *window : windows) {
        window->show();
        QTest::qWait(100);
        shots << window->grab();
    }
    return SaveStackedShots(shots, target);
}
