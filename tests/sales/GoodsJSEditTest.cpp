/*
 * Opens the edit form of one T_L_GOODS_JS row as a modal window and drives it as an operator
 * would. SetUp scripts the answer to the row's select and puts the module name and the row's ID
 * into Params, which tell the form what to edit. The test arms a callback before showing the form,
 * because the modal call does not return until the window closes. The callback checks the bound
 * controls, changes three of them and presses btnOK; the statements recorded by the session then
 * show what was saved.
 */
#include "controls/CheckBox.h"
#include "controls/ComboBox.h"
#include "controls/NumberEdit.h"
#include "foundation/FormOpen.h"
#include "sales/F_T_L_GOODS_JS.h"
#include "tests/sales/SalesFixture.h"
#include "tests/support/ModalDriver.h"

#include <QApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>
#include <QToolButton>

using platform::FieldType;

namespace {

class GoodsJSEditTest : public SalesTest
{
protected:
    void SetUp() override
    {
        SalesTest::SetUp();
        const QStringList columns {"ID", "CODE", "NAME", "LEN1", "UNIT1", "COST1", "LEN2", "UNIT2", "COST2", "TOPAMT",
            "JF", "REMARK", "ISSTOP", "CREATEDATE", "CREATEUSER"};
        session.sql.columns(QStringLiteral("T_L_GOODS_JS"), columns);
        // The answer is tied to the text of this select, so the form has to read row G1 in this
        // wording to get its values. The cells further down follow the order of the columns.
        session.sql.on(QStringLiteral("select * from T_L_GOODS_JS where ID='G1'"))
            .rows({{"ID", FieldType::String}, {"CODE", FieldType::String}, {"NAME", FieldType::WideString},
                      {"LEN1", FieldType::Integer}, {"UNIT1", FieldType::WideString}, {"COST1", FieldType::Float},
                      {"LEN2", FieldType::Integer}, {"UNIT2", FieldType::WideString}, {"COST2", FieldType::Float},
                      {"TOPAMT", FieldType::Float}, {"JF", FieldType::Integer}, {"REMARK", FieldType::WideString},
                      {"ISSTOP", FieldType::Integer}, {"CREATEDATE", FieldType::DateTime},
                      {"CREATEUSER", FieldType::String}},
                {{"G1", "01", "台球", 1, "小时", 30.0, 30, "分钟", 15.0, 0.0, 5, "按时计费", 1,
                    QDateTime(QDate(2026, 1, 2), QTime(9, 0)), "0001"}});
        Params->Insert(QStringLiteral("ModName"), QStringLiteral("T_L_GOODS_JS"));
        Params->Insert(QStringLiteral("SelID"), QStringLiteral("G1"));
    }
    template <typename T> static T *control(QWidget *form, const char *name)
    {
        // A control is found by object name and type together, and no match gives null, so the
        // names used in the test must follow the form's own.
        return form->findChild<T *>(QLatin1String(name));
    }
};

TEST_F(GoodsJSEditTest, ItemOpensInItsFixedLayoutBoundToTheRowAndSavesTheEdit)
{
    // A failed ASSERT inside the callback leaves only the callback, and a window that does not
    // open leaves it unrun. Set at the callback's end, this flag exposes both.
    bool checked = false;
    RunOnNextModal([&](QWidget *form) {
        ASSERT_TRUE(qobject_cast<TfrmF_T_L_GOODS_JS *>(form));
        // The key presses further down depend on focus, which a widget gets only in an active
        // window.
        QApplication::setActiveWindow(form);
        EXPECT_TRUE(QTest::qWaitForWindowActive(form));
        EXPECT_EQ(control<QLineEdit>(form, "edtNAME")->text(), QStringLiteral("台球"));
        EXPECT_EQ(control<QComboBox>(form, "cbxUNIT1")->currentText(), QStringLiteral("小时"));
        EXPECT_EQ(control<QComboBox>(form, "cbxUNIT2")->currentText(), QStringLiteral("分钟"));
        EXPECT_EQ(control<controls::NumberEdit>(form, "edtCOST2")->value().toDouble(), 15.0);
        EXPECT_EQ(control<controls::NumberEdit>(form, "edtTOPAMT")->value().toDouble(), 0.0);
        EXPECT_TRUE(control<QCheckBox>(form, "chkISSTOP")->isChecked());
        EXPECT_EQ(control<QPlainTextEdit>(form, "mmoREMARK")->toPlainText(), QStringLiteral("按时计费"));
        EXPECT_EQ(form->findChildren<QLineEdit *>(QStringLiteral("edtCOST1")).size(), 1)
            << "no dictionary editors beside the fixed ones";

        // The unit boxes hold their three units and nothing typed.
        for (const char *name : {"cbxUNIT1", "cbxUNIT2"}) {
            auto *unit = control<QComboBox>(form, name);
            QStringList units;
            for (int i = 0; i < unit->count(); ++i)
                units << unit->itemText(i);
            EXPECT_EQ(units, QStringList({"分钟", "小时", "天"})) << name;
            EXPECT_FALSE(unit->isEditable()) << name;
        }
        control<QCheckBox>(form, "chkISSTOP")->click();
        auto *unit = control<QComboBox>(form, "cbxUNIT1");
        unit->setFocus();
        // The list runs 分钟, 小时, 天 and stands on 小时, so one step down gives the 天 expected in the
        // update.
        QTest::keyClick(unit, Qt::Key_Down);
        auto *price = control<controls::NumberEdit>(form, "edtCOST1");
        price->setFocus();
        // With the old 30 selected, the typed 80 replaces it instead of being joined to it.
        price->selectAll();
        QTest::keyClicks(price, QStringLiteral("80"));
        // Drops the statements sent while opening, so the update counted later comes from the
        // save.
        session.sql.clearTexts();
        control<QToolButton>(form, "btnOK")->click();
        checked = true;
    });
    ASSERT_TRUE(ShowModalByName(QStringLiteral("TfrmF_T_L_GOODS_JS")));
    ASSERT_TRUE(checked);
    EXPECT_EQ(Params->GetInteger(QStringLiteral("ModalResult")), 1);
    const QStringList updates = session.sql.plainTexts().filter(QStringLiteral("update T_L_GOODS_JS"));
    ASSERT_EQ(updates.size(), 1) << qPrintable(session.sql.plainTexts().join('\n'));
    // ISSTOP was loaded as 1, so the single click on the box must store 0.
    for (const char *change : {"UNIT1 = '天'", "COST1 = '80'", "ISSTOP = '0'"})
        EXPECT_TRUE(updates.first().contains(QString::fromUtf8(change))) << change << qPrintable(updates.first());
    EXPECT_TRUE(updates.first().endsWith(QStringLiteral("where ID = 'G1'"))) << qPrintable(updates.first());
}

} // namespace
