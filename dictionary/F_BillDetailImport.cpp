/*
 * Lets the user name an existing file by typing its path or picking it through a chooser, and
 * passes that path on through Params. The constructor fills a read-only box with fixed
 * instructions and wires the three buttons; nothing here opens or parses the file. OK stores the
 * path and closes with mrOk once the path passes the file test, while Cancel closes with mrCancel
 * and stores nothing.
 */
#include "dictionary/F_BillDetailImport.h"

#include "dictionary/ExcelFileDialog.h"
#include "foundation/AppVar.h"
#include "foundation/FormControls.h"
#include "foundation/FormOpen.h"
#include "foundation/MessageBoxes.h"

#include <QAction>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

namespace {

// Each entry becomes one line of the box, since the constructor joins them with a newline. A
// sentence that spans two entries therefore shows a break at that point whatever the width of the
// box. The bytes are decoded as UTF-8, so the literals must be compiled as UTF-8.
const char *const Lines[] = {
    "    首先要求导入的商品档案已在系统档案中录入，否则无法导入。",
    "    导入明细首先会清除明细，然后进行导入，请知晓！",
    "    EXCEL的格式要求，EXCEL的第一行是标题行，第二行开始是需要导入的数据。",
    "    EXCEL的列至少需要两列，一列是能够唯一标识一个商品档案的列，一列是数量列，",
    "单价列可选，没有单价列系统会以商品档案中的单价进行填充。",
    "    唯一标识商品的列需要根据档案情况设置，如果系统商品编号唯一，建议以商品编号",
    "作为导入列，标题需为“编号”，如果名称为唯一标识，标题为“名称”，如果以条码作",
    "为唯",
    "一标识，标题为“条码”，如果有单价，标题写成“单价”，列数据要以与标题一致。",
    "    EXCEL中不要有特殊字符或者公式，以免导入出错。",
};

} // namespace

TfrmF_BillDetailImport::TfrmF_BillDetailImport(QWidget *parent)
    : TfrmBaseFormStyle(parent)
{
    setWindowTitle(QStringLiteral("单据明细导入"));

    mmo1 = new QPlainTextEdit(this);
    mmo1->setObjectName(QStringLiteral("mmo1"));
    mmo1->setReadOnly(true);
    mmo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    QStringList text;
    for (const char *line : Lines)
        text.append(QString::fromUtf8(line));
    mmo1->setPlainText(text.join(QLatin1Char('\n')));

    edtFileName = new QLineEdit(this);
    edtFileName->setObjectName(QStringLiteral("edtFileName"));
    AddExcelFileButton(this, edtFileName);
    btnSEL = new QPushButton(QStringLiteral("选择文件"), this);
    btnSEL->setObjectName(QStringLiteral("btnSEL"));
    btnOK = new QPushButton(QStringLiteral("确定(&0)"), this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnOK->setDefault(true);
    btnCancel = new QPushButton(QStringLiteral("取消(&C)"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    // With auto-default off, moving the focus to either of these buttons does not take the default
    // role from btnOK, which keeps Enter.
    for (QPushButton *b : {btnSEL, btnCancel})
        b->setAutoDefault(false);

    auto *fileRow = new QHBoxLayout;
    fileRow->addWidget(edtFileName, 1);
    fileRow->addWidget(btnSEL);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(mmo1, 1);
    layout->addWidget(new QLabel(QStringLiteral("选择待导入明细的EXCEL文件："), this));
    layout->addLayout(fileRow);
    layout->addLayout(buttons);
    resize(500, 285);

    connect(btnSEL, &QPushButton::clicked, this, &TfrmF_BillDetailImport::btnSELClick);
    connect(btnOK, &QPushButton::clicked, this, &TfrmF_BillDetailImport::btnOKClick);
    connect(btnCancel, &QPushButton::clicked, this, [this] { setModalResult(mrCancel); });

    SetDialogBorder(this);
    InitFormControls(this);
}

void TfrmF_BillDetailImport::edtFileNamePropertiesButtonClick()
{
    ChooseExcelFile(this, edtFileName);
}

void TfrmF_BillDetailImport::btnOKClick()
{
    // An empty box, a folder and a path that does not exist all fail this test; the dialog then
    // stays open with the focus back on the path. A relative path is resolved against the working
    // directory of the process.
    if (!QFileInfo(edtFileName->text()).isFile()) {
        ShowWarn(QStringLiteral("EXCEL文件不存在，请选择！"), QStringLiteral("提示"));
        edtFileName->setFocus();
        return;
    }
    // The text is passed on exactly as it was tested, and before the modal result is set, so a
    // caller that sees mrOk finds the path already in Params.
    Params->Insert(QStringLiteral("ImportFileName"), edtFileName->text());
    setModalResult(mrOk);
}
