/*
 * Lets the user change how one grid column is shown: its caption, width, position and hidden flag.
 * On first showing, the dialog takes the module, the column and the grid view from Params and
 * fills its boxes from the live grid. OK checks the boxes with SetStyleRefusal, finds out whether
 * T_L_STYLE already has a row for the column, and runs the statements from SetStyleBatch as one
 * transaction. The grid is only read here; the new values go to the database.
 */
#include "dictionary/SetStyle.h"

#include "controls/GridView.h"
#include "dictionary/DDPackage.h"
#include "dictionary/GridStyle.h"
#include "foundation/AppVar.h"
#include "foundation/DBPackage.h"
#include "foundation/BagKeys.h"
#include "foundation/FormControls.h"
#include "foundation/MessageBoxes.h"
#include "foundation/SqlText.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// A whole number written with digits only (an optional minus sign before them).
bool wholeNumber(const QString &text, int *value)
{
    bool ok = false;
    const int n = text.trimmed().toInt(&ok);
    if (ok && value)
        *value = n;
    return ok;
}

} // namespace

// col names the styled grid column, while key names the column whose captions change in the
// dictionary tables. They differ for a lookup column: if SHOPNAME is shown for the key field
// SHOPID, the style row is for SHOPNAME and the new label goes to SHOPID. exists has to reflect
// the table's present state, since it decides between insert and update.
QString SetStyleBatch(const QString &module, const QString &col, const QString &key, const QString &label, int width,
    int seq, bool hide, bool exists, bool lookup)
{
    const QString mod = QuotedStr(module);
    const QString lbl = QuotedStr(label);
    QStringList statements;
    if (!exists) {
        statements.append(QStringLiteral("insert into T_L_STYLE(MOD,COL,LBL,WIDTH,SEQ,HIDE) VALUES(") + mod
            + QLatin1Char(',') + QuotedStr(col) + QLatin1Char(',') + lbl + QLatin1Char(',') + QString::number(width)
            + QLatin1Char(',') + QString::number(seq) + (hide ? QStringLiteral(",1)") : QStringLiteral(",0)")));
    } else {
        statements.append(QStringLiteral("update T_L_STYLE set LBL=") + lbl + QStringLiteral(",WIDTH=")
            + QString::number(width) + QStringLiteral(",SEQ=") + QString::number(seq) + QLatin1Char(',')
            + (hide ? QStringLiteral("HIDE=1") : QStringLiteral("HIDE=0")) + QStringLiteral(" where mod=") + mod
            + QStringLiteral(" and COL=") + QuotedStr(col));
    }
    statements.append(QStringLiteral("update T_DD_BASEEDIT set LBL=") + lbl + QStringLiteral(" where mod=") + mod
        + QStringLiteral(" and col=") + QuotedStr(key));
    // lookup changes only the letter case of the column names in this text; the row is chosen by
    // key either way.
    statements.append(QStringLiteral("update T_DD_COL_TABLE set LBL=") + lbl
        + (lookup ? QStringLiteral(" where MOD=") : QStringLiteral(" where mod=")) + mod
        + (lookup ? QStringLiteral(" and COL=") : QStringLiteral(" and col=")) + QuotedStr(key));
    // The style row and the two captions together or not at all.
    return TransactionBatch(statements);
}

// Returns an empty string when the input is acceptable. Otherwise focus tells which box to return
// to: 0 label, 1 width, 2 sequence; it is not written on success.
QString SetStyleRefusal(const QString &label, const QString &width, const QString &seq, int *focus)
{
    int n = 0;
    if (label.isEmpty()) {
        *focus = 0;
        return QStringLiteral("请输入标签！");
    }
    if (!wholeNumber(width, &n) || n == 0) {
        *focus = 1;
        return QStringLiteral("请输入宽度！");
    }
    // Exactly "0" is accepted as a sequence, while other spellings of zero such as "00" are
    // refused. Width has no such exception.
    if (seq != QLatin1String("0") && (!wholeNumber(seq, &n) || n == 0)) {
        *focus = 2;
        return QStringLiteral("请输入顺序！");
    }
    return {};
}

TfrmSetStyle::TfrmSetStyle(QWidget *parent)
    : TfrmBaseForm(parent)
{
    setWindowTitle(QStringLiteral("修改显示样式"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowCloseButtonHint);
    pnlStyle = new QGroupBox(this);
    pnlStyle->setObjectName(QStringLiteral("pnlStyle"));
    auto *grid = new QGridLayout(pnlStyle);
    auto box = [this](const char *name) {
        auto *edit = new QLineEdit(pnlStyle);
        edit->setObjectName(QLatin1String(name));
        return edit;
    };
    // Read-only because SaveShow takes the column name for its conditions from this box.
    edtCOL = box("edtCOL");
    edtCOL->setReadOnly(true);
    edtLBL = box("edtLBL");
    edtWIDTH = box("edtWIDTH");
    edtSEQ = box("edtSEQ");
    chkHide = new QCheckBox(QStringLiteral("隐藏"), pnlStyle);
    chkHide->setObjectName(QStringLiteral("chkHide"));
    const QList<QPair<const char *, QLineEdit *>> rows
        = {{"字段名：", edtCOL}, {"标  签：", edtLBL}, {"宽  度：", edtWIDTH}, {"顺  序：", edtSEQ}};
    for (int i = 0; i < rows.size(); ++i) {
        grid->addWidget(new QLabel(QString::fromUtf8(rows[i].first), pnlStyle), i, 0);
        grid->addWidget(rows[i].second, i, 1);
    }
    grid->addWidget(chkHide, int(rows.size()), 1);
    // These two boxes take numbers, so their key presses go through eventFilter first.
    edtWIDTH->installEventFilter(this);
    edtSEQ->installEventFilter(this);

    btnOK = new QPushButton(QStringLiteral("确定[&0]"), this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnCANCEL = new QPushButton(QStringLiteral("取消[&C]"), this);
    btnCANCEL->setObjectName(QStringLiteral("btnCANCEL"));
    connect(btnOK, &QPushButton::clicked, this, &TfrmSetStyle::btnOKClick);
    connect(btnCANCEL, &QPushButton::clicked, this, &QDialog::reject);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCANCEL);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(pnlStyle);
    layout->addLayout(buttons);
}

void TfrmSetStyle::showEvent(QShowEvent *event)
{
    TfrmBaseForm::showEvent(event);
    // A dialog that is hidden and shown again must not reload its boxes, or typed values would be
    // lost.
    if (!m_shown) {
        m_shown = true;
        InitShow();
    }
}

// The caller has to put ModName, SelectedFieldName, SelectedFKFieldName and grdAddress into Params
// before showing the dialog.
void TfrmSetStyle::InitShow()
{
    InitFormControls(this);
    pnlStyle->setEnabled(false);
    ModName = Params->GetString(BagKey::ModName);
    SelectedFieldName = Params->GetString(QStringLiteral("SelectedFieldName"));
    m_fkField = Params->GetString(QStringLiteral("SelectedFKFieldName"));
    // The calling view travels as an integer; it is only taken when it is a grid view.
    auto *view = reinterpret_cast<QObject *>(quintptr(Params->GetValue(QStringLiteral("grdAddress")).toULongLong()));
    // The view must still be alive at this point, because qobject_cast reads the object itself to
    // learn its class.
    grd = view ? qobject_cast<controls::GridView *>(view) : nullptr;
    if (!grd || SelectedFieldName.isEmpty())
        return;
    pnlStyle->setEnabled(true);
    edtCOL->setText(SelectedFieldName);
    const int column = FindGridColumn(grd, SelectedFieldName);
    // When the grid has no such column, the panel stays enabled but only the field name is filled
    // in.
    if (column < 0)
        return;
    edtLBL->setText(grd->column(column).shownCaption());
    edtWIDTH->setText(QString::number(grd->columnWidth(column)));
    edtSEQ->setText(QString::number(grd->columnPosition(column)));
    chkHide->setChecked(!grd->isColumnVisible(column));
}

bool TfrmSetStyle::eventFilter(QObject *watched, QEvent *event)
{
    if ((watched == edtWIDTH || watched == edtSEQ) && event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        // Enter moves on to the next control. Consuming the key keeps the dialog from treating it
        // as a press of its default button.
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            focusNextChild();
            return true;
        }
        const QString text = key->text();
        // Swallows printable characters other than 0 to 9, the minus sign included. Keys without
        // printable text, such as Tab, the arrows or Ctrl+V, pass through, so pasted text can
        // still hold anything and is judged by SetStyleRefusal on OK.
        if (key->key() != Qt::Key_Backspace && !text.isEmpty() && text.at(0).isPrint()
            && !(text.at(0) >= QLatin1Char('0') && text.at(0) <= QLatin1Char('9')))
            return true;
    }
    return TfrmBaseForm::eventFilter(watched, event);
}

void TfrmSetStyle::btnOKClick()
{
    int focus = 0;
    const QString refusal = SetStyleRefusal(edtLBL->text(), edtWIDTH->text(), edtSEQ->text(), &focus);
    if (!refusal.isEmpty()) {
        ShowWarn(refusal, QStringLiteral("提示"));
        (focus == 0 ? edtLBL : focus == 1 ? edtWIDTH : edtSEQ)->setFocus();
        return;
    }
    SaveShow();
}

void TfrmSetStyle::SaveShow()
{
    QString err;
    if (!QryPkg->DBSQL(QStringLiteral("select 1 from T_L_STYLE where mod=") + QuotedStr(ModName)
                + QStringLiteral(" and col=") + QuotedStr(edtCOL->text()),
            err)) {
        ShowError(QStringLiteral("读取数据失败！"), QStringLiteral("错误"));
        return;
    }
    // The count belongs to the select just run, so it is taken before QryPkg is used again.
    const bool exists = QryPkg->qry->recordCount() > 0;
    const bool lookup = !m_fkField.isEmpty();
    // toInt needs no check here, since btnOKClick has already refused texts that do not parse. A
    // non-empty foreign key field marks a lookup column and becomes the key for the captions.
    const QString batch = SetStyleBatch(ModName, edtCOL->text(), lookup ? m_fkField : edtCOL->text(), edtLBL->text(),
        edtWIDTH->text().trimmed().toInt(), edtSEQ->text().trimmed().toInt(), chkHide->isChecked(), exists, lookup);
    // After a failure the dialog stays open with the typed values, so the user can try again.
    if (!QryPkg->doSQL(batch, LastErrMsg)) {
        ShowError(QStringLiteral("样式修改失败，原因") + LastErrMsg, QStringLiteral("错误"));
        return;
    }
    // The batch may have changed captions in T_DD_BASEEDIT, so a cached layout of this module is
    // refreshed; without one, GetBaseEditPkg is called for the module.
    if (DBPkg *layout = FindCachedPkg(BaseEditPkgList, ModName))
        layout->Refresh();
    else
        GetBaseEditPkg(ModName);
    ShowInfo(QStringLiteral("样式修改成功！"), QStringLiteral("提示"));
    accept();
}
