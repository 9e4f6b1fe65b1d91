/*
 * Moves option values between the rows of a NAME / VALUE table and the widgets of a dialog. A
 * widget's exact class gives its kind, the kind decides how text goes in and comes out, and its
 * object name ties it to a row. LoadOptions reads the table into pData->qry and fills the widgets;
 * btnOKClick goes through the same widgets again, edits or appends their rows in that data set and
 * sends the changes as one batch. Secret options are unsealed on the way in and sealed again
 * before they reach the data set. Loading has to come first, because saving needs the open data
 * set and the values kept for fixed lists.
 */
#include "dictionary/F_OPT.h"

#include "controls/CheckBox.h"
#include "controls/ColorCombo.h"
#include "controls/NumberEdit.h"
#include "foundation/BagKeys.h"
#include "foundation/AppVar.h"
#include "foundation/FormControls.h"
#include "foundation/FormOpen.h"
#include "foundation/LogFile.h"
#include "foundation/MessageBoxes.h"
#include "foundation/SecretOptions.h"
#include "foundation/SqlText.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTextEdit>
#include <QTimeEdit>
#include <QVBoxLayout>

#include <algorithm>

using platform::Value;

namespace {

const QLatin1String kName("NAME");
const QLatin1String kValue("VALUE");
// Shown for a colour option whose VALUE is empty. 16777215 is 0xFFFFFF, all three colour bytes
// full.
const int kWhite = 16777215;

// Both sides of a name comparison go through here, so a stored " port " matches a control named
// edtPORT.
QString normalName(const QString &name)
{
    return name.trimmed().toUpper();
}

} // namespace

// The lookup uses the class name from the meta object, so a subclass that is not listed gives None
// even when it derives from a listed class. The static_casts in LoadOptionControl and
// OptionControlValue rely on this table: a class added here must derive from the type its kind is
// cast to. A null control gives None.
OptionControlKind OptionKindOf(const QWidget *control)
{
    static const QHash<QByteArray, OptionControlKind> kinds = {
        {"QLineEdit", OptionControlKind::Text},
        {"controls::ButtonEdit", OptionControlKind::Text},
        {"QPlainTextEdit", OptionControlKind::Memo},
        {"QTextEdit", OptionControlKind::Memo},
        {"controls::MemoEdit", OptionControlKind::Memo},
        {"QSpinBox", OptionControlKind::Spin},
        {"QTimeEdit", OptionControlKind::Time},
        {"QComboBox", OptionControlKind::Combo},
        {"controls::ComboBox", OptionControlKind::Combo},
        {"QCheckBox", OptionControlKind::Check},
        {"controls::CheckBox", OptionControlKind::Check},
        {"QRadioButton", OptionControlKind::Radio},
        {"controls::ColorCombo", OptionControlKind::Color},
        {"controls::NumberEdit", OptionControlKind::Numeric},
        {"QDoubleSpinBox", OptionControlKind::Currency},
    };
    return control ? kinds.value(QByteArray(control->metaObject()->className()), OptionControlKind::None)
                   : OptionControlKind::None;
}

// "edtPORT" gives "PORT"; a name of three characters or fewer gives an empty string, which
// optionControls filters out. The control must not be null.
QString OptionNameOf(const QWidget *control)
{
    return control->objectName().mid(3);
}

void LoadOptionControl(QWidget *control, const QString &value)
{
    switch (OptionKindOf(control)) {
    case OptionControlKind::Text:
        static_cast<QLineEdit *>(control)->setText(value);
        break;
    case OptionControlKind::Memo:
        // The memo kind covers two unrelated Qt bases, so the cast has to be tested here before
        // the right setter can be called.
        if (auto *plain = qobject_cast<QPlainTextEdit *>(control))
            plain->setPlainText(value);
        else
            static_cast<QTextEdit *>(control)->setPlainText(value);
        break;
    case OptionControlKind::Spin:
        // Text that is not an integer becomes 0, and the spin box then clamps to its range: with a
        // range of 1 to 10, "abc" shows 1, and OK stores that 1.
        static_cast<QSpinBox *>(control)->setValue(value.trimmed().toInt());
        break;
    case OptionControlKind::Time: {
        QTime time = QTime::fromString(value.trimmed(), QStringLiteral("H:mm:ss"));
        // "8:05" has no seconds, fails the first pattern and is read by this one. Text that fits
        // neither shows as 0:00.
        if (!time.isValid())
            time = QTime::fromString(value.trimmed(), QStringLiteral("H:mm"));
        static_cast<QTimeEdit *>(control)->setTime(time.isValid() ? time : QTime(0, 0));
        break;
    }
    case OptionControlKind::Combo: {
        auto *combo = static_cast<QComboBox *>(control);
        // An editable box takes any text. In a fixed list an unknown value gives index -1 and
        // clears the selection, which is how LoadOptions recognises a value it has to keep.
        if (combo->isEditable())
            combo->setCurrentText(value);
        else
            combo->setCurrentIndex(combo->findText(value, Qt::MatchExactly));
        break;
    }
    case OptionControlKind::Check:
    case OptionControlKind::Radio:
        // Anything but empty text and "0" checks the button, so a stored "2" shows as checked and
        // is written back as "1".
        static_cast<QAbstractButton *>(control)->setChecked(!value.isEmpty() && value != QLatin1String("0"));
        break;
    case OptionControlKind::Color: {
        // Empty text is tested first because toInt would turn it into 0, a different colour from
        // white.
        const int colour = value.isEmpty() ? kWhite : value.trimmed().toInt();
        static_cast<controls::ColorCombo *>(control)->setColorValue(colour);
        break;
    }
    case OptionControlKind::Numeric:
        static_cast<controls::NumberEdit *>(control)->setValue(Value(value));
        break;
    case OptionControlKind::Currency:
        static_cast<QDoubleSpinBox *>(control)->setValue(value.trimmed().toDouble());
        break;
    case OptionControlKind::None:
        break;
    }
}

// The counterpart of LoadOptionControl, reading the widget rather than the stored text. A value
// can therefore change its form without the user touching it: "8:05" comes back as "08:05:00" and
// " 7" as "7". A control of kind None gives an empty string.
QString OptionControlValue(const QWidget *control)
{
    switch (OptionKindOf(control)) {
    case OptionControlKind::Text:
        return static_cast<const QLineEdit *>(control)->text();
    case OptionControlKind::Memo:
        if (auto *plain = qobject_cast<const QPlainTextEdit *>(control))
            return plain->toPlainText();
        return static_cast<const QTextEdit *>(control)->toPlainText();
    case OptionControlKind::Spin:
        return QString::number(static_cast<const QSpinBox *>(control)->value());
    case OptionControlKind::Time:
        return static_cast<const QTimeEdit *>(control)->time().toString(QStringLiteral("hh:mm:ss"));
    case OptionControlKind::Combo:
        return static_cast<const QComboBox *>(control)->currentText();
    case OptionControlKind::Check:
    case OptionControlKind::Radio:
        return static_cast<const QAbstractButton *>(control)->isChecked() ? QStringLiteral("1") : QStringLiteral("0");
    case OptionControlKind::Color:
        return QString::number(static_cast<const controls::ColorCombo *>(control)->colorValue());
    case OptionControlKind::Numeric: {
        // An edit without a value stores empty text, which keeps "not set" apart from 0.
        const Value v = static_cast<const controls::NumberEdit *>(control)->value();
        return v.hasValue() ? platform::floatText(v.toDouble()) : QString();
    }
    case OptionControlKind::Currency: {
        auto *spin = static_cast<const QDoubleSpinBox *>(control);
        // Fixed notation with the box's own number of decimals: with two decimals 3.5 is stored as
        // "3.50", and large amounts get no exponent.
        return QString::number(spin->value(), 'f', spin->decimals());
    }
    case OptionControlKind::None:
        break;
    }
    return QString();
}

TfrmF_OPT::TfrmF_OPT(QWidget *parent)
    : TfrmBaseFormStyle(parent)
{
    SetDefaultCaption(QStringLiteral("参数设置"));
    pnl1 = new QWidget(this);
    pnl1->setObjectName(QStringLiteral("pnl1"));
    pnl4 = new QWidget(this);
    pnl4->setObjectName(QStringLiteral("pnl4"));
    btnOK = new QPushButton(QStringLiteral("确定(&0)"), pnl4);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnCancel = new QPushButton(QStringLiteral("取消(&C)"), pnl4);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    auto *buttons = new QHBoxLayout(pnl4);
    buttons->addStretch();
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);
    auto *layout = new QVBoxLayout(this);
    // The stretch of 1 gives spare height to pnl1, so the button row stays at the bottom at its
    // own height.
    layout->addWidget(pnl1, 1);
    layout->addWidget(pnl4);

    connect(btnOK, &QPushButton::clicked, this, &TfrmF_OPT::btnOKClick);
    connect(btnCancel, &QPushButton::clicked, this, [this] { setModalResult(mrCancel); });

    SetDialogBorder(this);
    InitFormControls(this);
    // The table name is copied once, here, and used for both loading and saving, so the opener
    // must put ModName into Params before it constructs the dialog.
    TableName = Params->GetString(BagKey::ModName);
    pData = new DBPkg(this);
    pData->SetConn(SQLConn);
}

// Accepts everything by default. An override that returns false stops btnOKClick before a single
// row has been edited.
bool TfrmF_OPT::CheckNull()
{
    return true;
}

void TfrmF_OPT::SetNotNull() { }

// The flag keeps a dialog that is hidden and shown again from reading the table anew and
// overwriting what the user has typed. An earlier direct call of LoadOptions sets it too, so the
// first show then loads nothing.
void TfrmF_OPT::showEvent(QShowEvent *event)
{
    if (!m_loaded)
        LoadOptions();
    TfrmBaseFormStyle::showEvent(event);
}

// The search is recursive, so controls nested in panels or tabs count as well. It runs afresh on
// every call and therefore sees controls created since the last one.
QList<QWidget *> TfrmF_OPT::optionControls() const
{
    QList<QWidget *> found;
    for (QWidget *w : findChildren<QWidget *>()) {
        // The parts inside a control (a spin box's line edit) are not options of their own,
        // nor are controls too short a name to leave an option name.
        if (OptionKindOf(w) == OptionControlKind::None || OptionNameOf(w).isEmpty())
            continue;
        bool inner = false;
        // Climbs from the parent towards the dialog. Plain containers have kind None and do not
        // stop the climb; the first ancestor with a kind of its own rules the widget out.
        for (QWidget *up = w->parentWidget(); up && up != this && !inner; up = up->parentWidget())
            inner = OptionKindOf(up) != OptionControlKind::None;
        if (!inner)
            found.append(w);
    }
    return found;
}

// Returns a row index that setRecNo accepts, or -1 when there is no such row or no NAME column;
// the first of several equal names wins. Rows appended earlier in the same save are found too, so
// a second control for the same option edits that new row instead of adding another.
int TfrmF_OPT::findOption(const QString &name) const
{
    platform::MemDataSet *ds = pData->qry;
    const int col = ds->findField(kName);
    const QString wanted = normalName(name);
    for (int row = 0; col >= 0 && row < ds->recordCount(); ++row) {
        if (normalName(ds->valueAt(row, col).toString()) == wanted)
            return row;
    }
    return -1;
}

void TfrmF_OPT::LoadOptions()
{
    // Set before the read, so a failed read is reported once and not repeated at the next show. A
    // direct call still reads the table again.
    m_loaded = true;
    m_keptValues.clear();
    // A credential is typed and shown masked, whichever dialog lays its box out.
    for (QWidget *control : optionControls()) {
        if (auto *edit = qobject_cast<QLineEdit *>(control); edit && IsSecretOption(OptionNameOf(control)))
            edit->setEchoMode(QLineEdit::Password);
    }
    QString err;
    // The table name is joined into the statement as plain text, so CheckSqlName has to accept it
    // before the query runs. A table lacking either column counts as a failed read.
    const bool read = CheckSqlName(TableName) && pData->DBSQL(QStringLiteral("select * from ") + TableName, err)
        && pData->qry->findField(kName) >= 0 && pData->qry->findField(kValue) >= 0;
    if (!read) {
        ShowError(QStringLiteral("读取数据失败，请联系管理员！"), QStringLiteral("错误"));
        SetNotNull();
        return;
    }
    platform::MemDataSet *ds = pData->qry;
    const int nameCol = ds->findField(kName);
    const int valueCol = ds->findField(kValue);
    const QList<QWidget *> controls = optionControls();
    for (int row = 0; row < ds->recordCount(); ++row) {
        const QString name = normalName(ds->valueAt(row, nameCol).toString());
        QString value = ds->valueAt(row, valueCol).toString();
        if (IsSecretOption(name))
            value = UnprotectOption(value, name);
        // The loop does not stop at the first match, so several controls may show the same option.
        for (QWidget *control : controls) {
            if (normalName(OptionNameOf(control)) != name)
                continue;
            LoadOptionControl(control, value);
            auto *combo = qobject_cast<QComboBox *>(control);
            // With "A4" and "A3" in the list and "B5" stored, the box shows nothing, and "B5" is
            // remembered here for the save.
            if (OptionKindOf(control) == OptionControlKind::Combo && !combo->isEditable() && combo->currentIndex() < 0)
                m_keptValues.insert(control, value);
        }
    }
    SetNotNull();
}

// Plain options pass through unchanged. For a secret, row is its row in the data set or -1 when it
// has none yet. When sealing fails, *ok turns false and the caller must not store the returned
// text.
QString TfrmF_OPT::storedValue(const QString &name, const QString &value, int row, bool *ok) const
{
    *ok = true;
    if (!IsSecretOption(name))
        return value;
    // An unchanged secret keeps its stored text, so saving other options rewrites nothing.
    if (row >= 0) {
        const QString stored = pData->qry->valueAt(row, pData->qry->findField(kValue)).toString();
        // Only text that already carries the prefix can be kept. A secret stored without it is
        // sealed at the next save even if the user did not change it.
        if (stored.startsWith(SecretOptionPrefix) && UnprotectOption(stored, name) == value)
            return stored;
    }
    QString sealed;
    QString error;
    if (!ProtectOption(value, &sealed, &error)) {
        WriteLogFile(ErrorLogFile, QStringLiteral("option %1 not sealed: %2").arg(name, error));
        *ok = false;
    }
    return sealed;
}

// Checks first, then copies all controls into the data set, then saves. A data set that is not
// open, or has no NAME column, ends it without a message.
bool TfrmF_OPT::btnOKClick()
{
    platform::MemDataSet *ds = pData->qry;
    if (!ds->isActive() || ds->findField(kName) < 0)
        return false;
    if (!CheckNull()) {
        ShowWarn(LastErrMsg, QStringLiteral("提示"));
        return false;
    }
    bool sealed = true;
    for (QWidget *control : optionControls()) {
        QString value = OptionControlValue(control);
        // A stored value the fixed list does not offer stays as it was until an item is picked.
        auto *combo = qobject_cast<QComboBox *>(control);
        // Once the user picks an item the index is 0 or more, and the control's own text wins over
        // the remembered one.
        if (combo && combo->currentIndex() < 0 && m_keptValues.contains(control))
            value = m_keptValues.value(control);
        const QString name = OptionNameOf(control);
        const int row = findOption(name);
        bool ok = true;
        value = storedValue(name, value, row, &ok);
        // After a failed seal the loop goes on, so each further failure is logged as well; the
        // flag then blocks the whole save.
        sealed = sealed && ok;
        if (!ok)
            continue;
        if (row >= 0) {
            ds->setRecNo(row);
            ds->edit();
        } else {
            ds->append();
            // NAME is set only on new rows, so an existing row keeps its own spelling.
            ds->setValue(kName, Value(name));
        }
        ds->setValue(kValue, Value(value));
        ds->post();
    }
    // The order matters: when a secret could not be sealed, the right-hand side is not evaluated
    // and nothing is sent to the database.
    if (!sealed || !saveInOneTransaction()) {
        ShowError(QStringLiteral("保存数据失败，请联系管理员！"), QStringLiteral("错误"));
        return false;
    }
    ShowInfo(QStringLiteral("数据保存成功！"), QStringLiteral("提示"));
    setModalResult(mrOk);
    return true;
}

bool TfrmF_OPT::saveInOneTransaction()
{
    // All rows in one transaction: a refused row leaves every option as it was, and the
    // edited rows stay pending for another try.
    QStringList statements;
    QString err;
    if (!pData->GetSaveSQL(TableName, QStringLiteral("NAME"), statements, err)) {
        WriteLogFile(ErrorLogFile, err);
        return false;
    }
    // A form holding a secret option sends its sealed text: a refusal quoting it back is
    // logged masked.
    const QList<QWidget *> controls = optionControls();
    const bool secret
        = std::any_of(controls.cbegin(), controls.cend(), [](QWidget *c) { return IsSecretOption(OptionNameOf(c)); });
    const QString batch = TransactionBatch(statements);
    // With no statements there is nothing to send, and the save counts as successful.
    if (!statements.isEmpty() && !(secret ? pData->doSecretSQL(batch, err) : pData->doSQL(batch, err))) {
        WriteLogFile(ErrorLogFile, err);
        return false;
    }
    // Pending changes are merged only after the database has accepted them. Done earlier, a
    // refused save would lose track of which rows still have to be written.
    pData->qry->mergeChangeLog();
    return true;
}
