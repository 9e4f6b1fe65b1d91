/*
 * Shows a small window for the progress of a workbook export and records the user's wish to stop
 * it. Nothing here moves the bar or ends the export: the exporting code has to set the public
 * label and bar and to read stopFlag between its steps.
 */
#include "dictionary/ExportProgress.h"

#include "platform/MessagePresenter.h"

#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>

TExportProgress::TExportProgress(QWidget *owner)
    : QWidget(owner, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
{
    setObjectName(QStringLiteral("ExportProgress"));
    setFixedSize(280, 120);
    setAutoFillBackground(true);
    // With autoFillBackground on, Qt paints the background in the Window role, so changing this
    // one role colours the whole window.
    QPalette pal = palette();
    pal.setColor(QPalette::Window, pal.color(QPalette::ToolTipBase));
    setPalette(pal);
    QFont font(QStringLiteral("微软雅黑"));
    font.setPointSize(10);
    setFont(font);

    auto *panel = new QFrame(this);
    panel->setObjectName(QStringLiteral("pnlMain"));
    panel->setGeometry(0, 0, 280, 120);
    panel->setFrameShape(QFrame::Box);
    panel->setLineWidth(1);
    lblInfo = new QLabel(QStringLiteral("正在启动Excel，请稍候……"), panel);
    lblInfo->setObjectName(QStringLiteral("lblInfo"));
    lblInfo->move(20, 25);
    lblInfo->resize(240, 20);
    pbExport = new QProgressBar(panel);
    pbExport->setObjectName(QStringLiteral("pbExport"));
    pbExport->setGeometry(20, 50, 240, 18);
    pbExport->setTextVisible(false);
    btnClose = new QPushButton(QStringLiteral("关闭"), panel);
    btnClose->setObjectName(QStringLiteral("btnClose"));
    btnClose->setGeometry(115, 80, 50, 25);
    connect(btnClose, &QPushButton::clicked, this, &TExportProgress::btnCloseClick);
}

void TExportProgress::btnCloseClick()
{
    platform::MessageRequest ask;
    ask.kind = platform::MessageKind::Information;
    ask.caption = QStringLiteral("确认");
    ask.text = QStringLiteral("真的要终止数据的导出吗？");
    ask.buttons = platform::OkCancel;
    // Cancel writes 0, so it also takes back an earlier OK that has not been acted on.
    m_stopFlag = platform::PresentMessage(ask) == platform::MessageButton::Ok ? 1 : 0;
}

TExportProgress *CreateExportProgress(QWidget *owner)
{
    auto *progress = new TExportProgress(owner);
    const QRect area = owner ? owner->window()->frameGeometry()
                             : (QGuiApplication::primaryScreen() ? QGuiApplication::primaryScreen()->availableGeometry()
                                                                 : QRect(0, 0, 800, 600));
    // For an area of 800 x 600 at (0, 0) the centres are (399, 299) and (139, 59), so the window
    // moves to (260, 240).
    progress->move(area.center() - progress->rect().center());
    progress->show();
    progress->raise();
    return progress;
}
