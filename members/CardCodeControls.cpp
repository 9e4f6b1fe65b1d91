/*
 * Builds the widgets that the card dialogs share, connects the behaviour they have in common and
 * runs the card check whose refusals they show. A walk-in choice travels from the check box
 * through the timer to AcceptWalkIn, which leaves its answer in the shared Params before the form
 * closes. RunCardCheck leaves its row in the shared QryPkg, so a caller has to read what it needs
 * from there before another query replaces it.
 */
#include "members/CardCodeControls.h"

#include "foundation/AppVar.h"
#include "foundation/BaseFormStyle.h"
#include "foundation/MessageBoxes.h"
#include "members/CardInputRules.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

CardCodeControls MakeCardCodeControls(TfrmBaseFormStyle *form)
{
    CardCodeControls c;
    c.lblCODE = new QLabel(QStringLiteral("卡号/手机号："), form);
    c.lblCODE->setObjectName(QStringLiteral("lblCODE"));
    c.edtCODE = new QLineEdit(form);
    c.edtCODE->setObjectName(QStringLiteral("edtCODE"));
    c.edtCODE->setProperty("Tag", 1);
    c.edtCODE->setToolTip(QStringLiteral("系统设置中设置了只允许刷卡，不允许手动输入！"));
    c.lblCODE->setBuddy(c.edtCODE);
    c.btnIC = new QPushButton(QStringLiteral("IC读卡"), form);
    c.btnIC->setObjectName(QStringLiteral("btnIC"));
    c.chkSK = new QCheckBox(QStringLiteral("散客"), form);
    c.chkSK->setObjectName(QStringLiteral("chkSK"));
    c.chkSK->setToolTip(QStringLiteral("F2键为散客快捷键"));
    // A form that offers the walk-in customer has to show the box itself.
    c.chkSK->setVisible(false);
    c.tmrOK = new QTimer(form);
    c.tmrOK->setObjectName(QStringLiteral("tmrOK"));
    c.tmrOK->setInterval(500);
    c.tmrOK->setSingleShot(true);
    c.btnOK = new QPushButton(QStringLiteral("确定(&0)"), form);
    c.btnOK->setObjectName(QStringLiteral("btnOK"));
    c.btnCancel = new QPushButton(QStringLiteral("取消(&C)"), form);
    c.btnCancel->setObjectName(QStringLiteral("btnCancel"));
    for (QPushButton *b : {c.btnIC, c.btnOK, c.btnCancel})
        b->setAutoDefault(false); // Enter belongs to the boxes: the reader ends every card with it

    // The lambda takes a copy of the pointer, because c is a local that is gone once this function
    // returns.
    QTimer *timer = c.tmrOK;
    // A tick while the timer runs does not restart it: tick, untick and tick again within 500 ms
    // still fires 500 ms after the first tick.
    QObject::connect(c.chkSK, &QCheckBox::toggled, timer, [timer](bool on) {
        if (on && !timer->isActive())
            timer->start();
    });
    QObject::connect(timer, &QTimer::timeout, form, [form] { AcceptWalkIn(form); });
    QObject::connect(c.btnCancel, &QPushButton::clicked, form, [form] { form->setModalResult(mrCancel); });
    return c;
}

QHBoxLayout *MakeCardButtonRow(const CardCodeControls &controls)
{
    auto *row = new QHBoxLayout;
    row->addWidget(controls.chkSK);
    row->addStretch(1);
    row->addWidget(controls.btnOK);
    row->addWidget(controls.btnCancel);
    return row;
}

bool RunCardCheck(const QString &sql, QLineEdit *edtCODE, bool focusWhenNoRow)
{
    const QString hint = QStringLiteral("提示");
    if (!QryPkg->DBSQL(sql, LastErrMsg)) {
        ShowError(ReadFailMsg, QStringLiteral("错误"));
        return false;
    }
    // A failed call has already returned above, so a database error is not reported as an unknown
    // card.
    if (QryPkg->IsNull()) {
        ShowWarn(QStringLiteral("卡号不存在，请重新输入！"), hint);
        if (focusWhenNoRow)
            edtCODE->setFocus();
        return false;
    }
    const QString msg = QryPkg->GetStr(QStringLiteral("MSG"));
    if (!msg.isEmpty()) {
        ShowWarn(msg, hint);
        edtCODE->setFocus();
        return false;
    }
    return true;
}

void AcceptWalkIn(TfrmBaseFormStyle *form)
{
    // Both entries are set before the modal result, so that they are in place when the code that
    // opened the dialog goes on.
    Params->Insert(QStringLiteral("T_L_CLIENT_ID"), QString::fromLatin1(WalkInClientId));
    Params->Insert(QStringLiteral("bSanKe"), true);
    form->setModalResult(mrOk);
}
