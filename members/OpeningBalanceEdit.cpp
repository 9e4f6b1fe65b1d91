/*
 * Runs the dialog in which one member's opening figure is entered and saved, for stored value,
 * count goods or points. The setup given to the constructor picks the kind; buildControls lays out
 * the boxes for it and fillFromParams loads the present row when Params says so. On OK, btnOKClick
 * checks the choices, has readValue turn the typed text into a whole number and sends the text
 * from OpeningSaveText to the database. Only a successful save ends the dialog with mrOk; a
 * refused entry or a failed save leaves it open.
 */
#include "members/OpeningBalanceEdit.h"

#include "controls/ButtonEdit.h"
#include "controls/NumberEdit.h"
#include "dictionary/LookupSelect.h"
#include "foundation/AppVar.h"
#include "foundation/BagKeys.h"
#include "foundation/DBPackage.h"
#include "foundation/FormControls.h"
#include "foundation/FormOpen.h"
#include "foundation/MessageBoxes.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <cmath>

namespace {

controls::ButtonEdit *lookupBox(const char *name, const char *module, QWidget *parent)
{
    auto *box = new controls::ButtonEdit(parent);
    box->setObjectName(QLatin1String(name));
    box->setModule(QLatin1String(module));
    box->setMinimumWidth(200);
    QObject::connect(box, &controls::ButtonEdit::buttonClicked, box, [box] { SelectLookupValue(box, false); });
    return box;
}

// Null is allowed because the goods box exists on the count page only; the other kinds then get an
// empty key.
QString key(const controls::ButtonEdit *box)
{
    return box ? box->keyValue().toString() : QString();
}

} // namespace

// The boxes must exist before fillFromParams writes to them. The setup is copied, but its texts
// are bare pointers: they have to stay valid through the constructor, after which only kind is
// read.
TfrmOpeningBalanceEdit::TfrmOpeningBalanceEdit(const OpeningEditSetup &setup, QWidget *parent)
    : TfrmBaseFormStyle(parent)
    , m_setup(setup)
{
    setWindowTitle(QString::fromUtf8(setup.caption));
    setObjectName(QString::fromLatin1(setup.formName));
    buildControls();
    adjustSize();
    SetDialogBorder(this);
    InitFormControls(this);
    if (Params->GetInteger(QStringLiteral("bEdit")) == 1)
        fillFromParams();
}

TfrmOpeningBalanceEdit::~TfrmOpeningBalanceEdit() = default;

void TfrmOpeningBalanceEdit::buildControls()
{
    auto *grid = new QGridLayout;
    int row = 0;
    edtT_L_CLIENT_ID = lookupBox("edtT_L_CLIENT_ID", "T_L_CLIENT", this);
    grid->addWidget(new QLabel(QStringLiteral("会    员："), this), row, 0);
    grid->addWidget(edtT_L_CLIENT_ID, row++, 1);
    if (m_setup.kind == OpeningKind::Count) {
        edtT_L_GOODS_JC_ID = lookupBox("edtT_L_GOODS_JC_ID", "T_L_GOODS_JC", this);
        grid->addWidget(new QLabel(QStringLiteral("计次商品："), this), row, 0);
        grid->addWidget(edtT_L_GOODS_JC_ID, row++, 1);
    }
    edtValue = new controls::NumberEdit(this);
    edtValue->setObjectName(QLatin1String(m_setup.valueName));
    const bool money = m_setup.kind == OpeningKind::Amount;
    edtValue->setIntegerOnly(!money);
    edtValue->setDisplayFormat(money ? QStringLiteral("0.00") : QStringLiteral("0"));
    edtValue->setValue(0);
    grid->addWidget(new QLabel(QString::fromUtf8(m_setup.valueCaption), this), row, 0);
    grid->addWidget(edtValue, row++, 1);

    btnOK = new QPushButton(QStringLiteral("确定[&O]"), this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnCancel = new QPushButton(QStringLiteral("取消[&C]"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    for (QPushButton *b : {btnOK, btnCancel})
        b->setAutoDefault(false);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addLayout(buttons);
    connect(btnOK, &QPushButton::clicked, this, &TfrmOpeningBalanceEdit::btnOKClick);
    connect(btnCancel, &QPushButton::clicked, this, [this] { setModalResult(mrCancel); });
}

void TfrmOpeningBalanceEdit::fillFromParams()
{
    edtT_L_CLIENT_ID->setChoice(
        Params->GetString(QStringLiteral("T_L_CLIENT_NAME")), Params->GetString(QStringLiteral("T_L_CLIENT_ID")));
    // Saving deletes by the member chosen, so another member picked here would leave the loaded
    // row in place and replace someone else's.
    edtT_L_CLIENT_ID->setEnabled(false);
    if (edtT_L_GOODS_JC_ID)
        edtT_L_GOODS_JC_ID->setChoice(Params->GetString(QStringLiteral("T_L_GOODS_JC_NAME")),
            Params->GetString(QStringLiteral("T_L_GOODS_JC_ID")));
    // Loaded figures are brought to the form in which readValue saves them: stored value to whole
    // fen, uses and points up to the next whole number, so 2.3 shows as 3. A value that is not
    // finite shows as 0.
    const double v = Params->GetFloat(QString::fromLatin1(m_setup.valueKey));
    if (m_setup.kind == OpeningKind::Amount)
        edtValue->setValue(FenToYuan(YuanToFen(v)));
    else
        edtValue->setValue(std::isfinite(v) ? std::ceil(v) : 0.0);
}

bool TfrmOpeningBalanceEdit::readValue(qint64 *value) const
{
    // The text is read instead of the box's number, so that an empty box and an unreadable entry
    // can be told apart. On false, *value is left untouched.
    const QString text = edtValue->text().trimmed();
    Fen fen = 0;
    // An emptied box is 0 (the row goes); a figure that cannot be read or lies beyond the
    // bound is no 0, or the member's row would go with it.
    if (!text.isEmpty() && (!TextToFen(text, &fen) || !FenFits(fen)))
        return false;
    // TextToFen counts in hundredths, so 2.30 uses arrive as 230: 230 / 100 is 2 and the remainder
    // 30 adds 1, giving 3. For -2.30 the division cuts to -2 and the negative remainder adds
    // nothing, which is upwards too.
    if (m_setup.kind == OpeningKind::Amount)
        *value = fen;
    else // Uses and points are whole: a fraction is raised to the next whole number.
        *value = fen / 100 + (fen % 100 > 0 ? 1 : 0);
    return true;
}

void TfrmOpeningBalanceEdit::btnOKClick()
{
    const QString clientId = key(edtT_L_CLIENT_ID);
    if (clientId.isEmpty()) {
        ShowWarn(QStringLiteral("请选择会员！"), TipCaption);
        return;
    }
    const QString goodsId = key(edtT_L_GOODS_JC_ID);
    if (m_setup.kind == OpeningKind::Count && goodsId.isEmpty()) {
        ShowWarn(QStringLiteral("请选择计次商品！"), TipCaption);
        return;
    }
    qint64 figure = 0;
    if (!readValue(&figure)) {
        ShowWarn(AmountOutOfRangeMsg, TipCaption);
        edtValue->setFocus();
        return;
    }
    if (!QryPkg->doSQL(OpeningSaveText(m_setup.kind, clientId, goodsId, figure), LastErrMsg)) {
        ShowError(QStringLiteral("操作失败，请联系管理员！"), QStringLiteral("错误"));
        return;
    }
    ShowInfo(QStringLiteral("操作成功！"), TipCaption);
    setModalResult(mrOk);
}
