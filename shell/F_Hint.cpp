/*
 * Shows six reminder lists on tabs, each a read-only grid fed by its own stored procedure through
 * its own package. A page index from 0 to 5 ties together the Pages table, the grids, the packages
 * and the calls in loadPages, so their orders must agree. The first two pages list members and
 * share one grid style; there a click on the dial or SMS cell puts the number into Params and
 * starts a call or the message window. On closing, the tick for today is written to the config
 * file, and the next opening reads it back.
 */
#include "shell/F_Hint.h"

#include "controls/GridModel.h"
#include "controls/GridView.h"
#include "controls/IconCell.h"
#include "dictionary/DDPackage.h"
#include "dictionary/GridStyle.h"
#include "foundation/AppVar.h"
#include "foundation/BagKeys.h"
#include "foundation/Config.h"
#include "foundation/DBPackage.h"
#include "foundation/FormControls.h"
#include "foundation/FormOpen.h"
#include "foundation/MessageBoxes.h"
#include "foundation/SqlText.h"
#include "foundation/UserMessages.h"
#include "platform/FormRegistry.h"
#include "platform/WindowMessages.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

namespace {

const QString DialField = QStringLiteral("DAIL");
const QString SmsField = QStringLiteral("SMS");

struct HintPage
{
    const char *caption;
    const char *module;
};

// The first two entries name the same module, so both member pages are set up with the same
// columns, although loadPages fills them from different procedures.
const HintPage Pages[6] = {
    {"会员生日提醒", "PRO_HINT_GETBIRTHDAY"},
    {"会员到期提醒", "PRO_HINT_GETBIRTHDAY"},
    {"库存不足提醒", "RPT_JXC_WARN"},
    {"预约信息提醒", "T_L_RESERVE"},
    {"计次到期提醒", "HINT_T_L_LAST_JC"},
    {"自定义到期日期", "PRO_HINT_GETSELFDEF4"},
};

// Gives an empty string when the result has no such column, so callers need no check of their own.
QString fieldText(DBPkg *pkg, int dataRow, const QString &field)
{
    const int col = pkg->qry->findField(field);
    return col >= 0 ? pkg->qry->valueAt(dataRow, col).toString() : QString();
}

} // namespace

// Always eight digits, month and day padded with zeros: month 3, day 5 ends in 0305. The stored
// day can thus be compared as plain text.
QString HintDayText(const QDate &day)
{
    return day.toString(QStringLiteral("yyyyMMdd"));
}

TfrmF_Hint::TfrmF_Hint(QWidget *parent)
    : TfrmBaseFormStyle(parent)
{
    setObjectName(QStringLiteral("frmF_Hint"));
    setWindowTitle(QStringLiteral("会员提醒"));
    resize(900, 520);
    pgc1 = new QTabWidget(this);
    pgc1->setObjectName(QStringLiteral("pgc1"));
    // Addresses of the members, so that the loop can fill them by index: page 0 sets pHint1, page
    // 5 sets pHint6.
    DBPkg **pkgs[6] = {&pHint1, &pHint2, &pHint3, &pHint4, &pHint5, &pHint6};
    for (int i = 0; i < 6; ++i) {
        // The grid's own indicator numbers the rows from 1, the current one bold and red.
        auto *grid = new controls::GridView(pgc1);
        grid->setObjectName(QStringLiteral("grdHint%1").arg(i + 1));
        grid->setReadOnly(true);
        pgc1->addTab(grid, QString::fromUtf8(Pages[i].caption));
        grdHint[i] = grid;
        *pkgs[i] = CreateGridPkg(this, QLatin1String(Pages[i].module), grid);
    }
    const QIcon phone = controls::DialIcon();
    const QIcon sms = controls::SmsIcon();
    // Only the member pages get icons and a click handler. Either column may be absent from the
    // grid, and its delegate is then skipped.
    for (int i = 0; i < 2; ++i) {
        controls::GridView *grid = grdHint[i];
        if (const int dial = FindGridColumn(grid, DialField); dial >= 0)
            grid->table()->setItemDelegateForColumn(dial, new controls::IconCellDelegate(phone, grid->table()));
        if (const int text = FindGridColumn(grid, SmsField); text >= 0)
            grid->table()->setItemDelegateForColumn(text, new controls::IconCellDelegate(sms, grid->table()));
        connect(grid->table(), &QAbstractItemView::clicked, this,
            [this, i](const QModelIndex &index) { cellClicked(i, index); });
    }

    chkNotHintToday = new QCheckBox(QStringLiteral("今日不再提醒"), this);
    chkNotHintToday->setObjectName(QStringLiteral("chkNotHintToday"));
    chkFit = new QCheckBox(QStringLiteral("自动列宽"), this);
    chkFit->setObjectName(QStringLiteral("chkFit"));
    btnSaveStyle = new QPushButton(QStringLiteral("保存样式[&S]"), this);
    btnSaveStyle->setObjectName(QStringLiteral("btnSaveStyle"));
    btnExit = new QPushButton(QStringLiteral("退出[&E]"), this);
    btnExit->setObjectName(QStringLiteral("btnExit"));
    for (QPushButton *b : {btnSaveStyle, btnExit})
        b->setAutoDefault(false);
    auto *bottom = new QHBoxLayout;
    bottom->addWidget(chkNotHintToday);
    bottom->addWidget(chkFit);
    bottom->addStretch(1);
    bottom->addWidget(btnSaveStyle);
    bottom->addWidget(btnExit);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(pgc1, 1);
    layout->addLayout(bottom);

    // Acts on ticking only; clearing the box leaves the fitted widths as they are.
    connect(chkFit, &QCheckBox::toggled, this, [this](bool on) {
        if (on)
            FitMemberColumns();
    });
    connect(btnSaveStyle, &QPushButton::clicked, this, &TfrmF_Hint::btnSaveStyleClick);
    connect(btnExit, &QPushButton::clicked, this, [this] { setModalResult(mrCancel); });

    InitFormControls(this);
    loadPages();
    const QString notToday = ReadIniStr(ConfigFileName, QStringLiteral("Version"), QStringLiteral("NotHintDay"), {});
    // A day stored earlier than today does not match, so the tick lapses by itself when the date
    // changes.
    chkNotHintToday->setChecked(notToday == HintDayText(QDate::currentDate()));
    pgc1->setCurrentIndex(0);
}

// The packages are deleted here, before the base class destroys the child grids that show their
// data.
TfrmF_Hint::~TfrmF_Hint()
{
    for (DBPkg *pkg : {pHint1, pHint2, pHint3, pHint4, pHint5, pHint6})
        delete pkg;
}

// An index outside 0 to 5 gives null. The cast only takes off the const that the local array
// added.
DBPkg *TfrmF_Hint::pkgOf(int page) const
{
    const DBPkg *const pkgs[6] = {pHint1, pHint2, pHint3, pHint4, pHint5, pHint6};
    return page >= 0 && page < 6 ? const_cast<DBPkg *>(pkgs[page]) : nullptr;
}

void TfrmF_Hint::loadPages()
{
    // One call per page, in page order. The stock call is limited by the current shop's ID, quoted
    // as an SQL string.
    const QString calls[6] = {
        QStringLiteral("exec PRO_HINT_GETBIRTHDAY"),
        QStringLiteral("exec PRO_HINT_GETENDDATE"),
        QStringLiteral("exec PRO_JXC_QTYWARN ") + QuotedStr(AppInfo->GetString(BagKey::T_L_SHOP_ID))
            + QStringLiteral(",NULL,NULL"),
        QStringLiteral("exec PRO_HINT_RESERVE"),
        QStringLiteral("exec [PRO_HINT_GETJCENDDATE]"),
        QStringLiteral("exec [PRO_HINT_GETSELFDEF4]"),
    };
    for (int i = 0; i < 6; ++i) {
        QString error;
        // A failed call leaves its page empty; the others still show.
        if (!pkgOf(i)->DBSQL(calls[i], error))
            pkgOf(i)->qry->close();
    }
}

void TfrmF_Hint::cellClicked(int page, const QModelIndex &index)
{
    // Turns the clicked grid row into a row of the data; a negative result means there is no
    // record behind it.
    const int dataRow = grdHint[page]->model()->dataRowAt(index.row());
    if (dataRow >= 0)
        CellClick(page, dataRow, index.column());
}

void TfrmF_Hint::CellClick(int page, int dataRow, int column)
{
    DBPkg *pkg = pkgOf(page);
    // Ignores the pages without icons, a page whose call failed and was closed, and rows outside
    // the result. The null test must stand before the first use of pkg->qry.
    if (page > 1 || !pkg || !pkg->qry->isActive() || dataRow < 0 || dataRow >= pkg->qry->recordCount())
        return;
    controls::GridView *grid = grdHint[page];
    const QString mobile = fieldText(pkg, dataRow, QStringLiteral("MOBILE"));
    // FindGridColumn gives a negative number for a missing column, so without the first test a
    // negative column could match it.
    if (column >= 0 && column == FindGridColumn(grid, DialField)) {
        Params->Insert(QStringLiteral("CallNumber"), mobile);
        Params->Insert(QStringLiteral("CallClient"), fieldText(pkg, dataRow, QStringLiteral("ID")));
        platform::SendMessage(platform::HandleOf(platform::MainWindow()), platform::UM_DIAL);
    } else if (column >= 0 && column == FindGridColumn(grid, SmsField)) {
        // Only a number of exactly 11 characters opens the message window; an empty or shorter one
        // is passed over silently. Dialling has no such limit.
        if (mobile.length() != 11)
            return;
        Params->Insert(QStringLiteral("SmsFlag"), 1);
        Params->Insert(QStringLiteral("SmsMobile"), mobile);
        ShowModalByName(QStringLiteral("TfrmF_SmsSend"));
    }
}

void TfrmF_Hint::FitMemberColumns()
{
    for (int page = 0; page < 2; ++page) {
        controls::GridView *grid = grdHint[page];
        for (int c = 0; c < grid->columnCount(); ++c) {
            if (!grid->isColumnVisible(c))
                continue;
            // Qt works out the width on the inner table; it is then read back and set through the
            // grid's own method.
            grid->table()->resizeColumnToContents(c);
            grid->setColumnWidth(c, grid->table()->columnWidth(c));
        }
    }
}

void TfrmF_Hint::btnSaveStyleClick()
{
    // Page 2 shares the style and takes it when the window opens next.
    if (!SaveGridStyle(grdHint[0], MemberModule)) {
        ShowError(LastErrMsg, QStringLiteral("错误"));
        return;
    }
    // Reached only after a successful save, so that the refresh picks up the new style.
    RefreshStylePkg(MemberModule);
}

void TfrmF_Hint::FormClose(QObject *sender, bool &freeOnClose)
{
    TfrmBaseFormStyle::FormClose(sender, freeOnClose);
    // Written at each close: today's date when ticked, an empty string when not, which also wipes
    // a day stored before.
    WriteIniStr(ConfigFileName, QStringLiteral("Version"), QStringLiteral("NotHintDay"),
        chkNotHintToday->isChecked() ? HintDayText(QDate::currentDate()) : QString());
}
