/*
 * Offers the skins found in the skin file and applies a choice to the main window as soon as it is
 * made. The list is filled and the current skin selected before the change signal is connected, so
 * opening the dialog does not apply anything. OK then records the chosen name in three places,
 * each with a different reader or lifetime.
 */
#include "shell/F_SelSkin.h"

#include "foundation/AppVar.h"
#include "foundation/BagKeys.h"
#include "foundation/Config.h"
#include "foundation/FormControls.h"
#include "foundation/FormOpen.h"
#include "foundation/Skin.h"
#include "platform/FormRegistry.h"
#include "platform/ProgramDir.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

TfrmF_SelSkin::TfrmF_SelSkin(QWidget *parent)
    : TfrmBaseFormStyle(parent)
{
    bShow = false;
    setWindowTitle(QStringLiteral("皮肤选择"));
    cbxSkin = new QComboBox(this);
    cbxSkin->setObjectName(QStringLiteral("cbxSkin"));
    auto *label = new QLabel(QStringLiteral("请选择皮肤："), this);
    label->setObjectName(QStringLiteral("lblSkin"));
    label->setBuddy(cbxSkin);
    btnOK = new QPushButton(QStringLiteral("确定[&0]"), this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnCancel = new QPushButton(QStringLiteral("取消[&C]"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));

    auto *row = new QHBoxLayout;
    row->addWidget(label);
    row->addWidget(cbxSkin, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(row);
    layout->addStretch(1);
    layout->addLayout(buttons);
    resize(300, 110);

    InitFormControls(this);
    SetDialogBorder(this);

    // An empty list without the skin file.
    cbxSkin->addItems(SkinNames(platform::ProgramFile(QLatin1String(SkinFileName))));
    // MatchFixedString compares the whole text without regard to case. A stored name that is not
    // in the list gives -1, which leaves the box with no selection instead of falling back to the
    // first skin.
    const int current = cbxSkin->findText(AppInfo->GetString(BagKey::SkinName).trimmed(), Qt::MatchFixedString);
    cbxSkin->setCurrentIndex(current);
    bShow = true;

    // Connected only now, because addItems and setCurrentIndex above also change the current text
    // and would apply a skin.
    connect(cbxSkin, &QComboBox::currentTextChanged, this, [this](const QString &name) {
        // The text becomes empty when nothing is selected, and there is no skin to apply then.
        if (bShow && !name.isEmpty())
            ApplySkin(platform::MainWindow(), name);
    });
    connect(btnOK, &QPushButton::clicked, this, &TfrmF_SelSkin::btnOKClick);
    connect(btnCancel, &QPushButton::clicked, this, [this] { setModalResult(mrCancel); });
}

void TfrmF_SelSkin::btnOKClick()
{
    const QString name = cbxSkin->currentText();
    // Params carries the choice out of this dialog, while the ini entry outlives the run.
    Params->Insert(BagKey::SkinName, name);
    WriteIniStr(ConfigFileName, QStringLiteral("Version"), QStringLiteral("SkinName"), name);
    // The chooser opened again in this run shows the skin now worn.
    AppInfo->Insert(BagKey::SkinName, name);
    setModalResult(mrOk);
}
