#include "shell/F_ClearData.h"

#include "foundation/AppVar.h"
#include "foundation/DBPackage.h"
#include "foundation/DBProbe.h"
#include "foundation/FormControls.h"
#include "foundation/FormOpen.h"
#include "foundation/MessageBoxes.h"
#include "foundation/OpLog.h"
#include "platform/FormRegistry.h"
#include "platform/MessagePresenter.h"
#include "platform/WindowMessages.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

// The clearing cannot be undone: Cancel is the default of each of the three questions.
bool confirmClearing()
{
    platform::MessageRequest request;
    request.kind = platform::MessageKind::Warning;
    request.caption = QStringLiteral("提示");
    request.text = QStringLiteral("初始化后，数据将清空并无法找回，确定要执行操作吗？");
    request.buttons = platform::OkCancel;
    request.defaultButton = platform::MessageButton::Cancel;
    for (int i = 0; i < 3; ++i) {
        if (platform::PresentMessage(request) != platform::MessageButton::Ok)
            return false;
    }
    return true;
}

} // namespace

TfrmF_ClearData::TfrmF_ClearData(QWidget *parent)
    : TfrmBaseFormStyle(parent)
{
    setWindowTitle(QStringLiteral("数据初始化"));
    rdb1 = new QRadioButton(QStringLiteral("删除系统所有档案和业务单据，恢复初始状态"), this);
    rdb1->setObjectName(QStringLiteral("rdb1"));
    rdb2 = new QRadioButton(QStringLiteral("删除会员档案和业务单据，其他资料不做处理"), this);
    rdb2->setObjectName(QStringLiteral("rdb2"));
    rdb2->setChecked(true);
    btnOK = new QPushButton(QStringLiteral("确定[&O]"), this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnCancel = new QPushButton(QStringLiteral("取消[&C]"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(rdb1);
    layout->addWidget(rdb2);
    layout->addStretch(1);
    layout->addLayout(buttons);
    resize(360, 140);

    connect(btnOK, &QPushButton::clicked, this, &TfrmF_ClearData::btnOKClick);
    connect(btnCancel, &QPushButton::clicked, this, [this] { setModalResult(mrCancel); });

    InitFormControls(this);
    SetDialogBorder(this);
}

void TfrmF_ClearData::btnOKClick()
{
    if (!confirmClearing())
        return;
    const QString sql
        = rdb2->isChecked() ? QStringLiteral("exec PRO_CLEARDATA 1") : QStringLiteral("exec PRO_CLEARDATA");
    DBPkg pkg;
    pkg.SetConn(SQLConn);
    QString error;
    // Clearing a large database runs for as long as the server needs.
    const platform::UntimedCalls untimed(SQLConn);
    // A refusal is in the data layer's error log; the dialog stays for another try.
    const bool cleared = pkg.doSQL(sql, error);
    // The clearing may have stopped half-way: its objects are asked for afresh.
    ForgetProbes();
    if (!cleared)
        return;
    ShowInfo(QStringLiteral("系统初始化成功，系统自动关闭，请重新运行！"), QStringLiteral("提示"));
    AddOpLog(OpLogSystem, QStringLiteral("系统初始化"));
    AddOpLog(OpLogSystem, QStringLiteral("退出系统"));
    setModalResult(mrOk);
    // Ends the program without the main window's exit sequence.
    platform::SendMessage(platform::HandleOf(platform::MainWindow()), platform::UM_TERMINATE);
}
