/*
 * Lets a clerk pick goods into a list and records them as one movement, then prints the receipt.
 * TGoodsDepositForm carries the whole flow; a derived form supplies the member, the listing key
 * and the two procedure names. A search fills pGoods, and confirming flattens pSel into two comma
 * lists that go out with a GUID. SysSQLArgs is a shared argument bag, so a search and a
 * confirmation each clear it before filling it. A failed recording leaves its GUID in m_kept for
 * the next press.
 */
#include "sales/F_T_L_GOODS_IN.h"

#include "dictionary/SysSQL.h"
#include "foundation/AppVar.h"
#include "foundation/ComboUtils.h"
#include "foundation/DBPackage.h"
#include "foundation/MessageBoxes.h"
#include "foundation/OrderedID.h"
#include "foundation/Pkg.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>

using platform::MemDataSet;

namespace {

const QString ClientKey = QStringLiteral("T_L_CLIENT_ID");
const QString NoMatch = QStringLiteral("xxxx");

} // namespace

TGoodsDepositForm::TGoodsDepositForm(QWidget *parent, const Setup &setup, const Calls &calls)
    : TfrmF_SelGoods_New(parent, setup)
    , m_calls(calls)
{
    setObjectName(calls.name);
    edtRemark = new QLineEdit(this);
    edtRemark->setObjectName(QStringLiteral("edtRemark"));
    bottomBar->insertWidget(0, new QLabel(QStringLiteral("备注："), this));
    bottomBar->insertWidget(1, edtRemark, 3);
    SetupBillPrint(this, m_print, rptPrint);
    PrintMod = m_print.PrintMod;
    // The lambda reads the form when it is called, not now. It uses ClientID, still pure virtual
    // during this constructor, so it must not run before the derived form exists.
    m_kept.faceBy([this] {
        KeptBillFace face;
        face.clientId = ClientID();
        QString ids;
        QString qtys;
        ChosenLists(ids, qtys);
        face.booked = {ids, qtys, edtRemark->text()};
        return face;
    });
}

TGoodsDepositForm::~TGoodsDepositForm() = default;

void TGoodsDepositForm::btnFindClick()
{
    QString typeCode;
    GetComboCode(cbxT_L_GOODSTYPE, typeCode);
    SysSQLArgs->Clear();
    SysSQLArgs->Insert(QStringLiteral("T_L_GOODSTYPE_ID"), typeCode);
    SysSQLArgs->Insert(QStringLiteral("KEYWORD"), edtInput->text());
    AddListKey(*SysSQLArgs, false);
    SysSQLArgs->Insert(QStringLiteral("SQLCode"), m_calls.list);
    // A failed listing leaves the lists as they are, without a message but for a time-out's.
    const QueryTimeoutNotice notice;
    QString error;
    OpenSysSQL(pGoods, *SysSQLArgs, error);
    // The chosen list takes the procedure's columns from a call that finds nothing; once
    // it has rows a new search leaves it alone.
    if (!pSel->qry->isActive() || pSel->qry->isEmpty()) {
        // The bag is not cleared between the two calls, so goods type, keyword and procedure stay
        // the same as for the left list.
        AddListKey(*SysSQLArgs, true);
        OpenSysSQL(pSel, *SysSQLArgs, error);
    }
    // Emptied after the listing because the deposit's AddListKey reads BARCODE from Params;
    // clearing it earlier would lose the caller's barcode.
    Params->Insert(QStringLiteral("BARCODE"), QString());
    Params->Insert(QStringLiteral("Input"), QString());
}

// One test guards both appends, so the nth ID and the nth quantity belong to the same row. Rows A,
// B and C with 2, 0 and 3 give "A,C" and "2,3".
void TGoodsDepositForm::ChosenLists(QString &ids, QString &qtys) const
{
    const MemDataSet *sel = pSel->qry;
    const int idCol = sel->findField(QStringLiteral("ID"));
    const int qtyCol = sel->findField(QStringLiteral("QTY"));
    QStringList idList;
    QStringList qtyList;
    for (int row = 0; row < sel->recordCount(); ++row) {
        const double qty = sel->valueAt(row, qtyCol).toDouble();
        if (qty > 0) {
            idList << sel->valueAt(row, idCol).toString();
            qtyList << Pkg::FloatToText(qty);
        }
    }
    ids = idList.join(QLatin1Char(','));
    qtys = qtyList.join(QLatin1Char(','));
}

void TGoodsDepositForm::btnOKClick()
{
    MemDataSet *sel = pSel->qry;
    // A quantity still being typed counts.
    if (sel->state() == platform::DataSetState::Edit || sel->state() == platform::DataSetState::Insert)
        sel->post();
    // A movement whose answer was lost may have been recorded all the same: it is looked up
    // first, and recorded, when it must, under its own GUID.
    if (!m_kept.pressGoesOn([this](const QString &guid) { afterRecorded(guid); }))
        return;
    if (!sel->isActive() || sel->isEmpty()) {
        ShowWarn(QStringLiteral("无待选商品！"), QStringLiteral("提示"));
        return;
    }
    QString ids;
    QString qtys;
    ChosenLists(ids, qtys);
    QString fresh;
    NewOrderedID(fresh);
    const QString guid = m_kept.idOr(fresh);
    SysSQLArgs->Clear();
    SysSQLArgs->Insert(QStringLiteral("GUID"), guid);
    SysSQLArgs->Insert(ClientKey, ClientID());
    SysSQLArgs->Insert(QStringLiteral("T_L_GOODS_STR"), ids);
    SysSQLArgs->Insert(QStringLiteral("REMARK"), edtRemark->text());
    SysSQLArgs->Insert(QStringLiteral("QTYSTR"), qtys);
    SysSQLArgs->Insert(QStringLiteral("SQLCode"), m_calls.make);
    // On failure the form stays open without a result, and the GUID is kept so that the next press
    // can look the movement up.
    if (!RunSysSQLCheck(this, *SysSQLArgs, false)) {
        m_kept.keep(guid);
        return;
    }
    m_kept.drop();
    afterRecorded(guid);
}

// Reached from a direct recording and from a lookup by m_kept. The result is set before printing
// starts.
void TGoodsDepositForm::afterRecorded(const QString &guid)
{
    setModalResult(mrOk);
    AutoPrintBill(guid, PrintMod, rptPrint, m_print, receiptPrinter);
}

TfrmF_T_L_GOODS_IN::TfrmF_T_L_GOODS_IN(QWidget *parent)
    : TGoodsDepositForm(parent,
        Setup {QStringLiteral("会员寄件"), GoodsModName, SelModName, QStringLiteral("待寄件商品")},
        Calls {QStringLiteral("frmF_T_L_GOODS_IN"), QStringLiteral("PRO_USR_GET_T_L_GOODSLIST_FOR_SALE"),
            QStringLiteral("PRO_USR_MAKE_GOODS_IN")})
{
    T_L_CLIENT_ID = Params->GetString(ClientKey);
    // The first search runs here because the base constructor cannot reach this class's
    // AddListKey.
    btnFindClick();
}

QString TfrmF_T_L_GOODS_IN::ClientID() const
{
    return T_L_CLIENT_ID;
}

void TfrmF_T_L_GOODS_IN::AddListKey(Pkg &args, bool columnsOnly) const
{
    if (columnsOnly)
        args.Insert(QStringLiteral("T_L_GOODS_ID"), NoMatch);
    else
        args.Insert(QStringLiteral("BARCODE"), Params->GetString(QStringLiteral("BARCODE")));
}
