/*
 * Lists the rows of one package sale in a read-only grid. The constructor builds the window and
 * runs the query once, for the MID found in Params, so the caller must set MID before opening it.
 * FormKeyDown adds the layout keys, and the exit button ends with mrCancel.
 */
#include "members/F_JCDetail.h"

#include "controls/GridView.h"
#include "dictionary/BaseReport.h"
#include "dictionary/GridStyle.h"
#include "foundation/AppVar.h"
#include "foundation/DBPackage.h"
#include "foundation/SqlText.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

TfrmF_JCDetail::TfrmF_JCDetail(QWidget *parent)
    : TfrmBaseFormStyle(parent)
{
    setWindowTitle(QStringLiteral("计次套餐商品明细"));
    // The grid's own indicator numbers the rows from 1, the current one bold and red.
    grdData = new controls::GridView(this);
    grdData->setObjectName(QStringLiteral("grdData"));
    grdData->setReadOnly(true);
    btnExit = new QPushButton(QStringLiteral("退出[&E]"), this);
    btnExit->setObjectName(QStringLiteral("btnExit"));
    btnExit->setAutoDefault(false);
    connect(btnExit, &QPushButton::clicked, this, [this] { setModalResult(mrCancel); });
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(btnExit);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(grdData, 1);
    layout->addLayout(buttons);
    resize(640, 400);

    pData = CreateGridPkg(this, ModName, grdData);
    // A named local lives to the end of the constructor and so spans the query below; a bare
    // temporary would be gone before it ran.
    const QueryTimeoutNotice notice;
    pData->DBSQL(QStringLiteral("select * from ") + ModName + QStringLiteral(" where MID=")
            + QuotedStr(Params->GetString(QStringLiteral("MID"))),
        LastErrMsg);
}

TfrmF_JCDetail::~TfrmF_JCDetail()
{
    // This body runs before QObject deletes the child widgets, so the package goes while its grid
    // still exists.
    delete pData;
}

void TfrmF_JCDetail::FormKeyDown(QObject *sender, int &Key, Qt::KeyboardModifiers Shift)
{
    TfrmBaseFormStyle::FormKeyDown(sender, Key, Shift);
    auto *widget = qobject_cast<QWidget *>(sender);
    // The layout keys count only when the event comes from the grid or a widget inside it.
    if (!widget || (widget != grdData && !grdData->isAncestorOf(widget)))
        return;
    if (Key == Qt::Key_F6) {
        Key = 0;
        DesignGridStyle(grdData, ModName);
    } else if (Key == Qt::Key_F5) {
        Key = 0;
        SaveStyleNow(grdData, ModName);
    }
}
