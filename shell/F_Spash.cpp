/*
 * Shows a borderless picture dialog that closes itself, driven by two independent clocks. The
 * repeating timer starts in the constructor and the fade in showEvent; the end of the fade sets
 * m_faded, and the next tick sees the flag and ends the dialog. When shown at once, the ticks at 1
 * and 2 seconds do nothing, the fade ends at 2.5 and the tick at 3 closes it.
 */
#include "shell/F_Spash.h"

#include "foundation/BaseFormStyle.h"
#include "platform/ProgramDir.h"

#include <QGuiApplication>
#include <QLabel>
#include <QPixmap>
#include <QPropertyAnimation>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>

TfrmF_Spash::TfrmF_Spash(QWidget *parent)
    : QDialog(parent)
{
    setWindowFlags(Qt::SplashScreen | Qt::FramelessWindowHint);
    setFixedSize(500, 300);
    imgSplash = new QLabel(this);
    imgSplash->setObjectName(QStringLiteral("imgSplash"));
    imgSplash->setScaledContents(true);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(imgSplash);

    if (QScreen *screen = QGuiApplication::primaryScreen()) {
        QRect frame = frameGeometry();
        frame.moveCenter(screen->geometry().center());
        move(frame.topLeft());
    }

    tmrSplash = new QTimer(this);
    tmrSplash->setObjectName(QStringLiteral("tmrSplash"));
    tmrSplash->setInterval(1000);
    connect(tmrSplash, &QTimer::timeout, this, [this] {
        if (m_faded)
            done(mrOk);
    });
    tmrSplash->start();
}

void TfrmF_Spash::showEvent(QShowEvent *event)
{
    const QPixmap picture(platform::ProgramFile(QStringLiteral("splash.jpg")));
    // A missing or unreadable picture leaves the label empty, and the dialog still fades and
    // closes on time.
    if (!picture.isNull())
        imgSplash->setPixmap(picture);
    QDialog::showEvent(event);
    // Where the window system cannot blend windows the opacity is ignored: the picture
    // then simply shows for the same time.
    auto *fade = new QPropertyAnimation(this, "windowOpacity", this);
    fade->setDuration(FadeMs);
    fade->setStartValue(0.0);
    fade->setEndValue(1.0);
    connect(fade, &QPropertyAnimation::finished, this, [this] { m_faded = true; });
    fade->start(QAbstractAnimation::DeleteWhenStopped);
    activateWindow();
}
