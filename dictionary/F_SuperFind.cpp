/*
 * Builds a customer search from many optional conditions and returns it to the opener as an SQL
 * fragment in Params SuperSQL. The first page's editors are gathered by Conditions into a plain
 * structure, which SuperFindSQL turns into text without touching a control. That fragment is
 * either returned at once or first stored under a name in T_L_SUPERFIND. The second page lists the
 * user's stored searches from pData and returns a chosen fragment as it was saved. An editor left
 * empty adds no condition, and the helpers that read the editors keep "empty" apart from zero.
 */
#include "dictionary/F_SuperFind.h"

#include "controls/DateEdit.h"
#include "controls/GridView.h"
#include "controls/NumberEdit.h"
#include "foundation/BagKeys.h"
#include "foundation/AppVar.h"
#include "foundation/ComboUtils.h"
#include "foundation/FormControls.h"
#include "foundation/FormOpen.h"
#include "foundation/MessageBoxes.h"
#include "foundation/OrderedID.h"
#include "foundation/SqlText.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTabWidget>
#include <QVBoxLayout>

#include <cmath>

namespace {

QString num(qint64 n)
{
    return QString::number(n);
}

// Expects a valid date; the callers test isValid first.
QString superFindDate(const QDate &d)
{
    return QuotedStr(d.toString(QStringLiteral("yyyy-MM-dd")));
}

QString like(const QString &text)
{
    return QStringLiteral(" like ") + QuotedStr(QLatin1Char('%') + text + QLatin1Char('%'));
}

// Both ends are inclusive, and an end that is not set adds nothing: from 100 without an upper end
// gives " and AMT>=100". The column name goes into the text unquoted, so it has to be a fixed name
// from the code and not user input.
void range(QString &sql, const char *column, const std::optional<qint64> &from, const std::optional<qint64> &to)
{
    if (from)
        sql += QStringLiteral(" and %1>=").arg(QLatin1String(column)) + num(*from);
    if (to)
        sql += QStringLiteral(" and %1<=").arg(QLatin1String(column)) + num(*to);
}

// The birthday falls within the next N days, today included, across the year's end: the
// month-and-day numbers (1228, 102) of today, of today + N and of the birthday are compared.
QString birthdayWindow(qint64 days)
{
    // A negative count can match no birthday, so the condition is made false instead of being
    // dropped, which would find everybody.
    if (days < 0)
        return QStringLiteral(" and 1=0");
    // From 365 days on the window covers the whole year. Comparing month-and-day numbers would
    // fail here: 370 days from 1 March end on 6 March (or 5 March, if a 29 February lies between),
    // which would look like a window of a few days.
    if (days >= 365)
        return QStringLiteral(" and BIRTHDAY IS NOT NULL");
    // Example without a year's end: 10 March plus 7 days gives 310 and 317, and the birthday must
    // lie between them. Across it: 20 December plus 20 days gives 1220 and 109, so the first
    // number is the larger and the second branch applies. A birthday on 5 January (105) passes as
    // <=109, while one on 10 November (1110) fails both tests.
    const QString t = QStringLiteral("(MONTH(GETDATE())*100+DAY(GETDATE()))");
    const QString later = QStringLiteral("DATEADD(day,%1,GETDATE())").arg(days);
    const QString e = QStringLiteral("(MONTH(%1)*100+DAY(%1))").arg(later);
    const QString b = QStringLiteral("(MONTH(BIRTHDAY)*100+DAY(BIRTHDAY))");
    return QStringLiteral(" and BIRTHDAY IS NOT NULL and ((%1<=%2 and %3 between %1 and %2) or (%1>%2 and (%3>=%1 or "
                          "%3<=%2)))")
        .arg(t, e, b);
}

// The order must match the list of editors in Conditions, which pairs the two by index. The names
// are also the keys under which SuperFindSQL looks up the typed texts.
const char *const kTextColumns[] = {"CODE", "NAME", "PHONE", "MOBILE", "EMAIL", "CARDNO", "ADDRESS", "REMARK"};

} // namespace

// Every part starts with " and ", so the fragment can only follow a condition already present in a
// where clause. With no condition set the result is empty. Day-based parts use GETDATE(), so a
// stored search is worked out anew against the date on which it runs.
QString SuperFindSQL(const SuperFindConditions &c)
{
    QString sql;
    // A column missing from texts gives an empty string and is skipped like a blank one. Trimming
    // is used for the test only: spaces typed around a word become part of the pattern.
    auto text = [&](const char *column) {
        const QString typed = c.texts.value(QLatin1String(column));
        if (!typed.trimmed().isEmpty())
            sql += QStringLiteral(" and ") + QLatin1String(column) + like(typed);
    };
    text("CODE");
    text("NAME");
    if (!c.typeId.isEmpty())
        sql += QStringLiteral(" and T_L_CLIENTTYPE_ID=") + QuotedStr(c.typeId);
    if (!c.levelId.isEmpty())
        sql += QStringLiteral(" and T_L_CLIENTLEVEL_ID=") + QuotedStr(c.levelId);
    // 0 stands for no restriction; 1 and 2 follow the item order of cbxSEX, and the column is
    // compared with the word itself.
    if (c.sex == 1 || c.sex == 2)
        sql += QStringLiteral(" and SEX=") + QuotedStr(c.sex == 1 ? QStringLiteral("男") : QStringLiteral("女"));
    // Ages in whole years: N years old from the N-th birthday until the day before the next.
    if (c.age1)
        sql += QStringLiteral(" and BIRTHDAY<=DATEADD(year,%1,CAST(GETDATE() AS DATE))").arg(-*c.age1);
    // The upper age needs one more year. With 40 as the limit and today being 15 June 2024, the
    // birthday must be after 15 June 1983: someone born on 16 June 1983 is still 40 and is found,
    // someone born a day earlier has turned 41 and is not.
    if (c.age2)
        sql += QStringLiteral(" and BIRTHDAY>DATEADD(year,%1,CAST(GETDATE() AS DATE))").arg(-(*c.age2 + 1));
    if (!c.shopId.isEmpty())
        sql += QStringLiteral(" and T_L_SHOP_ID=") + QuotedStr(c.shopId);
    // Zero is a real condition here and finds the birthdays of today; only an unset value adds
    // nothing.
    if (c.birthdayDays)
        sql += birthdayWindow(*c.birthdayDays);
    for (const char *column : {"PHONE", "MOBILE", "EMAIL", "CARDNO", "ADDRESS", "REMARK"})
        text(column);
    // A card whose end date is today has not expired yet, in both choices.
    if (c.expired == 1)
        sql += QStringLiteral(" and datediff(d,enddate,getdate())>0");
    else if (c.expired == 2)
        sql += QStringLiteral(" and (enddate IS NULL or datediff(d,enddate,getdate())<=0)");
    // isnull counts a missing flag as 0, so customers whose flag was never set appear under the
    // second choice. The same holds for ISSTOP below.
    if (c.returned == 1 || c.returned == 2)
        sql += QStringLiteral(" and isnull(BBACK,0)=") + (c.returned == 1 ? QLatin1Char('1') : QLatin1Char('0'));
    if (c.stopped == 1 || c.stopped == 2)
        sql += QStringLiteral(" and isnull(ISSTOP,0)=") + (c.stopped == 1 ? QLatin1Char('1') : QLatin1Char('0'));
    if (c.lastLink1.isValid())
        sql += QStringLiteral(" and LASTLINKTIME>=") + superFindDate(c.lastLink1);
    // The bound is the start of the following day, so the whole end day is included: for 10 May
    // the test is < 11 May, and a call at 18:30 on 10 May is found.
    if (c.lastLink2.isValid())
        sql += QStringLiteral(" and LASTLINKTIME<") + superFindDate(c.lastLink2.addDays(1));
    if (c.lastCost1.isValid())
        sql += QStringLiteral(" and LASTCOST>=") + superFindDate(c.lastCost1);
    // The stored time is moved back a day so that purchases during the end day count: 10 May 18:30
    // becomes 9 May 18:30, which is not later than 10 May 00:00. A row without LASTCOST drops out
    // as soon as either end is set.
    if (c.lastCost2.isValid())
        sql += QStringLiteral(" and DATEADD(DAY,-1,LASTCOST)<=") + superFindDate(c.lastCost2);
    if (c.created1.isValid())
        sql += QStringLiteral(" and CREATEDATE>=") + superFindDate(c.created1);
    if (c.created2.isValid())
        sql += QStringLiteral(" and DATEADD(DAY,-1,CREATEDATE)<=") + superFindDate(c.created2);
    range(sql, "AMT", c.amt1, c.amt2);
    range(sql, "JF", c.jf1, c.jf2);
    range(sql, "COSTTIMES", c.costTimes1, c.costTimes2);
    range(sql, "COSTAMT", c.costAmt1, c.costAmt2);
    // The lower limit 0 leaves out cards that have already expired, and a missing end date does
    // not match either. A card ending today counts as 0 days and is found.
    if (c.endDays)
        sql += QStringLiteral(" and datediff(d,getdate(),enddate) between 0 and ") + num(*c.endDays);
    // A customer who has never bought is measured from the creation date. With 30 typed, one
    // created 45 days ago without a purchase is found, one created 10 days ago is not.
    if (c.noCostDays)
        sql += QStringLiteral(" and datediff(d,ISNULL(LASTCOST,CREATEDATE),getdate())>=") + num(*c.noCostDays);
    return sql;
}

namespace {

// An empty editor gives no value rather than 0, because 0 would become a condition of its own.
std::optional<qint64> superFindWhole(const controls::NumberEdit *edit)
{
    const platform::Value v = edit->value();
    if (!v.hasValue())
        return std::nullopt;
    const double d = v.toDouble();
    // Below 9e15 a double still holds whole numbers exactly, and llround stays within qint64.
    // Anything beyond that, or not finite, is treated as not entered.
    if (!std::isfinite(d) || std::fabs(d) >= 9e15)
        return std::nullopt;
    return qint64(std::llround(d));
}

// An empty editor yields an invalid QDate, which SuperFindSQL recognises with isValid and skips.
QDate dateOf(const controls::DateEdit *edit)
{
    return edit->isNull() ? QDate() : edit->value().toDateTime().date();
}

QString codeOf(const QComboBox *combo)
{
    // Index 0 is the "不限" item and -1 means no selection; both give an empty code and so no
    // condition.
    if (combo->currentIndex() <= 0)
        return QString();
    QString code;
    GetComboCode(combo, code);
    return code;
}

// The index itself is the choice number that SuperFindSQL tests: 0 for no restriction, 1 for the
// first real item, 2 for the second. The item order in makeConditionsPage is therefore part of the
// logic.
int choiceOf(const QComboBox *combo)
{
    return combo->currentIndex() < 0 ? 0 : combo->currentIndex();
}

// Coded items of a select, after "不限" with an empty code; the first item chosen.
void FillComboFromQuery(const QString &sql, QComboBox *combo)
{
    combo->clear();
    // Added before the query, so the combo still offers "不限" when the read fails. codeOf depends
    // on this item being at index 0.
    AddComboItem(combo, QStringLiteral("不限"), QString());
    QString err;
    if (QryPkg->DBSQL(sql, err)) {
        platform::MemDataSet *ds = QryPkg->qry;
        const int id = ds->findField(QStringLiteral("ID"));
        const int name = ds->findField(QStringLiteral("NAME"));
        for (int row = 0; id >= 0 && name >= 0 && row < ds->recordCount(); ++row)
            AddComboItem(combo, ds->valueAt(row, name).toString(), ds->valueAt(row, id).toString());
    }
    combo->setCurrentIndex(0);
}

} // namespace

TfrmF_SuperFind::TfrmF_SuperFind(QWidget *parent)
    : TfrmBaseFormStyle(parent)
{
    setWindowTitle(QStringLiteral("高级搜索"));
    resize(720, 490);
    // Must exist before makeSavedPage runs, as the grid there is bound to its data source.
    pData = new DBPkg(this);
    pData->SetConn(SQLConn);
    pgcMain = new QTabWidget(this);
    pgcMain->setObjectName(QStringLiteral("pgcMain"));
    pgcMain->addTab(makeConditionsPage(), QStringLiteral("搜索条件"));
    pgcMain->addTab(makeSavedPage(), QStringLiteral("我的搜索器"));
    pgcMain->setCurrentIndex(0);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(pgcMain);
    loadSaved();
    InitFormControls(this);
    SetDialogBorder(this);
    // The combos are created by makeConditionsPage, so they can be filled only after it has run.
    FillComboFromQuery(QStringLiteral("select ID,NAME from T_L_SHOP"), cbxT_L_SHOP);
    FillComboFromQuery(QStringLiteral("select ID,NAME from T_L_CLIENTTYPE"), cbxTYPE);
    FillComboFromQuery(QStringLiteral("select ID,NAME from T_L_CLIENTLEVEL"), cbxLEVEL);
    Clear();
}

// Local helpers create, name and return each editor, so the rows below can assign the member and
// place the widget in one expression. The widgets start without a parent and receive one when the
// layout is set on the page.
QWidget *TfrmF_SuperFind::makeConditionsPage()
{
    auto *page = new QWidget;
    auto *grid = new QGridLayout;
    int row = 0;
    auto name = [](QWidget *w, const char *objectName) {
        w->setObjectName(QLatin1String(objectName));
        return w;
    };
    auto line = [&](const char *objectName) { return static_cast<QLineEdit *>(name(new QLineEdit, objectName)); };
    auto combo = [&](const char *objectName, const QStringList &items) {
        auto *c = static_cast<QComboBox *>(name(new QComboBox, objectName));
        c->addItems(items);
        return c;
    };
    auto number = [&](const char *objectName) {
        auto *n = static_cast<controls::NumberEdit *>(name(new controls::NumberEdit, objectName));
        n->setIntegerOnly(true);
        n->setDisplayFormat(QStringLiteral(",0;(,0)"));
        return n;
    };
    // Cleared at once so that the editor starts without a date and adds no condition.
    auto date = [&](const char *objectName) {
        auto *d = static_cast<controls::DateEdit *>(name(new controls::DateEdit, objectName));
        d->clearValue();
        return d;
    };
    // One row: a label, then editors with the texts between them.
    auto add = [&](const QString &label, const QList<QWidget *> &parts) {
        // Two columns of conditions, so that every editor keeps a usable height.
        const int r = row % 14;
        // Each row takes a label column and an editor column. The first 14 rows use columns 0 and
        // 1, the rest continue at the top in columns 2 and 3: row 16 becomes grid row 2, label
        // column 2.
        const int c = row / 14 * 2;
        grid->addWidget(new QLabel(label), r, c);
        auto *cell = new QHBoxLayout;
        for (QWidget *w : parts)
            cell->addWidget(w);
        grid->addLayout(cell, r, c + 1);
        ++row;
    };
    auto text = [](const char *t) { return new QLabel(QString::fromUtf8(t)); };
    const QStringList any {QStringLiteral("不限")};

    add(QStringLiteral("卡号："), {edtCODE = line("edtCODE")});
    add(QStringLiteral("姓名："), {edtNAME = line("edtNAME")});
    // This list, the level list and the shop list start with "不限" alone; the constructor fills in
    // the real items from the database.
    add(QStringLiteral("类别："), {cbxTYPE = combo("cbxTYPE", any)});
    add(QStringLiteral("级别："), {cbxLEVEL = combo("cbxLEVEL", any)});
    add(QStringLiteral("性别："), {cbxSEX = combo("cbxSEX", {"不限", "男", "女"})});
    add(QStringLiteral("年龄："), {edtAGE1 = number("edtAGE1"), text("到"), edtAGE2 = number("edtAGE2"), text("岁")});
    add(QStringLiteral("登记店面："), {cbxT_L_SHOP = combo("cbxT_L_SHOP", any)});
    add(QStringLiteral("生日："), {edtBIRTHDAY = number("edtBIRTHDAY"), text("天内")});
    add(QStringLiteral("电话："), {edtPHONE = line("edtPHONE")});
    add(QStringLiteral("手机："), {edtMOBILE = line("edtMOBILE")});
    add(QStringLiteral("电子邮件："), {edtEMAIL = line("edtEMAIL")});
    add(QStringLiteral("证件号："), {edtCARDNO = line("edtCARDNO")});
    add(QStringLiteral("地址："), {edtADDRESS = line("edtADDRESS")});
    add(QStringLiteral("备注："), {edtREMARK = line("edtREMARK")});
    // Here and in the two rows below, the "yes" item has to stay first and the "no" item second,
    // because SuperFindSQL receives the bare index.
    add(QStringLiteral("到期："), {cbxEND = combo("cbxEND", {"不限", "已到期", "未到期"})});
    add(QStringLiteral("退卡："), {cbxBACK = combo("cbxBACK", {"不限", "已退卡", "未退卡"})});
    add(QStringLiteral("停用："), {cbxSTOP = combo("cbxSTOP", {"不限", "已停用", "未停用"})});
    add(QStringLiteral("末次通话："),
        {edtLASTLINKTIME1 = date("edtLASTLINKTIME1"), text("至："), edtLASTLINKTIME2 = date("edtLASTLINKTIME2")});
    add(QStringLiteral("末次消费："),
        {edtLASTCOST1 = date("edtLASTCOST1"), text("至："), edtLASTCOST2 = date("edtLASTCOST2")});
    add(QStringLiteral("可用储值："), {edtAMT1 = number("edtAMT1"), text("到"), edtAMT2 = number("edtAMT2")});
    add(QStringLiteral("可用积分："), {edtJF1 = number("edtJF1"), text("到"), edtJF2 = number("edtJF2")});
    add(QStringLiteral("消费次数："),
        {edtCOSTTIME1 = number("edtCOSTTIME1"), text("到"), edtCOSTTIME2 = number("edtCOSTTIME2")});
    add(QStringLiteral("消费金额："),
        {edtCOSTAMT1 = number("edtCOSTAMT1"), text("到"), edtCOSTAMT2 = number("edtCOSTAMT2")});
    add(QStringLiteral("注册时间："),
        {edtCREATEDATE1 = date("edtCREATEDATE1"), text("至："), edtCREATEDATE2 = date("edtCREATEDATE2")});
    add(QStringLiteral("到期时间："), {edtENDDATE = number("edtENDDATE"), text("天内")});
    add(QStringLiteral("超过"), {edtNOCOST = number("edtNOCOST"), text("天未消费")});

    auto button = [&](const char *objectName, const char *caption) {
        auto *b = new QPushButton(QString::fromUtf8(caption));
        b->setObjectName(QLatin1String(objectName));
        return b;
    };
    btnReadCard = button("btnReadCard", "搜索[&F]");
    btnOK = button("btnOK", "搜索并保存[&F]");
    btnReset = button("btnReset", "重置[&R]");
    btnCancel = button("btnCancel", "取消[&C]");
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    for (QPushButton *b : {btnReadCard, btnOK, btnReset, btnCancel})
        buttons->addWidget(b);
    connect(btnReadCard, &QPushButton::clicked, this, &TfrmF_SuperFind::btnReadCardClick);
    connect(btnOK, &QPushButton::clicked, this, &TfrmF_SuperFind::btnOKClick);
    connect(btnReset, &QPushButton::clicked, this, &TfrmF_SuperFind::Clear);
    connect(btnCancel, &QPushButton::clicked, this, [this] { setModalResult(mrCancel); });

    auto *layout = new QVBoxLayout(page);
    layout->addLayout(grid);
    layout->addStretch();
    layout->addLayout(buttons);
    return page;
}

// Needs pData to exist but not yet to hold rows; the constructor calls loadSaved after the pages
// are built.
QWidget *TfrmF_SuperFind::makeSavedPage()
{
    auto *page = new QWidget;
    grdFilter = new controls::GridView(page);
    grdFilter->setObjectName(QStringLiteral("grdFilter"));
    for (const auto &[field, caption] : {std::pair {"NAME", "搜索器名称"}, std::pair {"CREATEDATE", "创建日期"}}) {
        controls::GridColumn column;
        column.fieldName = QLatin1String(field);
        column.caption = QString::fromUtf8(caption);
        column.width = 180;
        grdFilter->addColumn(column);
    }
    grdFilter->setReadOnly(true);
    grdFilter->setDataSource(pData->ds);
    // A double click on a row does the same as the search button.
    connect(grdFilter->table(), &QAbstractItemView::doubleClicked, this, &TfrmF_SuperFind::btnFindClick);
    btnFind = new QPushButton(QStringLiteral("检索[&F]"), page);
    btnFind->setObjectName(QStringLiteral("btnFind"));
    btnDel = new QPushButton(QStringLiteral("删除[&D]"), page);
    btnDel->setObjectName(QStringLiteral("btnDel"));
    connect(btnFind, &QPushButton::clicked, this, &TfrmF_SuperFind::btnFindClick);
    connect(btnDel, &QPushButton::clicked, this, &TfrmF_SuperFind::btnDelClick);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnFind);
    buttons->addWidget(btnDel);
    auto *layout = new QVBoxLayout(page);
    layout->addWidget(grdFilter);
    layout->addLayout(buttons);
    return page;
}

void TfrmF_SuperFind::loadSaved()
{
    const QueryTimeoutNotice notice;
    QString err;
    // Restricted to the signed-in user's searches. It also runs after a deletion, to bring the
    // list up to date.
    pData->DBSQL(
        QStringLiteral("select * from T_L_SUPERFIND where CREATEUSER=") + QuotedStr(AppInfo->GetString(BagKey::UserID)),
        err);
}

void TfrmF_SuperFind::Clear()
{
    for (QLineEdit *e : {edtCODE, edtNAME, edtMOBILE, edtPHONE, edtEMAIL, edtCARDNO, edtADDRESS, edtREMARK})
        e->clear();
    // Set to null and not to 0, since a 0 would be read back by superFindWhole as a limit.
    for (controls::NumberEdit *n : {edtAGE1, edtAGE2, edtBIRTHDAY, edtAMT1, edtAMT2, edtJF1, edtJF2, edtCOSTTIME1,
             edtCOSTTIME2, edtCOSTAMT1, edtCOSTAMT2, edtENDDATE, edtNOCOST})
        n->setValue(platform::Value::null());
    for (controls::DateEdit *d :
        {edtLASTLINKTIME1, edtLASTLINKTIME2, edtLASTCOST1, edtLASTCOST2, edtCREATEDATE1, edtCREATEDATE2})
        d->clearValue();
    // Index 0 is "不限" in each of these combos; one without items gets -1, which the reading
    // helpers treat the same way.
    for (QComboBox *c : {cbxTYPE, cbxLEVEL, cbxT_L_SHOP, cbxSEX, cbxEND, cbxBACK, cbxSTOP})
        c->setCurrentIndex(c->count() > 0 ? 0 : -1);
}

SuperFindConditions TfrmF_SuperFind::Conditions() const
{
    SuperFindConditions c;
    // The same order as kTextColumns: swapping two editors here would search for the phone number
    // in the mobile column, for instance. A new text condition needs an entry in both lists.
    const QList<QLineEdit *> texts {edtCODE, edtNAME, edtPHONE, edtMOBILE, edtEMAIL, edtCARDNO, edtADDRESS, edtREMARK};
    for (int i = 0; i < texts.size(); ++i)
        c.texts.insert(QLatin1String(kTextColumns[i]), texts[i]->text());
    c.typeId = codeOf(cbxTYPE);
    c.levelId = codeOf(cbxLEVEL);
    c.shopId = codeOf(cbxT_L_SHOP);
    c.sex = choiceOf(cbxSEX);
    c.expired = choiceOf(cbxEND);
    c.returned = choiceOf(cbxBACK);
    c.stopped = choiceOf(cbxSTOP);
    c.age1 = superFindWhole(edtAGE1);
    c.age2 = superFindWhole(edtAGE2);
    c.birthdayDays = superFindWhole(edtBIRTHDAY);
    c.amt1 = superFindWhole(edtAMT1);
    c.amt2 = superFindWhole(edtAMT2);
    c.jf1 = superFindWhole(edtJF1);
    c.jf2 = superFindWhole(edtJF2);
    c.costTimes1 = superFindWhole(edtCOSTTIME1);
    c.costTimes2 = superFindWhole(edtCOSTTIME2);
    c.costAmt1 = superFindWhole(edtCOSTAMT1);
    c.costAmt2 = superFindWhole(edtCOSTAMT2);
    c.endDays = superFindWhole(edtENDDATE);
    c.noCostDays = superFindWhole(edtNOCOST);
    c.lastLink1 = dateOf(edtLASTLINKTIME1);
    c.lastLink2 = dateOf(edtLASTLINKTIME2);
    c.lastCost1 = dateOf(edtLASTCOST1);
    c.lastCost2 = dateOf(edtLASTCOST2);
    c.created1 = dateOf(edtCREATEDATE1);
    c.created2 = dateOf(edtCREATEDATE2);
    return c;
}

QString TfrmF_SuperFind::GetSQL() const
{
    return SuperFindSQL(Conditions());
}

// Searches without storing anything: the opener finds the fragment in Params once the dialog has
// closed with mrOk.
void TfrmF_SuperFind::btnReadCardClick()
{
    Params->Insert(QStringLiteral("SuperSQL"), GetSQL());
    setModalResult(mrOk);
}

void TfrmF_SuperFind::btnOKClick()
{
    // The name dialog passes its result and the name through Params. If it is cancelled, this
    // dialog stays open with the conditions unchanged.
    ShowModalByName(QStringLiteral("TfrmF_SaveFilter"));
    if (Params->GetInteger(BagKey::ModalResult) != mrOk)
        return;
    // Built once, so that the stored search and the one returned below are the same text.
    const QString fragment = GetSQL();
    QString id;
    NewOrderedID(id);
    QString err;
    // The fragment contains quoted values of its own, so it is passed through QuotedStr as a whole
    // to become a single SQL literal.
    const QString insert = QStringLiteral("insert into T_L_SUPERFIND(ID,NAME,QUERYSQL,CREATEUSER,CREATEDATE) VALUES(")
        + QuotedStr(id) + QLatin1Char(',') + QuotedStr(Params->GetString(QStringLiteral("FilterName")))
        + QLatin1Char(',') + QuotedStr(fragment) + QLatin1Char(',') + QuotedStr(AppInfo->GetString(BagKey::UserID))
        + QStringLiteral(",GETDATE())");
    // After a failed insert the search is not carried out either: SuperSQL is not set and the
    // dialog stays open.
    if (!QryPkg->doSQL(insert, err)) {
        ShowError(QStringLiteral("搜索器保存失败，请联系管理员！"), QStringLiteral("错误"));
        return;
    }
    Params->Insert(QStringLiteral("SuperSQL"), fragment);
    setModalResult(mrOk);
}

void TfrmF_SuperFind::btnFindClick()
{
    // With no stored search there is no current row to read, so the click does nothing.
    if (pData->IsNull())
        return;
    // The stored text is returned as it is; the editors on the first page are neither read nor
    // filled.
    Params->Insert(QStringLiteral("SuperSQL"), pData->GetStr(QStringLiteral("QUERYSQL")));
    setModalResult(mrOk);
}

void TfrmF_SuperFind::btnDelClick()
{
    // The row test comes first, so the user is not asked to confirm a deletion when the list is
    // empty.
    if (pData->IsNull() || !AskOkCancel(QStringLiteral("确定要删除搜索器？")))
        return;
    QString err;
    if (!QryPkg->doSQL(
            QStringLiteral("delete from T_L_SUPERFIND where ID=") + QuotedStr(pData->GetStr(QStringLiteral("ID"))),
            err)) {
        ShowError(QStringLiteral("搜索器删除失败，请联系管理员！"), QStringLiteral("错误"));
        return;
    }
    // The delete ran through QryPkg, so pData still holds the removed row until it is read again.
    loadSaved();
    ShowInfo(QStringLiteral("搜索器删除成功！"), QStringLiteral("提示"));
}
