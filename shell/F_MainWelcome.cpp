/*
 * Builds the two charts of the welcome page, fills them from stored procedures, and looks for a
 * newer program version that it can offer to install. buildWelcomePage creates the chart views and
 * the update component, which MakeChartView and CheckUpdate use after calling ensureBuilt. A check
 * takes its address and file names from AppInfo, and its outcome decides between silence, a log
 * line and offerUpdate. Installing needs the user's consent.
 */
#include "shell/F_Main.h"

#include "controls/ChartView.h"
#include "foundation/AppVar.h"
#include "foundation/Config.h"
#include "foundation/DBPackage.h"
#include "foundation/LogFile.h"
#include "foundation/MessageBoxes.h"
#include "platform/MemDataSet.h"
#include "platform/ProgramDir.h"
#include "platform/UpdateComponent.h"

#include <QApplication>
#include <QDir>
#include <QRegularExpression>
#include <QVBoxLayout>

namespace {

// The program's version number; a published version with a higher number is newer.
constexpr int ProgramVersion = 13;

// The texts are UTF-8 literals held by pointer, so a definition owns nothing, and fillChart
// decodes them with fromUtf8.
struct WelcomeChart
{
    const char *call;
    QList<const char *> series; // result columns, in the order the chart shows them
};

const WelcomeChart MemberChart {
    "EXEC PRO_GETMAINCHART", {"登记会员", "储值消费次数", "计次消费次数", "计时消费次数", "积分兑换次数"}};
const WelcomeChart IncomeChart {
    "EXEC PRO_GETMAINCHART1", {"现金收入", "储值消费", "积分抵现", "银行卡收入", "其它收入", "微信收入", "支付宝收入"}};
const QString DateColumn = QStringLiteral("日期");

// One chart: the series bound by column name, then the procedure's rows. A failed call
// leaves the chart empty and says nothing (the data layer has logged it).
void fillChart(controls::ChartView *chart, DBPkg *data, const WelcomeChart &definition)
{
    if (!chart || !data)
        return;
    chart->setDataSet(data->GetDS());
    chart->beginUpdate();
    // The same chart is filled again on each refresh, so the earlier contents go before the series
    // are added.
    chart->clear();
    for (const char *column : definition.series)
        chart->addSeries(QString::fromUtf8(column), QString::fromUtf8(column));
    chart->addDataGroup(DateColumn, DateColumn);
    chart->endUpdate();
    QString error;
    if (!data->DBSQL(QString::fromUtf8(definition.call), error))
        data->GetDS()->clear();
}

QString updateCaFile()
{
    const QString file
        = ReadIniStr(ConfigFileName, QStringLiteral("Update"), QStringLiteral("CAFile"), QString()).trimmed();
    return file.isEmpty() || QDir::isAbsolutePath(file) ? file : platform::ProgramFile(file);
}

// The detail, when there is one, goes in brackets after the error. It reaches only the log; the
// message box in offerUpdate shows the error alone.
void logUpdateFailure(const QString &what, const platform::UpdateComponent &updater)
{
    QString line = what + updater.error();
    if (!updater.detail().isEmpty())
        line += QStringLiteral("（") + updater.detail() + QStringLiteral("）");
    AddLogLine(ErrorLogFile, line);
}

// What the component says once it knows the newest version: an offer when the digests
// can be trusted, else only the news.
void offerUpdate(platform::UpdateComponent &updater, platform::UpdateComponent::Found found)
{
    const QString news = QStringLiteral("发现新版本（版本号 %1）").arg(updater.newestVersion());
    // Tested before the unverified case: with no files listed there is nothing to install,
    // whatever the address.
    if (updater.files().isEmpty()) {
        ShowInfo(news + QStringLiteral("，请向软件供应商索取新版本。"), QStringLiteral("提示"));
        return;
    }
    if (found == platform::UpdateComponent::Found::NewerUnverified) {
        ShowInfo(news
                + QStringLiteral(
                    "。\n更新地址不是 HTTPS，下载的文件无法核实，程序不会自动更新，请向软件供应商索取新版本。"),
            QStringLiteral("提示"));
        return;
    }
    if (!AskYesNo(news + QStringLiteral("，是否现在下载并更新？\n更新将在下次启动程序时生效。")))
        return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const bool installed = updater.install();
    // Override cursors stack, so this undoes the one set above, before a message box opens.
    QApplication::restoreOverrideCursor();
    if (installed) {
        ShowInfo(QStringLiteral("更新完成，新版本将在下次启动程序时生效。"), QStringLiteral("提示"));
        return;
    }
    logUpdateFailure(QStringLiteral("更新失败："), updater);
    // Three endings: no file changed; files replaced with no kept folder to name; files replaced
    // with the originals in the folder shown.
    ShowError(QStringLiteral("更新失败：") + updater.error()
            + (!updater.changedFiles()               ? QStringLiteral("。程序文件没有改动。")
                    : updater.keptFolder().isEmpty() ? QStringLiteral("。部分程序文件已被替换，请重新安装程序。")
                                                     : QStringLiteral("。部分程序文件已被替换，原文件保存在：")
                        + updater.keptFolder() + QStringLiteral("，请重新安装程序。")),
        QStringLiteral("错误"));
}

} // namespace

void TfrmF_Main::buildWelcomePage(QWidget *tabMain)
{
    auto *layout = new QVBoxLayout(tabMain);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    struct Panel
    {
        const char *panel;
        const char *chart;
        // Points at the member itself, so the loop below stores each new view in grdChart or
        // grdChart1.
        controls::ChartView **view;
    };
    // Equal stretch: the upper panel keeps half the page's height whatever the window's size.
    for (const Panel &p : {Panel {"pnlMM3", "grdChart", &grdChart}, Panel {"pnlMM4", "grdChart1", &grdChart1}}) {
        auto *box = new QWidget(tabMain);
        box->setObjectName(QString::fromLatin1(p.panel));
        auto *boxLayout = new QVBoxLayout(box);
        boxLayout->setContentsMargins(4, 4, 4, 4);
        *p.view = new controls::ChartView(box);
        (*p.view)->setObjectName(QString::fromLatin1(p.chart));
        boxLayout->addWidget(*p.view);
        layout->addWidget(box, 1);
    }
    // CheckUpdate uses this without a null test, so it must exist before the first check.
    m_ugdApp = new platform::UpdateComponent;
    m_ugdApp->setVersion(ProgramVersion);
}

void TfrmF_Main::MakeChartView()
{
    ensureBuilt();
    // Each chart has its own data package, so the second query does not replace the rows bound to
    // the first.
    fillChart(grdChart, pData, MemberChart);
    fillChart(grdChart1, pData1, IncomeChart);
}

void TfrmF_Main::CheckUpdate()
{
    ensureBuilt();
    const QString url = AppInfo->GetString(QStringLiteral("UpdateURL")).trimmed();
    if (url.isEmpty())
        return;
    m_ugdApp->setInfoFileUrl(url);
    // The component outlives a check, so names from an earlier one are dropped first.
    m_ugdApp->clearFiles();
    // Semicolons and white space both separate, in runs too: "a.exe; b.dll" gives two names and no
    // empty one.
    static const QRegularExpression separators(QStringLiteral("[;\\s]+"));
    for (const QString &name : AppInfo->GetString(QStringLiteral("UpdateFile")).split(separators, Qt::SkipEmptyParts))
        m_ugdApp->addFile(name);
    m_ugdApp->setCaFile(updateCaFile());
    // An unreachable or unreadable address offers nothing; the start-up goes on.
    const platform::UpdateComponent::Found found = m_ugdApp->check();
    if (found == platform::UpdateComponent::Found::Failed)
        logUpdateFailure(QStringLiteral("检查更新失败："), *m_ugdApp);
    else if (found != platform::UpdateComponent::Found::NoNewer)
        offerUpdate(*m_ugdApp, found);
}
