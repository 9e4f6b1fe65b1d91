/*
 * Reads the number of an IC card into an edit box and writes the number in that box to a card. The
 * two buttons share nothing but the box, so a number can be read from one card and then written to
 * another. The reader itself is driven by ReadICCardNo and WriteICCardNo.
 */
#include "members/F_WriteCard.h"

#include "foundation/FormControls.h"
#include "foundation/FormOpen.h"
#include "foundation/MessageBoxes.h"
#include "foundation/ReadCard.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TfrmF_WriteCard::TfrmF_WriteCard(QWidget *parent)
    : TfrmBaseFormStyle(parent)
{
    setObjectName(QStringLiteral("frmF_WriteCard"));
    setWindowTitle(QStringLiteral("IC写卡程序"));
    edtCardNo = new QLineEdit(this);
    edtCardNo->setObjectName(QStringLiteral("edtCardNo"));
    // The limit holds for text set by the program as well: Qt cuts a number from btnReadClick to
    // 16 characters.
    edtCardNo->setMaxLength(16);
    btnWrite = new QPushButton(QStringLiteral("写卡号[&W]"), this);
    btnWrite->setObjectName(QStringLiteral("btnWrite"));
    btnRead = new QPushButton(QStringLiteral("读卡号[&R]"), this);
    btnRead->setObjectName(QStringLiteral("btnRead"));
    // Keeps Enter in the number box from starting a read or a write.
    for (QPushButton *b : {btnWrite, btnRead})
        b->setAutoDefault(false);

    auto *grpHelp = new QGroupBox(QStringLiteral("设置说明"), this);
    grpHelp->setObjectName(QStringLiteral("grpHelp"));
    auto *help = new QLabel(QStringLiteral("有些读卡器在卡片靠近时即自动读卡；另一些读卡器需要将卡片放在读卡器上，"
                                           "再按“读卡号”按钮读卡。\n本程序的写卡功能适用于后一种读卡器。"),
        grpHelp);
    help->setWordWrap(true);
    auto *helpLayout = new QVBoxLayout(grpHelp);
    helpLayout->addWidget(help);

    auto *grid = new QGridLayout;
    grid->addWidget(new QLabel(QStringLiteral("卡号："), this), 0, 0);
    grid->addWidget(edtCardNo, 0, 1);
    grid->addWidget(btnWrite, 0, 2);
    grid->addWidget(btnRead, 0, 3);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addWidget(grpHelp);
    resize(460, 200);

    connect(btnWrite, &QPushButton::clicked, this, &TfrmF_WriteCard::btnWriteClick);
    connect(btnRead, &QPushButton::clicked, this, &TfrmF_WriteCard::btnReadClick);
    SetDialogBorder(this);
    InitFormControls(this);
}

void TfrmF_WriteCard::btnReadClick()
{
    // Starts out empty, so if the read leaves it untouched the box is cleared and no longer shows
    // an earlier number.
    QString cardNo;
    ReadICCardNo(cardNo);
    edtCardNo->setText(cardNo);
}

void TfrmF_WriteCard::btnWriteClick()
{
    // Trimmed for this test, so a box of blanks counts as empty and no write is started.
    if (edtCardNo->text().trimmed().isEmpty()) {
        ShowWarn(QStringLiteral("请输入卡号！"), QStringLiteral("提示"));
        edtCardNo->setFocus();
        return;
    }
    // The result of the write decides the message; the number stays in the box either way, ready
    // for another card or another try.
    if (WriteICCardNo(edtCardNo->text()))
        ShowInfo(QStringLiteral("写卡成功！"), QStringLiteral("提示"));
    else
        ShowError(QStringLiteral("写卡失败！"), QStringLiteral("错误"));
}
