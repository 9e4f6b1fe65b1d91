/*
 * Exports two database views to workbooks, one after the other, from a small dialog. The
 * constructor makes two grids that stay invisible; btnOKClick ties each one to a data package,
 * fills it with a select and passes the grid on to the export.
 */
#include "shell/F_Backup.h"

#include "controls/GridView.h"
#include "dictionary/GridExport.h"
#include "dictionary/GridStyle.h"
#include "dictionary/GridViewExport.h"
#include "foundation/DBPackage.h"
#include "foundation/FormControls.h"
#include "foundation/FormOpen.h"
#include "foundation/MessageBoxes.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

controls::GridView *hiddenGrid(QWidget *form, const char *name)
{
    auto *grid = new controls::GridView(form);
    grid->setObjectName(QLatin1String(name));
    grid->setVisible(false); // only its export is ever seen
    return grid;
}

} // namespace

TfrmF_Backup::TfrmF_Backup(QWidget *parent)
    : TfrmBaseFormStyle(parent)
{
    setWindowTitle(QStringLiteral("数据备份"));
    auto *note = new QLabel(QStringLiteral("    数据备份将备份两块数据，一是会员信息，含储值余额及积分余额信息，"
                                           "二是备份计次余额信息，将会导出2份excel。"),
        this);
    note->setWordWrap(true);
    btnOK = new QPushButton(QStringLiteral("备份[&B]"), this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnCancel = new QPushButton(QStringLiteral("取消[&C]"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    grdClient = hiddenGrid(this, "grdClient");
    grdJC = hiddenGrid(this, "grdJC");

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(note);
    layout->addStretch(1);
    layout->addLayout(buttons);
    // Qt layouts give hidden widgets no room, so the two grids leave the look of the dialog
    // unchanged.
    layout->addWidget(grdClient);
    layout->addWidget(grdJC);
    resize(380, 150);

    connect(btnOK, &QPushButton::clicked, this, &TfrmF_Backup::btnOKClick);
    connect(btnCancel, &QPushButton::clicked, this, [this] { setModalResult(mrCancel); });

    InitFormControls(this);
    SetDialogBorder(this);
}

// Stops at the first read that fails: if the second select fails, the first export has already
// run; if the first fails, the second is not tried. No modal result is set, so the dialog stays
// open afterwards.
void TfrmF_Backup::btnOKClick()
{
    const struct
    {
        const char *module;
        const char *sql;
        controls::GridView *grid;
        const char *fileName;
    } steps[] = {
        {"T_L_CLIENT", "select * from VIW_T_L_CLIENT", grdClient, "会员信息"},
        {"RPT_GOODSJC_DETAIL", "SELECT * FROM VIW_T_L_ALL_LAST_JC", grdJC, "会员计次余额信息"},
    };
    for (const auto &step : steps) {
        // The export is given the grid and not the package, so the two are tied together before
        // the rows are read.
        DBPkg *pkg = CreateGridPkg(this, QLatin1String(step.module), step.grid);
        QString error;
        if (!pkg->DBSQL(QLatin1String(step.sql), error)) {
            ShowError(QStringLiteral("读取数据失败，请联系管理员！"), QStringLiteral("错误"));
            return;
        }
        // The file names hold Chinese text and need fromUtf8; the module names and selects are
        // plain ASCII, for which QLatin1String is enough.
        ExportGrid(GridViewExport(step.grid), QString::fromUtf8(step.fileName));
    }
}
