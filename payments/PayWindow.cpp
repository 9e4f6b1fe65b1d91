/*
 * Runs the common frame of a mobile payment window around a flow that derived classes supply. The
 * constructor builds the controls and copies the request out of Params; the first show starts
 * tmrCall, whose first tick calls the payment or the refund flow. That flow reports through
 * setStatus and showDoneMark and ends in finishDone, finishFailed or finishUnknown, which set
 * bCanClose and the modal result. Until then done() ignores requests to close. Params is shared
 * with the opener, so it must be filled before construction.
 */
#include "payments/PayWindow.h"

#include "foundation/AppVar.h"
#include "foundation/FormControls.h"
#include "foundation/LogFile.h"
#include "foundation/MoneyRound.h"
#include "payments/PayClock.h"
#include "payments/PayRecord.h"
#include "platform/ProgramDir.h"

#include <QFile>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMovie>
#include <QPalette>
#include <QStyle>
#include <QTimer>
#include <QVBoxLayout>

namespace {

QLabel *label(QWidget *parent, const char *name, const QString &text = QString())
{
    auto *l = new QLabel(text, parent);
    l->setObjectName(QLatin1String(name));
    return l;
}

QLabel *mark(QWidget *parent, const char *name, QStyle::StandardPixmap icon)
{
    QLabel *l = label(parent, name);
    l->setPixmap(parent->style()->standardIcon(icon).pixmap(48, 48));
    l->setFixedSize(48, 48);
    l->hide();
    return l;
}

// "0.00" from the same fen the request carries, so the amount shown is the amount charged.
QString amountText(double yuan)
{
    // The sign is handled apart from the digits, since -5 fen divided by 100 is 0 and would lose
    // its minus. 8880 fen gives "88.80".
    const Fen fen = YuanToFen(yuan);
    const Fen magnitude = qAbs(fen);
    return (fen < 0 ? QStringLiteral("-") : QString()) + QString::number(magnitude / 100) + QLatin1Char('.')
        + QStringLiteral("%1").arg(magnitude % 100, 2, 10, QLatin1Char('0'));
}

} // namespace

TfrmPayWindow::TfrmPayWindow(const QString &caption, const QString &heading, QWidget *parent)
    : TfrmBaseFormStyle(parent)
{
    setWindowTitle(caption);
    // No close box: the window closes itself when its flow is over.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setFixedSize(460, 200);

    lbl1 = label(this, "lbl1", heading);
    QFont headingFont = lbl1->font();
    headingFont.setBold(true);
    headingFont.setPointSize(11);
    lbl1->setFont(headingFont);
    lbl2 = label(this, "lbl2", QStringLiteral("支付项目："));
    lbl3 = label(this, "lbl3", QStringLiteral("商家交易号："));
    lbl4 = label(this, "lbl4", QStringLiteral("支付金额："));
    lbl5 = label(this, "lbl5", QStringLiteral("支付状态："));
    lblTitle = label(this, "lblTitle");
    lblTradeNo = label(this, "lblTradeNo");
    lblAMT = label(this, "lblAMT");
    lblInfo = label(this, "lblInfo");
    lblInfo->setWordWrap(true);
    QPalette red = lblInfo->palette();
    red.setColor(QPalette::WindowText, Qt::red);
    lblInfo->setPalette(red);
    imgWait = label(this, "imgWait");
    imgWait->setFixedSize(48, 48);
    imgR = mark(this, "imgR", QStyle::SP_DialogApplyButton);
    imgW = mark(this, "imgW", QStyle::SP_MessageBoxCritical);
    tmrCall = new QTimer(this);
    tmrCall->setObjectName(QStringLiteral("tmrCall"));
    // The tick comes half a second after the start, which leaves the window time to appear before
    // the flow occupies the thread.
    tmrCall->setInterval(500);

    auto *grid = new QGridLayout;
    grid->setColumnStretch(1, 1);
    const QList<QPair<QLabel *, QLabel *>> rows
        = {{lbl2, lblTitle}, {lbl3, lblTradeNo}, {lbl4, lblAMT}, {lbl5, lblInfo}};
    for (int i = 0; i < rows.size(); ++i) {
        grid->addWidget(rows[i].first, i, 0, Qt::AlignRight | Qt::AlignTop);
        grid->addWidget(rows[i].second, i, 1, Qt::AlignTop);
    }
    grid->setVerticalSpacing(14);
    grid->setRowStretch(int(rows.size()), 1);
    // The marks take the animation's place: the failure mark stands where the success mark would.
    auto *marks = new QVBoxLayout;
    marks->addWidget(imgWait);
    marks->addWidget(imgR);
    marks->addWidget(imgW);
    marks->addStretch(1);
    auto *body = new QHBoxLayout;
    body->addLayout(marks);
    body->addLayout(grid, 1);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(lbl1);
    layout->addSpacing(12);
    layout->addLayout(body, 1);

    InitFormControls(this);
    bCanClose = false;
    // Cleared for each window, so that an unknown ending of an earlier one is not taken for this
    // one's; finishUnknown sets it again.
    Params->Insert(QStringLiteral("PayResultUnknown"), false);
    Title = Params->GetString(QStringLiteral("Title"));
    TradeNo = Params->GetString(QStringLiteral("TradeNo"));
    Amt = Params->GetFloat(QStringLiteral("Amt"));
    UserKey = Params->GetString(QStringLiteral("UserKey"));
    lblTitle->setText(Title);
    lblTradeNo->setText(TradeNo);
    lblAMT->setText(amountText(Amt));
    connect(tmrCall, &QTimer::timeout, this, &TfrmPayWindow::tmrCallTimer);
}

TfrmPayWindow::~TfrmPayWindow() = default;

void TfrmPayWindow::showEvent(QShowEvent *event)
{
    TfrmBaseFormStyle::showEvent(event);
    // A window can receive more than one show event, for instance when hidden and shown again. The
    // flag keeps a second one from starting the payment flow again.
    if (!m_started) {
        m_started = true;
        FormShow();
    }
}

void TfrmPayWindow::FormShow()
{
    LoadGif();
    // The pump paints the window and the animation's first frame before the timer is started.
    CurrentPayClock().pump();
    CurrentPayClock().startCall(*tmrCall);
}

void TfrmPayWindow::LoadGif()
{
    const QString file = platform::ProgramFile(QStringLiteral("wait01.gif"));
    if (!QFile::exists(file))
        return;
    auto *movie = new QMovie(file, QByteArray(), imgWait);
    // A file that cannot be played leaves the space blank; the payment flow does not depend on the
    // animation.
    if (!movie->isValid()) {
        delete movie;
        return;
    }
    movie->setScaledSize(imgWait->size());
    imgWait->setMovie(movie);
    movie->start();
}

void TfrmPayWindow::tmrCallTimer()
{
    // The timer repeats, and the flow lets timer events run while it pumps or waits. Without this
    // stop a later tick would enter the flow again while the first is still under way.
    tmrCall->stop();
    // Despite its name, this flag selects the refund flow for every window built on this class.
    if (Params->GetBool(QStringLiteral("bAlipayReturn")))
        CallAllFunc_Return();
    else
        CallAllFunc();
}

void TfrmPayWindow::done(int result)
{
    // Escape in a dialog also arrives here, through reject(), so this check keeps the key from
    // ending a flow halfway.
    if (!FormCloseQuery())
        return;
    TfrmBaseFormStyle::done(result);
}

void TfrmPayWindow::FormClose(QObject *sender, bool &freeOnClose)
{
    TfrmBaseFormStyle::FormClose(sender, freeOnClose);
    // Cleared on close, so that the next window opened for a payment does not run as a refund.
    Params->Insert(QStringLiteral("bAlipayReturn"), false);
}

bool TfrmPayWindow::stillRunning(const QDateTime &start)
{
    // The limit itself is already over: 59999 ms still runs, 60000 ms does not.
    return start.msecsTo(CurrentPayClock().now()) < 60000;
}

void TfrmPayWindow::setStatus(const QString &text)
{
    lblInfo->setText(text);
    CurrentPayClock().pump();
}

void TfrmPayWindow::showDoneMark()
{
    imgWait->hide();
    imgR->show();
    CurrentPayClock().pump();
}

void TfrmPayWindow::finishDone(const QString &text)
{
    setStatus(text);
    CurrentPayClock().wait(2000);
    // Set only after the pause, so that done() keeps refusing while the success text is on view,
    // and before the modal result, which needs the window free to close.
    bCanClose = true;
    setModalResult(mrOk);
}

void TfrmPayWindow::finishFailed()
{
    imgWait->hide();
    imgW->show();
    // The caller must have put the reason into LastErrMsg before this, as it is the text the
    // operator reads.
    lblInfo->setText(LastErrMsg);
    bCanClose = true;
    CurrentPayClock().pump();
    CurrentPayClock().wait(2000);
    setModalResult(mrCancel);
}

void TfrmPayWindow::finishUnknown()
{
    // LastErrMsg is filled first because both the log line and finishFailed take their text from
    // it. PayResultUnknown must likewise be set before finishFailed, which hands control back to
    // the opener through the modal result.
    LastErrMsg = QStringLiteral("支付结果未知（订单号：") + TradeNo
        + QStringLiteral("），顾客可能已付款，请在商户后台核实后再收款！");
    WriteLogFile(ErrorLogFile, windowTitle() + QStringLiteral("：") + LastErrMsg);
    Params->Insert(QStringLiteral("PayResultUnknown"), true);
    finishFailed();
}

void TfrmPayWindow::record(const QString &sql, const QString &what, const QString &tradeNo, const QString &reply)
{
    // The result is ignored on purpose: a failed record does not change how the flow ends, as the
    // money has already moved.
    RecordPayment(sql, what, tradeNo, reply);
}
