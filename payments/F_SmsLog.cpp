/*
 * Shows the rows of T_L_SMSLOG in a grid and lets the user filter, delete and export them and save
 * the grid's layout. The constructor builds the controls, attaches pData to the grid, puts today
 * in both date fields and runs the first search. Each search goes through btnFindClick, which has
 * SearchSql turn the current filters into one select and loads it into pData. A deletion ends by
 * running the same search again, so the grid keeps matching the filters.
 */
#include "payments/F_SmsLog.h"

#include "controls/DateEdit.h"
#include "controls/GridView.h"
#include "dictionary/BaseReport.h"
#include "dictionary/GridExport.h"
#include "dictionary/GridStyle.h"
#include "dictionary/GridViewExport.h"
#include "foundation/AppVar.h"
#include "foundation/BagKeys.h"
#include "foundation/DBPackage.h"
#include "foundation/MessageBoxes.h"
#include "foundation/Rights.h"
#include "foundation/SqlText.h"
#include "platform/MessagePresenter.h"

#include <QComboBox>
#include <QDate>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Day only, no time: the bounds built with it in SearchSql therefore stand for midnight.
const QString kDateFormat = QStringLiteral("yyyy-MM-dd");

// The log's IDs are numbers and go bare; anything else is quoted.
QString IdLiteral(const QString &id)
{
    // The converted value is dropped and only the success flag is used. For example, 1024 comes
    // back as it is, while A7 fails the conversion and goes through QuotedStr.
    bool number = false;
    id.toLongLong(&number);
    return number ? id.trimmed() : QuotedStr(id);
}

} // namespace

TfrmF_SmsLog::TfrmF_SmsLog(QWidget *parent)
    : TfrmBaseFormStyle(parent)
{
    setObjectName(QStringLiteral("frmF_SmsLog"));
    setWindowTitle(QStringLiteral("短信发送记录"));

    auto *filters = new QHBoxLayout;
    auto addLabel = [this, filters](const QString &text) { filters->addWidget(new QLabel(text, this)); };
    edtS = new controls::DateEdit(this);
    edtS->setObjectName(QStringLiteral("edtS"));
    edtS->setDateOnly(true);
    edtE = new controls::DateEdit(this);
    edtE->setObjectName(QStringLiteral("edtE"));
    edtE->setDateOnly(true);
    edtNumber = new QLineEdit(this);
    edtNumber->setObjectName(QStringLiteral("edtNumber"));
    cbxState = new QComboBox(this);
    cbxState->setObjectName(QStringLiteral("cbxState"));
    // SearchSql tests the index of these entries, not their text, so their order must stay in step
    // with it.
    cbxState->addItems({QStringLiteral("全部"), QStringLiteral("发送成功"), QStringLiteral("发送失败")});
    cbxState->setCurrentIndex(0);
    btnFind = new QPushButton(QStringLiteral("查询(&F)"), this);
    btnFind->setObjectName(QStringLiteral("btnFind"));
    addLabel(QStringLiteral("发送日期"));
    filters->addWidget(edtS);
    addLabel(QStringLiteral("至"));
    filters->addWidget(edtE);
    addLabel(QStringLiteral("号码"));
    filters->addWidget(edtNumber);
    addLabel(QStringLiteral("状态"));
    filters->addWidget(cbxState);
    filters->addWidget(btnFind);
    filters->addStretch();

    grdData = new controls::GridView(this);
    grdData->setObjectName(QStringLiteral("grdData"));
    grdData->setReadOnly(true);
    grdData->setMultiSelect(true);

    auto *buttons = new QHBoxLayout;
    auto addButton = [this, buttons](const QString &name, const QString &text) {
        auto *b = new QPushButton(text, this);
        b->setObjectName(name);
        buttons->addWidget(b);
        return b;
    };
    btnDel = addButton(QStringLiteral("btnDel"), QStringLiteral("删除选中数据(&D)"));
    buttons->addStretch();
    btnStyle = addButton(QStringLiteral("btnStyle"), QStringLiteral("保存样式(&S)"));
    btnExport = addButton(QStringLiteral("btnExport"), QStringLiteral("导出(&E)"));
    btnExit = addButton(QStringLiteral("btnExit"), QStringLiteral("退出(&E)"));

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(filters);
    layout->addWidget(grdData, 1);
    layout->addLayout(buttons);

    connect(btnFind, &QPushButton::clicked, this, &TfrmF_SmsLog::btnFindClick);
    connect(btnDel, &QPushButton::clicked, this, &TfrmF_SmsLog::btnDelClick);
    connect(btnStyle, &QPushButton::clicked, this, &TfrmF_SmsLog::btnStyleClick);
    connect(btnExport, &QPushButton::clicked, this, &TfrmF_SmsLog::btnExportClick);
    connect(btnExit, &QPushButton::clicked, this, [this] { close(); });

    // The order matters from here on: the grid must exist before the package is tied to it, and
    // both dates must be set before the search reads them. The first search thus covers today
    // alone.
    pData = CreateGridPkg(this, ModName, grdData);
    const QDate today = QDate::currentDate();
    edtS->setValue(platform::Value(today));
    edtE->setValue(platform::Value(today));
    btnFindClick();
}

// Builds the select from the controls as they stand at the call. An empty date, an empty number or
// the first state adds no condition, so with all filters blank the whole table is selected.
QString TfrmF_SmsLog::SearchSql() const
{
    // The condition that is always true lets each filter below append its own "and" without
    // knowing whether it is the first.
    QString sql = QStringLiteral("select * from T_L_SMSLOG where 1=1 ");
    const platform::Value start = edtS->value();
    if (start.hasValue())
        sql += QStringLiteral(" and CREATEDATE>='") + start.toDate().toString(kDateFormat) + QLatin1Char('\'');
    const platform::Value end = edtE->value();
    // The upper bound is the midnight after the end day and is excluded, so rows from any hour of
    // the end day are found. With both fields on 31 January, the range runs from 31 January up to,
    // but not including, 1 February.
    if (end.hasValue())
        sql += QStringLiteral(" and CREATEDATE<'") + end.toDate().addDays(1).toString(kDateFormat) + QLatin1Char('\'');
    // Matches the typed digits anywhere in the number. The percent signs are joined on before
    // quoting, so they end up inside the literal.
    if (!edtNumber->text().isEmpty())
        sql += QStringLiteral(" and MOBILE like ") + QuotedStr(QLatin1Char('%') + edtNumber->text() + QLatin1Char('%'));
    // A null BSEND counts as 0, so rows without a result are listed with the failed ones. Index 0
    // adds no condition.
    if (cbxState->currentIndex() == 1)
        sql += QStringLiteral(" and ISNULL(BSEND,0)=1");
    else if (cbxState->currentIndex() == 2)
        sql += QStringLiteral(" and ISNULL(BSEND,0)=0");
    return sql + QStringLiteral(" order by CREATEDATE desc");
}

void TfrmF_SmsLog::btnFindClick()
{
    QString err;
    // Must be in place before the query runs and live until the check after it. When speaksFor
    // claims the failure, the error box is skipped, so the user isn't told twice.
    const QueryTimeoutNotice notice;
    if (!pData->DBSQL(SearchSql(), err) && !QueryTimeoutNotice::speaksFor(pData->LastFailure()))
        ShowError(err, QStringLiteral("错误"));
}

// Deletes the selected rows by ID in a single statement, after a confirmation that names their
// number. An empty selection stops here, which also keeps an empty "in ()" list from reaching the
// server.
void TfrmF_SmsLog::btnDelClick()
{
    const QStringList ids = grdData->selectedValues(QStringLiteral("ID"), true);
    if (ids.isEmpty()) {
        ShowWarn(QStringLiteral("未选择任何数据！"), QStringLiteral("提示"));
        return;
    }
    platform::MessageRequest ask;
    ask.kind = platform::MessageKind::Warning;
    ask.caption = QStringLiteral("提示");
    ask.text = QStringLiteral("确定要删除选中的") + QString::number(ids.size()) + QStringLiteral("行数据？");
    ask.buttons = platform::OkCancel;
    // Cancel is the default button, so confirming by reflex doesn't delete. Any answer other than
    // Ok leaves the table alone.
    ask.defaultButton = platform::MessageButton::Cancel;
    if (platform::PresentMessage(ask) != platform::MessageButton::Ok)
        return;
    QStringList literals;
    // Each ID becomes its own literal, so IDs 5 and 8 give "in (5,8)".
    for (const QString &id : ids)
        literals.append(IdLiteral(id));
    QString err;
    if (!pData->doSQL(
            QStringLiteral("delete from T_L_SMSLOG where ID in (") + literals.join(QLatin1Char(',')) + QLatin1Char(')'),
            err)) {
        ShowError(QStringLiteral("数据删除失败，请联系管理员！"), QStringLiteral("错误"));
        return;
    }
    // Reads the table again before the message appears, so the deleted rows are already gone from
    // the grid behind it.
    btnFindClick();
    ShowInfo(QStringLiteral("数据删除成功！"), QStringLiteral("提示"));
}

void TfrmF_SmsLog::btnStyleClick()
{
    // The right asked for is the module name plus a suffix, here T_L_SMSLOG_STYLE. The layout is
    // saved under the module name alone.
    if (!HasRight(AppInfo->GetString(BagKey::UserID), ModName + QStringLiteral("_STYLE"))) {
        ShowWarn(QString::fromUtf8(NoOperationRightMsg), QStringLiteral("提示"));
        return;
    }
    SaveStyleNow(grdData, ModName);
}

void TfrmF_SmsLog::btnExportClick()
{
    ExportGrid(GridViewExport(grdData), windowTitle());
}
