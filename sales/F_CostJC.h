#pragma once

#include "foundation/BaseFormStyle.h"
#include "payments/KeptBill.h"

#include <QString>

#include <memory>

class MemberStep;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;

namespace controls {
class NumberEdit;
}

// Texts of the count consumption that need no window.
// The count goods offered: with a member those he still holds uses of, else every active one.
QString CostJCGoodsSql(const QString &clientId, bool hasClient);
// The balance label for the member's VIW_T_L_JC_LAST_USE row (found false: none).
QString CostJCLastText(bool found, const QString &times, const QString &endDate);
// "exec PRO_SAVECOSTJC " with the bill's eight arguments.
QString CostJCSaveSql(const QString &id, const QString &clientId, const QString &shopId, const QString &userId,
    const QString &salesmanId, const QString &goodsId, qint64 times, const QString &remark);

// "计次会员消费": takes uses of a count good off a member's balance; no money changes
// hands. Plain mode saves by PRO_SAVECOSTJC. With Params RoomID set the form serves the
// room board: it opens or updates the room's count bill (PRO_USR_ROOM_JCCOST) or settles
// it (PRO_SAVECOSTJC_ROOM), both catalogued calls. Params CostJCClientID presets the member.
class TfrmF_CostJC : public TfrmBaseFormStyle
{
    Q_OBJECT

public:
    explicit TfrmF_CostJC(QWidget *parent = nullptr);
    ~TfrmF_CostJC() override;

    std::unique_ptr<MemberStep> step;

    QComboBox *cbxGoods = nullptr;
    controls::NumberEdit *edtQTY = nullptr;
    QLineEdit *edtRemark = nullptr;
    QPushButton *btnPop = nullptr;
    QLabel *lblInfo = nullptr;
    QLabel *lblYEWUYUAN = nullptr;
    QFrame *grpSave = nullptr;
    QPushButton *btnReadCard = nullptr;
    QPushButton *btnOK = nullptr;
    QPushButton *btnCancel = nullptr;
    QPushButton *btnSelYeWuYuan = nullptr;
    QFrame *grpRoom = nullptr;
    QPushButton *cxButton1 = nullptr;
    QPushButton *btnJieZhange = nullptr;
    QPushButton *cxButton3 = nullptr;
    QPushButton *btnSaveRoom = nullptr;
    QPushButton *btnYWY = nullptr;

    void LoadCbx();
    void SetLast();
    void SetRoom();
    void btnReadCardClick();
    void btnPopClick();
    void btnSelYeWuYuanClick();
    void btnOKClick();
    void btnSaveRoomClick();
    void btnJieZhangeClick();

    void FormClose(QObject *sender, bool &freeOnClose) override;
    void FormKeyDown(QObject *sender, int &Key, Qt::KeyboardModifiers Shift) override;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void buildControls();
    QString goodsId() const;
    qint64 quantity() const;
    bool roomMode() const;
    // The checks every save begins with (member, good, quantity, card state).
    bool checkEntries(bool room);
    bool checkCostAllowed(const QString &goods);
    bool checkBalance(const QString &goods);
    bool checkPassword();
    // The steps after a saved bill; the form then closes with 1. announce false when the
    // kept bill's look-up found the bill booked and said so.
    // cardNo: the card number of the bill's own member, for the operation log.
    void finishSaved(const QString &billId, bool announce, const QString &cardNo);
    // A booked consumption or check-out is saved no more, whatever the operator answers next.
    void stopSaving();
    // False, after the box, while the room's parked count bill could not be read: a save or
    // a settlement would act on the defaults shown in its place.
    bool roomBillRead();

    bool m_shown = false;
    bool m_savingStopped = false;
    bool m_roomBillUnread = false;
    // Each press whose save failed keeps its bill until it is found: the plain consumption,
    // the room's settlement and the room's count bill.
    KeptBill m_kept {this, {QStringLiteral("select * from VIW_PRINT_JCCOST where ID=")}};
    KeptBill m_keptSettle {this, {QStringLiteral("select * from VIW_PRINT_JCCOST where ID="), true}};
    KeptBill m_keptRoom {this, {QStringLiteral("select * from T_L_COST_JC_HANGUP where ID=")}};
};
