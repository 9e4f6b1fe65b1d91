#include "shell/F_CloseSave.h"

#include "controls/GridView.h"
#include "dictionary/GridStyle.h"
#include "dictionary/GridViewExport.h"
#include "foundation/AppVar.h"
#include "foundation/DBPackage.h"
#include "foundation/DBProbe.h"
#include "foundation/FormControls.h"
#include "foundation/FormOpen.h"
#include "foundation/MessageBoxes.h"
#include "platform/MemDataSet.h"
#include "platform/ProgramDir.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QHBoxLayout>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <memory>

// One workbook of the backup: the view made for it when the database has one, else the
// plain view shown through its module's grid.
struct TfrmF_CloseSave::Step
{
    const char *backupView;
    controls::GridView *backupGrid;
    const char *module;
    const char *moduleView;
    controls::GridView *moduleGrid;
    const char *fileStem;
    int afterSelect;
    int afterExport;
};

namespace {

controls::GridView *backupGrid(QWidget *form, const char *name)
{
    auto *grid = new controls::GridView(form);
    grid->setObjectName(QLatin1String(name));
    grid->setVisible(false); // only its export is ever seen
    return grid;
}

// Every field of the data set as a column, in field order, as a grid shows a data set
// that has no columns of its own.
void showAllFields(controls::GridView *grid, DBPkg *pkg)
{
    grid->clearColumns();
    BindGridToPkg(pkg, grid);
    for (const platform::FieldDef &field : pkg->GetDS()->fields()) {
        controls::GridColumn column;
        column.fieldName = field.name;
        column.caption = field.name;
        grid->addColumn(column);
    }
}

} // namespace

TfrmF_CloseSave::TfrmF_CloseSave(QWidget *parent)
    : TfrmBaseFormStyle(parent)
{
    setWindowTitle(QStringLiteral("退出保存提示"));
    rdb2 = new QRadioButton(QStringLiteral("直接退出系统"), this);
    rdb2->setObjectName(QStringLiteral("rdb2"));
    rdb3 = new QRadioButton(QStringLiteral("本地备份会员数据后退出系统"), this);
    rdb3->setObjectName(QStringLiteral("rdb3"));
    rdb3->setChecked(true);
    pro1 = new QProgressBar(this);
    pro1->setObjectName(QStringLiteral("pro1"));
    pro1->setRange(0, 100);
    pro1->setValue(0);
    pro1->setVisible(false);
    btnOK = new QPushButton(QStringLiteral("确定(&0)"), this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnCancel = new QPushButton(QStringLiteral("取消(&C)"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    grd1 = backupGrid(this, "grd1");
    grd2 = backupGrid(this, "grd2");
    grdData = backupGrid(this, "grdData");
    grdJC = backupGrid(this, "grdJC");

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(rdb2);
    layout->addWidget(rdb3);
    layout->addWidget(pro1);
    layout->addStretch(1);
    layout->addLayout(buttons);
    for (controls::GridView *grid : {grd1, grd2, grdData, grdJC})
        layout->addWidget(grid);
    resize(320, 150);

    connect(btnOK, &QPushButton::clicked, this, &TfrmF_CloseSave::btnOKClick);
    connect(btnCancel, &QPushButton::clicked, this, [this] { setModalResult(mrCancel); });

    InitFormControls(this);
    SetDialogBorder(this);
}

void TfrmF_CloseSave::btnOKClick()
{
    if (!rdb2->isChecked()) {
        const QStringList failures = Backup();
        // He chose to keep the members before leaving: a silent failure would leave him
        // believing they were kept.
        if (!failures.isEmpty())
            ShowError(QStringLiteral("会员数据备份失败：\n") + failures.join(QLatin1Char('\n'))
                    + QStringLiteral("\n程序仍将退出。"),
                QStringLiteral("错误"));
    }
    setModalResult(mrOk);
}

QStringList TfrmF_CloseSave::Backup()
{
    showProgress(0);
    const QString folder = platform::ProgramFile(QStringLiteral("BakFile"));
    if (!QDir().mkpath(folder))
        return {QStringLiteral("无法建立备份文件夹 %1").arg(QDir::toNativeSeparators(folder))};
    const Step steps[] = {
        {"VIW_T_L_CLIENT_CLOSEBAK", grd1, "T_L_CLIENT", "VIW_T_L_CLIENT", grdData, "会员信息", 25, 50},
        {"VIW_T_L_ALL_LAST_JC_CLOSEBAK", grd2, "RPT_GOODSJC_DETAIL", "VIW_T_L_ALL_LAST_JC", grdJC, "会员计次余额", 75,
            100},
    };
    QStringList failures;
    for (const Step &step : steps) {
        const QString failure = backupStep(step);
        if (!failure.isEmpty())
            failures << failure;
    }
    return failures;
}

QString TfrmF_CloseSave::backupStep(const Step &step)
{
    const QString fileName = QString::fromUtf8(step.fileStem);
    controls::GridView *grid = step.backupGrid;
    // The step's package goes when the step ends; its data set stays with the form, where
    // the step's grid still shows it.
    std::unique_ptr<DBPkg> pkg;
    QString sql;
    // A probe without an answer backs up through the plain view, whose own read answers or fails.
    if (TableExists(QLatin1String(step.backupView))) {
        pkg = std::make_unique<DBPkg>(this);
        pkg->SetConn(SQLConn);
        sql = QStringLiteral("select * from ") + QLatin1String(step.backupView);
    } else {
        grid = step.moduleGrid;
        pkg.reset(CreateGridPkg(this, QLatin1String(step.module), grid));
        sql = QStringLiteral("select * from ") + QLatin1String(step.moduleView);
    }
    QString error;
    if (!pkg->DBSQL(sql, error))
        return QStringLiteral("%1：读取数据失败（%2）").arg(fileName, error);
    if (grid == step.backupGrid)
        showAllFields(grid, pkg.get());
    showProgress(step.afterSelect);

    // Each file takes its own moment: the later of two backups in one second replaces the earlier.
    const QString path = platform::ProgramFile(QStringLiteral("BakFile/") + fileName
        + QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMddHHmmss")) + QStringLiteral(".xlsx"));
    const ExportOutcome outcome = WriteGridXlsx(GridViewExport(grid).shownRows(), path);
    if (!outcome.ok)
        return QStringLiteral("%1：%2").arg(QDir::toNativeSeparators(path), outcome.error);
    showProgress(step.afterExport);
    return QString();
}

void TfrmF_CloseSave::showProgress(int value)
{
    pro1->setVisible(true);
    pro1->setValue(value);
    // The window repaints between the steps, so the progress is seen.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}
