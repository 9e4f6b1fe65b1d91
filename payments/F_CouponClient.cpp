#include "payments/F_CouponClient.h"

#include "dictionary/DDPackage.h"
#include "dictionary/SysSQL.h"
#include "foundation/AppVar.h"
#include "foundation/BagKeys.h"
#include "foundation/DBPackage.h"
#include "foundation/FormControls.h"
#include "foundation/FormOpen.h"
#include "foundation/MessageBoxes.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QVBoxLayout>

namespace {

// The row indicator: the row number from 1, centred; bold and red on the current row.
class RowNumberHeader : public QHeaderView
{
public:
    explicit RowNumberHeader(QTableView *view)
        : QHeaderView(Qt::Vertical, view)
        , m_view(view)
    {
        setDefaultAlignment(Qt::AlignCenter);
    }

protected:
    void paintSection(QPainter *painter, const QRect &rect, int logicalIndex) const override
    {
        painter->save();
        painter->fillRect(rect, palette().button());
        painter->setPen(palette().mid().color());
        painter->drawRect(rect.adjusted(0, 0, -1, -1));
        const bool current = m_view->currentIndex().isValid() && m_view->currentIndex().row() == logicalIndex;
        QFont font = painter->font();
        font.setBold(current);
        painter->setFont(font);
        painter->setPen(current ? QColor(Qt::red) : palette().buttonText().color());
        painter->drawText(rect, Qt::AlignCenter, QString::number(logicalIndex + 1));
        painter->restore();
    }

private:
    QTableView *m_view;
};

} // namespace

TfrmF_CouponClient::TfrmF_CouponClient(QWidget *parent)
    : TfrmBaseFormStyle(parent)
{
    setWindowTitle(QStringLiteral("可用电子券"));
    resize(640, 420);
    edtCoupon = new QLineEdit(this);
    edtCoupon->setObjectName(QStringLiteral("edtCoupon"));
    btnFind = new QPushButton(QStringLiteral("检索[&F]"), this);
    btnFind->setObjectName(QStringLiteral("btnFind"));
    grdData = new QTableView(this);
    grdData->setObjectName(QStringLiteral("grdData"));
    grdData->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grdData->setSelectionBehavior(QAbstractItemView::SelectRows);
    grdData->setSelectionMode(QAbstractItemView::SingleSelection);
    grdData->setVerticalHeader(new RowNumberHeader(grdData));
    btnOK = new QPushButton(QStringLiteral("确定(&0)"), this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnCancel = new QPushButton(QStringLiteral("取消(&C)"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    for (QPushButton *b : {btnFind, btnOK, btnCancel})
        b->setAutoDefault(false);

    auto *top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("券号："), this));
    top->addWidget(edtCoupon, 1);
    top->addWidget(btnFind);
    auto *bottom = new QHBoxLayout;
    bottom->addStretch(1);
    bottom->addWidget(btnOK);
    bottom->addWidget(btnCancel);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(grdData, 1);
    layout->addLayout(bottom);

    InitFormControls(this);
    SetDialogBorder(this);
    pData = new DBPkg(this);
    pData->SetConn(SQLConn);
    grdData->setModel(pData->ds);
    connect(grdData->selectionModel(), &QItemSelectionModel::currentChanged, grdData->verticalHeader(),
        [this] { grdData->verticalHeader()->viewport()->update(); });
    connect(btnFind, &QPushButton::clicked, this, &TfrmF_CouponClient::Load);
    connect(btnOK, &QPushButton::clicked, this, &TfrmF_CouponClient::btnOKClick);
    connect(grdData, &QTableView::doubleClicked, this, &TfrmF_CouponClient::btnOKClick);
    connect(btnCancel, &QPushButton::clicked, this, [this] { setModalResult(mrCancel); });
    Load();
}

TfrmF_CouponClient::~TfrmF_CouponClient()
{
    delete pData;
}

void TfrmF_CouponClient::Load()
{
    // The member key the caller put into the bag stays: every search is that member's.
    SysSQLArgs->Insert(QStringLiteral("SQLCode"), QStringLiteral("PRO_USR_GET_COUPON_CANUSE"));
    SysSQLArgs->Insert(QStringLiteral("CODE"), edtCoupon->text());
    QString error;
    if (!OpenSysSQL(pData, *SysSQLArgs, error))
        pData->qry->close();
    if (pData->ds->rowCount() > 0)
        grdData->setCurrentIndex(pData->ds->index(0, 0));
}

void TfrmF_CouponClient::btnOKClick()
{
    const QModelIndex current = grdData->currentIndex();
    const int codeCol = pData->qry->findField(QStringLiteral("CODE"));
    if (!pData->qry->isActive() || pData->ds->rowCount() == 0 || !current.isValid() || codeCol < 0) {
        ShowWarn(QStringLiteral("无可用电子券！"), QStringLiteral("提示"));
        return;
    }
    Params->Insert(QStringLiteral("CouponCode"), pData->qry->valueAt(current.row(), codeCol).toString());
    setModalResult(mrOk);
}

void TfrmF_CouponClient::FormKeyDown(QObject *sender, int &Key, Qt::KeyboardModifiers Shift)
{
    TfrmBaseFormStyle::FormKeyDown(sender, Key, Shift);
    if ((Key == Qt::Key_Return || Key == Qt::Key_Enter) && sender == edtCoupon) {
        Key = 0;
        Load();
    } else if (Key == Qt::Key_F6 && (sender == grdData || grdData->isAncestorOf(qobject_cast<QWidget *>(sender)))) {
        Key = 0;
        Params->Insert(BagKey::ModName, ModName);
        ShowModalByName(QStringLiteral("TfrmF_SetStyle"));
        if (Params->GetInteger(BagKey::ModalResult) == mrOk)
            RefreshStylePkg(ModName);
    }
}
