/*
 * Adds thirteen rows of caption and edit box to the panel of the options form it derives from. The
 * rows come from one table of names and captions, and the window is sized once they are all in
 * place.
 */
#include "shell/F_Corp.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>

TfrmF_Corp::TfrmF_Corp(QWidget *parent)
    : TfrmF_OPT(parent)
{
    setObjectName(QStringLiteral("frmF_Corp"));
    setWindowTitle(QStringLiteral("公司资料设置"));
    // The first string becomes the box's object name, read as Latin-1, the second its caption,
    // read as UTF-8; rows appear in this order.
    static const std::pair<const char *, const char *> fields[] = {
        {"edtName", "公司全称："},
        {"edtShortName", "公司简称："},
        {"edtEngName", "英 文 名："},
        {"edtADDRESS", "地    址："},
        {"edtWEB", "网    址："},
        {"edtPHONE", "电    话："},
        {"edtMOBILE", "手    机："},
        {"edtZIP", "邮    编："},
        {"edtMAIL", "邮    箱："},
        {"edtBANK", "开 户 行："},
        {"edtBANKNO", "银行帐号："},
        {"edtTAXNO", "税 务 号："},
        {"edtLEGAL", "公司法人："},
    };
    auto *grid = new QGridLayout(pnl1);
    int row = 0;
    for (const auto &[name, caption] : fields) {
        auto *edit = new QLineEdit(pnl1);
        edit->setObjectName(QLatin1String(name));
        edit->setMinimumWidth(320);
        grid->addWidget(new QLabel(QString::fromUtf8(caption), pnl1), row, 0, Qt::AlignRight);
        grid->addWidget(edit, row++, 1);
    }
    // The options form fixed its size before these rows existed.
    setFixedSize(sizeHint());
}
