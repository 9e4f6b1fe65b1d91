#pragma once

#include <QFont>
#include <QImage>
#include <QList>
#include <QPainter>
#include <QPixmap>
#include <QString>
#include <QStringList>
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

// A contact sheet of many screens: each picture (shrunk to fit a cell of cellWidth x
// cellHeight when larger) under its title, columns cells a row, as one image.
inline bool SaveContactSheet(const QStringList &titles, const QList<QPixmap> &shots, const QString &target,
    int columns = 4, int cellWidth = 900, int cellHeight = 640)
{
    const int titleHeight = 24;
    const int count = int(qMin(titles.size(), shots.size()));
    const int rows = (count + columns - 1) / columns;
    QImage sheet(columns * (cellWidth + 8), qMax(1, rows) * (cellHeight + titleHeight + 8), QImage::Format_RGB32);
    sheet.fill(Qt::white);
    QPainter painter(&sheet);
    QFont font = painter.font();
    font.setPixelSize(16);
    painter.setFont(font);
    for (int i = 0; i < count; ++i) {
        const int x = (i % columns) * (cellWidth + 8);
        const int y = (i / columns) * (cellHeight + titleHeight + 8);
        painter.drawText(QRect(x, y, cellWidth, titleHeight), Qt::AlignLeft | Qt::AlignVCenter, titles.at(i));
        QPixmap shot = shots.at(i);
        if (shot.width() > cellWidth || shot.height() > cellHeight)
            shot = shot.scaled(cellWidth, cellHeight, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        painter.drawPixmap(x, y + titleHeight, shot);
    }
    painter.end();
    return sheet.save(target);
}
