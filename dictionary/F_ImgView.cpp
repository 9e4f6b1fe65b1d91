/*
 * Shows one picture maximized, with buttons, mouse wheel and keypad keys that change its fit mode
 * and zoom. Two picture views lie in one stacked layout, and showEvent decides by PicPath which of
 * them is seen. Fit mode and zoom steps go to both views, so the hidden one keeps step with the
 * visible one. PicPath has to be set before the form is shown, since it is read at that moment.
 */
#include "dictionary/F_ImgView.h"

#include <QHBoxLayout>
#include <QStackedLayout>
#include <QToolButton>
#include <QVBoxLayout>

using controls::PictureView;

TfrmF_ImgView::TfrmF_ImgView(QWidget *parent)
    : TfrmBaseFormStyle(parent)
{
    setWindowTitle(QStringLiteral("图片预览"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *bar = new QWidget(this);
    bar->setObjectName(QStringLiteral("barTools"));
    auto *buttons = new QHBoxLayout(bar);
    buttons->setContentsMargins(4, 2, 4, 2);
    layout->addWidget(bar);

    btnNormal = addButton(QStringLiteral("btnNormal"), QStringLiteral("普通[&N]"));
    btnFit = addButton(QStringLiteral("btnFit"), QStringLiteral("填充[&F]"));
    btnSF = addButton(QStringLiteral("btnSF"), QStringLiteral("缩放[&C]"));
    btnDBLSF = addButton(QStringLiteral("btnDBLSF"), QStringLiteral("等比例缩放[&P]"));
    buttons->addSpacing(16);
    btnB = addButton(QStringLiteral("btnB"), QStringLiteral("放大[&B]"));
    btnS = addButton(QStringLiteral("btnS"), QStringLiteral("缩小[&S]"));
    buttons->addSpacing(16);
    btnExit = addButton(QStringLiteral("btnExit"), QStringLiteral("退出[&E]"));
    // The buttons were created on the form; adding them to the layout of bar moves them under bar,
    // in the order of this list.
    for (QToolButton *b : {btnNormal, btnFit, btnSF, btnDBLSF, btnB, btnS, btnExit})
        buttons->addWidget(b);
    buttons->addStretch(1);

    auto *pictures = new QStackedLayout;
    imgPIC = new PictureView(this);
    imgPIC->setObjectName(QStringLiteral("imgPIC"));
    imgPic_NoDB = new PictureView(this);
    imgPic_NoDB->setObjectName(QStringLiteral("imgPic_NoDB"));
    pictures->addWidget(imgPIC);
    pictures->addWidget(imgPic_NoDB);
    layout->addLayout(pictures, 1);

    connect(btnNormal, &QToolButton::clicked, this, [this] { SetFitMode(PictureView::FitMode::Normal); });
    connect(btnFit, &QToolButton::clicked, this, [this] { SetFitMode(PictureView::FitMode::Fit); });
    connect(btnSF, &QToolButton::clicked, this, [this] { SetFitMode(PictureView::FitMode::Stretch); });
    connect(btnDBLSF, &QToolButton::clicked, this, [this] { SetFitMode(PictureView::FitMode::Proportional); });
    connect(btnB, &QToolButton::clicked, this, &TfrmF_ImgView::ZoomIn);
    connect(btnS, &QToolButton::clicked, this, &TfrmF_ImgView::ZoomOut);
    connect(btnExit, &QToolButton::clicked, this, &QWidget::close);
    // A wheel turn over either view zooms both. Only the sign of steps counts: 3 gives one step
    // in, -2 one step out.
    for (PictureView *p : {imgPIC, imgPic_NoDB})
        connect(p, &PictureView::wheelTurned, this, [this](int steps) { steps > 0 ? ZoomIn() : ZoomOut(); });
    setWindowState(Qt::WindowMaximized);
}

QToolButton *TfrmF_ImgView::addButton(const QString &name, const QString &text)
{
    auto *button = new QToolButton(this);
    button->setObjectName(name);
    button->setText(text);
    button->setToolButtonStyle(Qt::ToolButtonTextOnly);
    return button;
}

void TfrmF_ImgView::SetFitMode(PictureView::FitMode mode)
{
    imgPIC->setFitMode(mode);
    imgPic_NoDB->setFitMode(mode);
}

void TfrmF_ImgView::ZoomIn()
{
    for (PictureView *p : {imgPIC, imgPic_NoDB})
        p->setZoomPercent(PictureView::ZoomInStep(p->zoomPercent()));
}

void TfrmF_ImgView::ZoomOut()
{
    for (PictureView *p : {imgPIC, imgPic_NoDB})
        p->setZoomPercent(PictureView::ZoomOutStep(p->zoomPercent()));
}

void TfrmF_ImgView::FormKeyDown(QObject *sender, int &Key, Qt::KeyboardModifiers Shift)
{
    // The base handler gets the same Key reference first, so the tests below see whatever value it
    // left.
    TfrmBaseFormStyle::FormKeyDown(sender, Key, Shift);
    // Plus and minus on the main keyboard carry no KeypadModifier and are left alone.
    if (!(Shift & Qt::KeypadModifier))
        return;
    if (Key == Qt::Key_Plus) {
        ZoomIn();
        // Key is a reference, so the zero reaches the caller and marks the key as used up.
        Key = 0;
    } else if (Key == Qt::Key_Minus) {
        ZoomOut();
        Key = 0;
    }
}

void TfrmF_ImgView::showEvent(QShowEvent *event)
{
    const bool fromFile = !PicPath.isEmpty();
    imgPic_NoDB->setVisible(fromFile);
    imgPIC->setVisible(!fromFile);
    PictureView *shown = fromFile ? imgPic_NoDB : imgPIC;
    // The form keeps no pointer to the stacked layout, so it is looked up as a child object;
    // setCurrentWidget makes the layout agree with the visibility set above.
    if (auto *stack = findChild<QStackedLayout *>())
        stack->setCurrentWidget(shown);
    shown->raise();
    TfrmBaseFormStyle::showEvent(event);
}
