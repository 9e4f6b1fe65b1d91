/*
 * Shows a result message in a frameless box that closes itself after a countdown. The constructor
 * builds the label, takes the seconds from the account options and starts a one-second timer; each
 * tick lowers TimeLength, repaints through ShowInfo and at the end closes the box. Text and colour
 * come from the shared Params, so the opener must set them before the box is created.
 */
#include "sales/F_WaitClose.h"

#include "foundation/AppVar.h"

#include <QFont>
#include <QLabel>
#include <QPalette>
#include <QTimer>
#include <QVBoxLayout>

TfrmF_WaitClose::TfrmF_WaitClose(QWidget *parent)
    : TfrmBaseFormStyle(parent)
{
    setWindowTitle(QStringLiteral("提示"));
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    setFixedSize(504, 151);
    lblInfo = new QLabel(QStringLiteral("操作成功，窗口将于2秒后关闭"), this);
    lblInfo->setObjectName(QStringLiteral("lblInfo"));
    lblInfo->setAlignment(Qt::AlignCenter);
    lblInfo->setWordWrap(true);
    QFont font(QStringLiteral("微软雅黑"));
    font.setPixelSize(24);
    lblInfo->setFont(font);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(lblInfo);

    TimeLength = AccOpt->GetInteger(QStringLiteral("CloseTimeLength"));
    // Only 0 is replaced. A negative value stays, and the first tick then closes the box.
    if (TimeLength == 0)
        TimeLength = 1;
    ShowInfo();

    tmrClose = new QTimer(this);
    tmrClose->setObjectName(QStringLiteral("tmrClose"));
    tmrClose->setInterval(1000);
    connect(tmrClose, &QTimer::timeout, this, &TfrmF_WaitClose::tmrCloseTimer);
    tmrClose->start();
}

void TfrmF_WaitClose::ShowInfo()
{
    const QString message = Params->GetString(QStringLiteral("WaitMsg"));
    lblInfo->setText(message.isEmpty()
            ? QStringLiteral("操作成功，窗口将于") + QString::number(TimeLength) + QStringLiteral("秒后关闭")
            : message);
    const bool success = Params->GetString(QStringLiteral("MsgColor")) == QLatin1String("green");
    QPalette palette = lblInfo->palette();
    palette.setColor(QPalette::WindowText, success ? QColor(0, 128, 0) : QColor(Qt::red));
    lblInfo->setPalette(palette);
}

void TfrmF_WaitClose::tmrCloseTimer()
{
    // With TimeLength 3 the ticks show 2, 1 and 0, and the third one closes the box, so it stands
    // three seconds.
    --TimeLength;
    ShowInfo();
    if (TimeLength <= 0) {
        tmrClose->stop();
        close();
    }
}

void TfrmF_WaitClose::FormClose(QObject *sender, bool &freeOnClose)
{
    TfrmBaseFormStyle::FormClose(sender, freeOnClose);
    tmrClose->stop();
    // Params outlives this box: a message left in it would show again in the next box opened
    // without one.
    Params->Insert(QStringLiteral("WaitMsg"), QString());
    Params->Insert(QStringLiteral("MsgColor"), QString());
}
