#include "dictionary/F_OPT.h"

#include "controls/ButtonEdit.h"
#include "controls/CheckBox.h"
#include "controls/ColorCombo.h"
#include "controls/ComboBox.h"
#include "controls/MemoEdit.h"
#include "controls/NumberEdit.h"
#include "foundation/AppVar.h"
#include "foundation/SecretOptions.h"
#include "platform/GbkCodec.h"
#include "tests/support/MessageRecorder.h"
#include "tests/support/SqlDouble.h"
#include "tests/support/TempProgramDir.h"

#include <QClipboard>
#include <QComboBox>
#include <QGuiApplication>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QRadioButton>
#include <QSpinBox>
#include <QTimeEdit>

#include <gtest/gtest.h>

#include <functional>

using platform::FieldType;
using platform::Value;

namespace {

// Each row: a control class, a stored VALUE, and the VALUE the control gives back unchanged.
TEST(OptionControlTest, LoadAndSaveByControlClass)
{
    struct Case
    {
        const char *why;
        std::function<QWidget *()> make;
        QString stored;
        QString saved;
    };
    auto fixedCombo = [] {
        auto *c = new QComboBox;
        c->addItems({"A", "B"});
        return c;
    };
    auto editableCombo = [] {
        auto *c = new controls::ComboBox;
        c->setEditable(true);
        return c;
    };
    auto currency = [] {
        auto *s = new QDoubleSpinBox;
        s->setRange(-1e6, 1e6);
        return s;
    };
    const QList<Case> cases = {
        {"text edit", [] { return new QLineEdit; }, "abc", "abc"},
        {"button edit shows the text", [] { return new controls::ButtonEdit; }, "D:\\Bak", "D:\\Bak"},
        {"memo keeps its lines", [] { return new controls::MemoEdit; }, "a\nb", "a\nb"},
        {"spin edit saves its value", [] { return new QSpinBox; }, " 12", "12"},
        {"time edit", [] { return new QTimeEdit; }, "8:30:00", "08:30:00"},
        {"fixed list picks the item", fixedCombo, "B", "B"},
        {"fixed list without the item shows none", fixedCombo, "Z", ""},
        {"editable combo takes any text", editableCombo, "自由", "自由"},
        {"check box: 1", [] { return new controls::CheckBox; }, "1", "1"},
        {"check box: a blank then 1", [] { return new controls::CheckBox; }, " 1", "1"},
        {"check box: any word checks", [] { return new QCheckBox; }, "yes", "1"},
        {"check box: 0", [] { return new controls::CheckBox; }, "0", "0"},
        {"check box: empty", [] { return new QCheckBox; }, "", "0"},
        {"radio button", [] { return new QRadioButton; }, "1", "1"},
        {"colour as an integer", [] { return new controls::ColorCombo; }, "255", "255"},
        {"no colour is white", [] { return new controls::ColorCombo; }, "", "16777215"},
        {"a colour that is no number is 0", [] { return new controls::ColorCombo; }, "red", "0"},
        {"numeric edit", [] { return new controls::NumberEdit; }, "3.5", "3.5"},
        {"currency edit saves its text", currency, "12.5", "12.50"},
        {"currency that is no number is 0", currency, "x", "0.00"},
        {"other classes are no options", [] { return new QPushButton; }, "1", ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.why);
        std::unique_ptr<QWidget> control(c.make());
        LoadOptionControl(control.get(), c.stored);
        EXPECT_EQ(OptionControlValue(control.get()), c.saved);
    }
}

const char *const kSelect = "select * from T_X_OPT";

// A settings dialog as the subsystems lay them out: controls only.
class OptionsDialog : public TfrmF_OPT
{
public:
    OptionsDialog()
    {
        auto *rows = new QFormLayout(pnl1);
        chkBakFile = add<QCheckBox>(rows, "chkBakFile");
        chkAutoPrint = add<controls::CheckBox>(rows, "chkAutoPrint");
        cbxPayKind = add<QComboBox>(rows, "cbxPayKind");
        cbxPayKind->addItems({"现金", "刷卡"});
        edName = add<QLineEdit>(rows, "edName");
        speDays = add<QSpinBox>(rows, "speDays");
    }
    template <class T> T *add(QFormLayout *rows, const char *name)
    {
        auto *w = new T(pnl1);
        w->setObjectName(QLatin1String(name));
        rows->addRow(QLatin1String(name), w);
        return w;
    }
    bool CheckNull() override
    {
        LastErrMsg = refusal;
        return refusal.isEmpty();
    }
    void SetNotNull() override { ++setNotNullCalls; }

    QCheckBox *chkBakFile;
    controls::CheckBox *chkAutoPrint;
    QComboBox *cbxPayKind;
    QLineEdit *edName;
    QSpinBox *speDays;
    QString refusal;
    int setNotNullCalls = 0;
};

class F_OPTTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        InitGlobalObjects();
        ASSERT_TRUE(SqlDouble::connect(SQLConn));
        Params->Insert("ModName", "T_X_OPT");
        sql.columns("T_X_OPT", {"NAME", "VALUE"});
        // Names differ from the controls' in case and blanks; PayKind's value is no item of its list;
        // AutoPrint has no row at all; "ame" is what the two-letter-prefixed edName edits.
        sql.on(kSelect).rows({{"NAME", FieldType::WideString, 50}, {"VALUE", FieldType::WideString, 200}},
            {{" bakfile ", "1"}, {"PAYKIND", "支票"}, {"ame", "店名"}, {"Days", "7"}, {"Other", "x"}});
    }

    TempProgramDir home;
    SqlDouble sql;
    MessageRecorder boxes;
};

} // namespace

TEST_F(F_OPTTest, LoadsByNameAndWritesEveryControlBack)
{
    OptionsDialog dialog;
    dialog.show();
    EXPECT_EQ(dialog.TableName, "T_X_OPT");
    EXPECT_EQ(dialog.setNotNullCalls, 1);
    EXPECT_TRUE(dialog.chkBakFile->isChecked());
    EXPECT_FALSE(dialog.chkAutoPrint->isChecked());
    EXPECT_EQ(dialog.cbxPayKind->currentIndex(), -1);
    EXPECT_EQ(dialog.edName->text(), "店名");
    EXPECT_EQ(dialog.speDays->value(), 7);

    sql.clearTexts();
    dialog.chkBakFile->setChecked(false);
    dialog.speDays->setValue(30);
    dialog.btnOKClick();
    const QStringList texts = sql.plainTexts();
    EXPECT_TRUE(
        texts.filter(QRegularExpression("update T_X_OPT set VALUE = '0' where NAME = ' ?bakfile ?'")).size() == 1)
        << texts.join('\n').toStdString();
    EXPECT_TRUE(texts.filter("update T_X_OPT set VALUE = '30' where NAME = 'Days'").size() == 1);
    EXPECT_TRUE(texts.filter("Insert into T_X_OPT(NAME,VALUE) values('AutoPrint','0')").size() == 1)
        << "a missing row is created";
    EXPECT_TRUE(texts.filter("PAYKIND").isEmpty()) << "the unknown stored value is kept as it was";
    EXPECT_TRUE(texts.filter("Other").isEmpty());
    EXPECT_EQ(boxes.last().text, "数据保存成功！");
    EXPECT_EQ(dialog.result(), mrOk);
}

TEST_F(F_OPTTest, PickingAnItemReplacesTheUnknownFixedValue)
{
    OptionsDialog dialog;
    dialog.LoadOptions();
    dialog.cbxPayKind->setCurrentIndex(1);
    sql.clearTexts();
    dialog.btnOKClick();
    EXPECT_EQ(sql.plainTexts().filter("update T_X_OPT set VALUE = '刷卡' where NAME = 'PAYKIND'").size(), 1)
        << sql.plainTexts().join('\n').toStdString();
}

TEST_F(F_OPTTest, RefusedCheckFailedLoadAndFailedSave)
{
    {
        SCOPED_TRACE("the dialog's check refuses: its text is shown, nothing is sent");
        OptionsDialog dialog;
        dialog.LoadOptions();
        dialog.refusal = "请输入店名！";
        sql.clearTexts();
        dialog.btnOKClick();
        EXPECT_TRUE(sql.plainTexts().isEmpty());
        EXPECT_EQ(boxes.last().text, "请输入店名！");
        EXPECT_EQ(boxes.last().caption, "提示");
        EXPECT_NE(dialog.result(), mrOk);
    }
    {
        SCOPED_TRACE("the save fails: logged, error box, the dialog stays open");
        sql.onPattern("Insert into T_X_OPT").error("拒绝写入");
        OptionsDialog dialog;
        dialog.LoadOptions();
        dialog.btnOKClick();
        EXPECT_EQ(boxes.last().text, "保存数据失败，请联系管理员！");
        EXPECT_EQ(boxes.last().caption, "错误");
        EXPECT_NE(dialog.result(), mrOk);
        EXPECT_TRUE(platform::FromGbk(home.readFile("ErrorLog.txt")).contains("拒绝写入"));
    }
    for (const char *table : {"T_NONE", "T_X;drop table T_X"}) {
        SCOPED_TRACE(table);
        sql.on("select * from T_NONE").error("Invalid object name");
        Params->Insert("ModName", table);
        OptionsDialog dialog;
        dialog.chkBakFile->setChecked(true);
        dialog.LoadOptions();
        EXPECT_EQ(boxes.last().text, "读取数据失败，请联系管理员！");
        EXPECT_EQ(dialog.setNotNullCalls, 1);
        EXPECT_TRUE(dialog.chkBakFile->isChecked()) << "controls keep their design values";
        sql.clearTexts();
        dialog.btnOKClick();
        EXPECT_TRUE(sql.plainTexts().filter("T_X").isEmpty());
    }
}

// Every row of one confirmation goes in one text, one transaction: a refused row leaves
// every option as it was, and a second try sends the same rows again.
TEST_F(F_OPTTest, SavesAllRowsInOneTransactionAndKeepsThemPendingWhenRefused)
{
    OptionsDialog dialog;
    dialog.LoadOptions();
    dialog.speDays->setValue(30);
    sql.onPattern("Insert into T_X_OPT").error("拒绝写入").times(1);
    sql.clearTexts();
    dialog.btnOKClick();
    QStringList texts = sql.plainTexts().filter("T_X_OPT");
    ASSERT_EQ(texts.size(), 1) << texts.join('\n').toStdString();
    EXPECT_TRUE(texts[0].startsWith("SET XACT_ABORT ON; BEGIN TRAN; ")) << texts[0].toStdString();
    EXPECT_TRUE(texts[0].endsWith("; COMMIT"));
    EXPECT_TRUE(texts[0].contains("update T_X_OPT set VALUE = '30' where NAME = 'Days'"));
    EXPECT_TRUE(texts[0].contains("Insert into T_X_OPT(NAME,VALUE) values('AutoPrint','0')"));
    EXPECT_EQ(boxes.last().text, "保存数据失败，请联系管理员！");
    EXPECT_NE(dialog.result(), mrOk);
    EXPECT_EQ(dialog.pData->qry->changeCount() > 0, true) << "the edited rows stay pending";

    sql.clearTexts();
    EXPECT_TRUE(dialog.btnOKClick());
    texts = sql.plainTexts().filter("T_X_OPT");
    ASSERT_EQ(texts.size(), 1);
    EXPECT_TRUE(texts[0].contains("Insert into T_X_OPT(NAME,VALUE) values('AutoPrint','0')"))
        << "the row refused before is sent again, not lost";
    EXPECT_EQ(dialog.pData->qry->changeCount(), 0);

    sql.clearTexts();
    EXPECT_TRUE(dialog.btnOKClick());
    EXPECT_TRUE(sql.plainTexts().filter("T_X_OPT").isEmpty()) << "nothing changed, nothing sent";
}

// A credential shows masked and in clear to the user, and reaches the table sealed; an
// unchanged one keeps its stored text, a clear one from an earlier version is read.
TEST_F(F_OPTTest, SecretOptionsAreMaskedAndStoredSealed)
{
    class SecretDialog : public TfrmF_OPT
    {
    public:
        SecretDialog()
        {
            auto *rows = new QFormLayout(pnl1);
            for (QLineEdit **edit : {&edtWXSecret, &edtSmsPassWord, &edtAPPKey}) {
                *edit = new QLineEdit(pnl1);
                rows->addRow(QStringLiteral("x"), *edit);
            }
            edtWXSecret->setObjectName("edtWXSecret");
            edtSmsPassWord->setObjectName("edtSmsPassWord");
            edtAPPKey->setObjectName("edtAPPKey");
        }
        QLineEdit *edtWXSecret = nullptr;
        QLineEdit *edtSmsPassWord = nullptr;
        QLineEdit *edtAPPKey = nullptr;
    };
    QString sealed;
    ASSERT_TRUE(ProtectOption(QStringLiteral("旧密钥"), &sealed));
    sql.on(kSelect).rows({{"NAME", FieldType::WideString, 50}, {"VALUE", FieldType::WideString, 200}},
        {{"WXSecret", sealed}, {"SmsPassWord", "clear-pw"}});
    SecretDialog dialog;
    dialog.LoadOptions();
    EXPECT_EQ(dialog.edtWXSecret->text(), "旧密钥");
    EXPECT_EQ(dialog.edtSmsPassWord->text(), "clear-pw");
    for (QLineEdit *edit : {dialog.edtWXSecret, dialog.edtSmsPassWord, dialog.edtAPPKey})
        EXPECT_EQ(edit->echoMode(), QLineEdit::Password) << edit->objectName().toStdString();

    const QString pem = QStringLiteral("-----BEGIN PRIVATE KEY-----\nMIIB\n-----END PRIVATE KEY-----");
    QGuiApplication::clipboard()->setText(pem);
    dialog.edtAPPKey->paste();
    sql.clearTexts();
    ASSERT_TRUE(dialog.btnOKClick());
    const QString batch = sql.plainTexts().filter("T_X_OPT").value(0);
    EXPECT_FALSE(batch.contains("旧密钥") || batch.contains("clear-pw") || batch.contains("BEGIN PRIVATE"))
        << batch.toStdString();
    EXPECT_FALSE(batch.contains("NAME = 'WXSecret'")) << "an unchanged secret is not rewritten";
    const QRegularExpression value("VALUE = '(OPT1:[^']+)' where NAME = 'SmsPassWord'");
    const QRegularExpressionMatch pw = value.match(batch);
    ASSERT_TRUE(pw.hasMatch()) << batch.toStdString();
    EXPECT_EQ(UnprotectOption(pw.captured(1)), "clear-pw") << "a clear value is sealed on the next save";
    const QRegularExpressionMatch key = QRegularExpression("values\\('APPKey','(OPT1:[^']+)'\\)").match(batch);
    ASSERT_TRUE(key.hasMatch()) << batch.toStdString();
    EXPECT_EQ(UnprotectOption(key.captured(1)), pem) << "the key's lines survive the masked box";
}

// A secret option's sealed text quoted back by the server in a refusal of the batch is
// logged masked; the batch of a form without secret options keeps the message whole (the
// failed save above).
TEST_F(F_OPTTest, SecretQuotedBackByTheServerNeverReachesTheLog)
{
    class SecretDialog : public TfrmF_OPT
    {
    public:
        SecretDialog()
        {
            auto *rows = new QFormLayout(pnl1);
            edtSmsPassWord = new QLineEdit(pnl1);
            edtSmsPassWord->setObjectName("edtSmsPassWord");
            rows->addRow(QStringLiteral("x"), edtSmsPassWord);
        }
        QLineEdit *edtSmsPassWord = nullptr;
    };
    sql.on(kSelect).rows({{"NAME", FieldType::WideString, 50}, {"VALUE", FieldType::WideString, 200}}, {});
    SecretDialog dialog;
    dialog.LoadOptions();
    dialog.edtSmsPassWord->setText(QStringLiteral("clear-pw"));
    QString sealed;
    ASSERT_TRUE(ProtectOption(QStringLiteral("clear-pw"), &sealed));
    sql.onPattern("BEGIN TRAN")
        .error(QStringLiteral("String or binary data would be truncated in table 'ACC01.dbo.T_X_OPT', column "
                              "'VALUE'. Truncated value: '%1'.")
                   .arg(sealed.left(20)));
    EXPECT_FALSE(dialog.btnOKClick());
    EXPECT_EQ(boxes.last().text, "保存数据失败，请联系管理员！");
    const QString log = platform::FromGbk(home.readFile("ErrorLog.txt"));
    EXPECT_TRUE(log.contains("Truncated value: '***'")) << log.toStdString();
    EXPECT_FALSE(log.contains(sealed.left(20))) << log.toStdString();
    EXPECT_FALSE(log.contains("OPT1:")) << log.toStdString();
}
