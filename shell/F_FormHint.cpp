#include "shell/F_FormHint.h"

#include "foundation/AppVar.h"
#include "foundation/FormOpen.h"

#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>

TfrmF_FormHint::TfrmF_FormHint(QWidget *parent)
    : TfrmBaseFormStyle(parent)
{
    setWindowTitle(QStringLiteral("提示"));
    resize(321, 178);
    SetDialogBorder(this);
    setWindowFlag(Qt::WindowStaysOnTopHint, true);

    pnlText = new QLabel(this);
    pnlText->setObjectName(QStringLiteral("pnlText"));
    pnlText->setWordWrap(true);
    pnlText->setAlignment(Qt::AlignCenter);
    QFont font(QStringLiteral("微软雅黑"));
    font.setBold(true);
    pnlText->setFont(font);
    pnlText->setStyleSheet(QStringLiteral("color: red;"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(10, 10, 10, 10);
    layout->addWidget(pnlText);

    tmrClose = new QTimer(this);
    tmrClose->setObjectName(QStringLiteral("tmrClose"));
    tmrClose->setSingleShot(true);
    tmrClose->setInterval(3000);
    connect(tmrClose, &QTimer::timeout, this, [this] { close(); });

    pnlText->setText(Params->GetString(QStringLiteral("HintText")));
    // A caller that names no caption leaves the box's own "提示".
    const QString caption = Params->GetString(QStringLiteral("HintCaption"));
    if (!caption.trimmed().isEmpty())
        setWindowTitle(caption);
    const int seconds = qBound(0, Params->GetInteger(QStringLiteral("HintTime")), 24 * 3600);
    tmrClose->setInterval(seconds * 1000);
    // A zero interval would close it at once: with HintTime 0 the timer never closes it.
    if (Params->GetInteger(QStringLiteral("AutoClose")) == 1 && seconds > 0)
        tmrClose->start();
}

void TfrmF_FormHint::showEvent(QShowEvent *event)
{
    TfrmBaseFormStyle::showEvent(event);
    // Bottom right, above the task bar: every pop-up at the same place, the newest on top.
    if (QScreen *screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen()) {
        const QRect whole = screen->geometry();
        SWidth = whole.bottom() - screen->availableGeometry().bottom();
        const QRect frame = frameGeometry();
        move(whole.right() + 1 - frame.width(), whole.bottom() + 1 - frame.height() - SWidth);
    }
}
