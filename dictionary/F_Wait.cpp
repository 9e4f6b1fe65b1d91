/*
 * Keeps one notice window in a guarded pointer that showing, closing and looking up share: the
 * first show creates it, later shows reuse it with its last text, and closing destroys it, so the
 * next show starts from the default text.
 */
#include "dictionary/F_Wait.h"

#include <QCoreApplication>
#include <QFrame>
#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

namespace {

// Turns null by itself when the window is destroyed elsewhere, so ShowWaitForm then makes a new
// one.
QPointer<TfrmF_Wait> waitForm;

} // namespace

TfrmF_Wait::TfrmF_Wait(QWidget *parent)
    : TfrmBaseFormStyle(parent)
{
    setObjectName(QStringLiteral("frmF_Wait"));
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    setFixedSize(617, 106);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *panel = new QFrame(this);
    panel->setObjectName(QStringLiteral("pnlMain"));
    panel->setFrameShape(QFrame::Box);
    layout->addWidget(panel);
    auto *panelLayout = new QVBoxLayout(panel);
    lblInfo = new QLabel(QStringLiteral("正在执行导出操作，请稍后，别乱点……"), panel);
    lblInfo->setObjectName(QStringLiteral("lblInfo"));
    lblInfo->setAlignment(Qt::AlignCenter);
    QFont font(QStringLiteral("微软雅黑"));
    font.setPixelSize(24);
    lblInfo->setFont(font);
    lblInfo->setStyleSheet(QStringLiteral("color: red;"));
    panelLayout->addWidget(lblInfo);
}

void ShowWaitForm(const QString &Text)
{
    if (!waitForm)
        waitForm = new TfrmF_Wait();
    waitForm->show();
    if (!Text.isEmpty())
        waitForm->lblInfo->setText(Text);
    QCoreApplication::processEvents();
}

void CloseWaitForm()
{
    if (TfrmF_Wait *form = waitForm.data()) {
        // Cleared before the window goes down, so WaitForm() already answers null while close()
        // runs.
        waitForm = nullptr;
        form->close();
        delete form;
    }
    QCoreApplication::processEvents();
}

TfrmF_Wait *WaitForm()
{
    return waitForm.data();
}
