/*
 * Adapts the common balance adjustment form to a member's remaining uses of one count good. A
 * setup record supplies the texts, keys and box names; the constructor adds a combo of the goods
 * not stopped. The overrides read the figure for the member and good, insist on a chosen good and
 * build the save statement.
 */
#include "members/F_JCChange.h"

#include "controls/NumberEdit.h"
#include "foundation/AppVar.h"
#include "foundation/ComboUtils.h"
#include "foundation/DBPackage.h"
#include "foundation/LinkState.h"
#include "foundation/MessageBoxes.h"
#include "members/CodeNameCombo.h"
#include "platform/MemDataSet.h"

#include <QComboBox>
#include <QGroupBox>
#include <QGridLayout>
#include <QLabel>

#include <cmath>

namespace {

const BalanceAdjustSetup kJCChangeSetup {"会员计次余额调整", "frmF_JCChange", "JCCHANGE", "ChangeAmtClientID",
    AdjustmentFigures::Whole, "", "次数调整：", {"edtNOWTIMES", "edtCHANGETIMES", "edtLASTTIMES"},
    {"当前次数", "调整次数（可正可负）", "调后次数"}, "确定执行余额调整操作？", "恭喜，会员计次商品余额调整成功！",
    "会员计次商品余额调整失败，请联系管理员！"};

} // namespace

TfrmF_JCChange::TfrmF_JCChange(QWidget *parent)
    : TfrmBalanceAdjust(kJCChangeSetup, parent)
{
    edtNOWTIMES = edtNow;
    edtCHANGETIMES = edtChange;
    edtLASTTIMES = edtLast;
    for (controls::NumberEdit *box : {edtNow, edtChange, edtLast})
        box->setDisplayFormat(QStringLiteral("0"));
    cbxGoods = new QComboBox(grpChange);
    cbxGoods->setObjectName(QStringLiteral("cbxGoods"));
    changeGrid()->addWidget(new QLabel(QStringLiteral("计次商品："), grpChange), 0, 0);
    changeGrid()->addWidget(cbxGoods, 0, 1, 1, 5);
    connect(cbxGoods, &QComboBox::currentIndexChanged, this, [this] { refreshCurrent(); });
    bool goodsFailed = false;
    FillCodeNameCombo(cbxGoods, QStringLiteral("select * from T_L_GOODS_JC where isnull(ISSTOP,0)=0"), &goodsFailed);
    if (goodsFailed)
        m_goodsFailText = ReadFailText(*QryPkg);
    // Comes last: the overrides use cbxGoods and m_goodsFailText, which must be in place before
    // the form starts working.
    begin();
}

QString TfrmF_JCChange::goodsId() const
{
    return cbxGoods->currentIndex() < 0 ? QString() : ComboItemCode(cbxGoods, cbxGoods->currentIndex());
}

// The result tells an unknown figure (false) from a known one (true). No member, no chosen good or
// an empty answer counts as a known 0, while a failed read must not pass for 0.
bool TfrmF_JCChange::readCurrent(qint64 *figure) const
{
    *figure = 0;
    // His read again got no answer: his uses of every good are unread with his row.
    if (member.RowUnread())
        return false;
    if (!member.HasClient())
        return true;
    // Without the list of goods his uses of none of them are known: not read, not none.
    if (!m_goodsFailText.isEmpty())
        return false;
    if (goodsId().isEmpty())
        return true;
    if (!QryPkg->DBSQL(JCLastSql(member.ClientID(), goodsId()), LastErrMsg))
        return false;
    if (QryPkg->IsNull())
        return true;
    // Rounded to a whole count, so 2.6 becomes 3; a figure that is not finite becomes 0.
    const double times = QryPkg->qry->valueAt(0, 0).toDouble();
    *figure = std::isfinite(times) ? std::llround(times) : 0;
    return true;
}

QString TfrmF_JCChange::currentFailText() const
{
    // An unread member row takes precedence over the failed goods list, in the same order as the
    // tests in readCurrent.
    return m_goodsFailText.isEmpty() || member.RowUnread() ? TfrmBalanceAdjust::currentFailText() : m_goodsFailText;
}

bool TfrmF_JCChange::checkBeforeState()
{
    if (goodsId().isEmpty()) {
        ShowWarn(QStringLiteral("请选择计次商品！"), QStringLiteral("提示"));
        return false;
    }
    return true;
}

QString TfrmF_JCChange::execText(const BalanceBill &bill) const
{
    // The result goes before the change here, unlike in the points adjustment; swapping these two
    // whole numbers would still compile.
    return JCChangeExecText(bill, goodsId(), figures().current(), figures().result(), figures().change());
}
