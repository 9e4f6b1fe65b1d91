/*
 * Builds a member search page and turns what is entered there into a SQL select. build() creates
 * the controls and stores their pointers in the struct, and memberSql() later reads those
 * controls, so build() has to run first. The search button is created but not connected here; its
 * click, and running the select, are left to the caller.
 */
#include "payments/SmsMemberPage.h"

#include "controls/ButtonEdit.h"
#include "controls/GridView.h"
#include "dictionary/GridStyle.h"
#include "dictionary/LookupSelect.h"
#include "foundation/SqlText.h"

#include <QAction>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>

namespace {

// "datediff(dd, <this year's birthday>, Birthday)" of the birthday filter.
const QString kBirthdayDiff
    = QStringLiteral(" datediff(dd, cast(year(Birthday)as varchar(30))+right(convert(varchar(10),getdate(),120),6), "
                     "Birthday)");

// A number of days typed into a filter box; -1 when the box holds no number of 0 or more.
int DaysOf(const QLineEdit *edit)
{
    bool ok = false;
    const int days = edit->text().trimmed().toInt(&ok);
    // An empty box, "abc" and "-3" all give -1, while 0 is a real limit that means today.
    return ok && days >= 0 ? days : -1;
}

} // namespace

void SmsMemberPage::build(QWidget *page, QWidget *form, std::function<DBPkg *()> members)
{
    auto *filters = new QFormLayout;
    // The pointer is taken by reference so that the new control lands in the struct's own field;
    // the click handler copies it and does not depend on where the struct lives.
    auto lookup = [page, form, filters](
                      controls::ButtonEdit *&edit, const char *name, const QString &module, const QString &caption) {
        edit = new controls::ButtonEdit(page);
        edit->setObjectName(QLatin1String(name));
        edit->setModule(module);
        filters->addRow(caption, edit);
        QObject::connect(edit, &controls::ButtonEdit::buttonClicked, form, [edit] { SelectLookupValue(edit, false); });
    };
    lookup(edtT_L_YEWUYUAN, "edtT_L_YEWUYUAN", QStringLiteral("T_L_YEWUYUAN"), QStringLiteral("业务员"));
    lookup(edtT_L_CLIENTLEVEL, "edtT_L_CLIENTLEVEL", QStringLiteral("T_L_CLIENTLEVEL"), QStringLiteral("会员级别"));
    lookup(edtT_L_SHOP, "edtT_L_SHOP", QStringLiteral("T_L_SHOP"), QStringLiteral("所属门店"));
    auto line = [page, filters](QLineEdit *&edit, const char *name, const QString &caption) {
        edit = new QLineEdit(page);
        edit->setObjectName(QLatin1String(name));
        filters->addRow(caption, edit);
    };
    line(edtCode, "edtCode", QStringLiteral("卡号"));
    line(edtName, "edtName", QStringLiteral("姓名"));
    line(edtMOBILE, "edtMOBILE", QStringLiteral("手机"));
    line(edtBirthday, "edtBirthday", QStringLiteral("天内生日的会员"));
    line(edtEndDate, "edtEndDate", QStringLiteral("天内到期的会员"));
    btnFind = new QPushButton(QStringLiteral("查询(&F)"), page);
    btnFind->setObjectName(QStringLiteral("btnFind"));
    filters->addRow(QString(), btnFind);
    grdData = new controls::GridView(page);
    grdData->setObjectName(QStringLiteral("grdData"));
    pmSel = new QMenu(form);
    pmSel->setObjectName(QStringLiteral("pmSel"));
    // members() is asked again at each click, so the handler works on the current set; when there
    // is none the click does nothing.
    QObject::connect(pmSel->addAction(QStringLiteral("全部选中(&S)")), &QAction::triggered, form, [members] {
        if (DBPkg *pData = members())
            SetAllSel(pData, 1);
    });
    QObject::connect(pmSel->addAction(QStringLiteral("全部清除[&U]")), &QAction::triggered, form, [members] {
        if (DBPkg *pData = members())
            SetAllSel(pData, 0);
    });
    grdData->setContextMenuPolicy(Qt::CustomContextMenu);
    // Local copies keep the handler free of this, so the struct may be copied or moved after
    // build().
    QMenu *menu = pmSel;
    controls::GridView *grid = grdData;
    QObject::connect(grdData, &QWidget::customContextMenuRequested, form,
        [menu, grid](const QPoint &at) { menu->popup(grid->mapToGlobal(at)); });
    // Installs itself on page, which must not have a layout yet.
    auto *layout = new QHBoxLayout(page);
    layout->addLayout(filters);
    layout->addWidget(grdData, 1);
}

QString SmsMemberPage::memberSql() const
{
    // The always-true condition lets each filter below start with " and", whichever of them are
    // set.
    QString sql = QStringLiteral("select * from VIW_T_L_CLIENT_SMS where 1=1 ");
    // Lookups filter by keyValue(), not by the text visible in the box.
    auto key = [](const controls::ButtonEdit *edit) { return edit->keyValue().toString(); };
    if (!key(edtT_L_YEWUYUAN).isEmpty())
        sql += QStringLiteral(" and T_L_YEWUYUAN_ID=") + QuotedStr(key(edtT_L_YEWUYUAN));
    if (!key(edtT_L_CLIENTLEVEL).isEmpty())
        sql += QStringLiteral(" and T_L_CLIENTLEVEL_ID=") + QuotedStr(key(edtT_L_CLIENTLEVEL));
    auto like = [](const QLineEdit *edit) { return QuotedStr(QLatin1Char('%') + edit->text() + QLatin1Char('%')); };
    if (!edtCode->text().isEmpty())
        sql += QStringLiteral(" and CODE LIKE ") + like(edtCode);
    if (!edtName->text().isEmpty())
        sql += QStringLiteral(" and NAME LIKE ") + like(edtName);
    // The difference puts today's month and day into the member's birth year: on 10 March a
    // birthday of 15 March 1990 is compared with 1990-03-10 and gives 5. A limit of 7 finds it,
    // and the >=0 half drops birthdays already past this year.
    const int birthday = DaysOf(edtBirthday);
    if (birthday >= 0)
        sql += QStringLiteral(" and") + kBirthdayDiff + QStringLiteral("<=") + QString::number(birthday)
            + QStringLiteral(" and") + kBirthdayDiff + QStringLiteral(">=0");
    const int endDate = DaysOf(edtEndDate);
    // The first condition counts calendar days up to the limit; the second drops end dates that
    // lie in the past.
    if (endDate >= 0)
        sql += QStringLiteral(" and datediff(day,getdate(),EndDate)<=") + QString::number(endDate)
            + QStringLiteral(" and EndDate>=getdate()");
    if (!key(edtT_L_SHOP).isEmpty())
        sql += QStringLiteral(" and T_L_SHOP_ID=") + QuotedStr(key(edtT_L_SHOP));
    if (!edtMOBILE->text().isEmpty())
        sql += QStringLiteral(" and MOBILE LIKE ") + like(edtMOBILE);
    return sql;
}
