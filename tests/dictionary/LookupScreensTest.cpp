/*
 * Renders the lookup forms to PNG files when an environment variable names a target, and skips
 * otherwise. SetUp scripts the rows the forms will select through the base fixture's SQL double.
 * The one test then opens a list from an editor in a modal loop, and shows three more forms
 * without one. Params is shared by all of these calls, so the keys for a form are inserted before
 * that form is built.
 */
#include "controls/ButtonEdit.h"
#include "controls/DataTreeList.h"
#include "dictionary/BEFindList_Muti.h"
#include "dictionary/BEFindTree.h"
#include "dictionary/BaseTree.h"
#include "dictionary/LookupSelect.h"
#include "tests/dictionary/LookupTestBase.h"
#include "tests/support/ModalDriver.h"

#include <QFileInfo>
#include <QGroupBox>
#include <QGuiApplication>
#include <QScreen>
#include <QTest>

using platform::FieldType;
using platform::Value;

namespace {

// Screens of the lookup forms for a person to look at: TESMAR_SCREENSHOT=/tmp/x.png gives
// /tmp/x-list.png (the screen with the lookup list open under an editor), x-multi.png,
// x-tree.png and x-treeform.png.
class LookupScreensTest : public LookupTestBase
{
protected:
    void SetUp() override
    {
        LookupTestBase::SetUp();
        const QList<platform::FieldDef> goods = {{"ID", FieldType::WideString, 36}, {"CODE", FieldType::WideString, 20},
            {"NAME", FieldType::WideString, 50}, {"PRICE", FieldType::Float, 0}};
        QList<QList<Value>> rows = {{"P1", "1001", "橙汁", 8.5}, {"P2", "1002", "可乐", 5.0},
            {"P3", "1003", "矿泉水", 2.0}, {"P4", "1004", "绿茶", 4.5}};
        sql.onPattern("^select \\* from T_L_GOODS ").rows(goods, rows);
        // The multi-select list reads a leading SEL column, so every row gets 1 or 0 in front: P2
        // becomes {1, "P2", "1002", ...} and the others start with 0. The loop has to follow the
        // first registration, whose field list has no SEL.
        for (QList<Value> &row : rows)
            row.prepend(row[0].toString() == "P2" ? 1 : 0);
        sql.onPattern("^select 0 AS SEL,\\* from T_L_GOODS ")
            .rows(QList<platform::FieldDef> {{"SEL", FieldType::Integer, 0}} + goods, rows);
        sql.on("select * from T_L_GOODSTYPE order by CODE")
            .rows({{"ID", FieldType::WideString, 36}, {"PID", FieldType::WideString, 36},
                      {"CODE", FieldType::WideString, 20}, {"NAME", FieldType::WideString, 50},
                      {"CREATEUSER", FieldType::WideString, 36}, {"CREATEDATE", FieldType::DateTime, 0}},
                {{"G1", "-1", "01", "饮料", "0001", Value()}, {"G11", "G1", "0101", "果汁", "0001", Value()},
                    {"G12", "G1", "0102", "茶", "0001", Value()}, {"G2", "-1", "02", "零食", "0001", Value()}});
        target = qEnvironmentVariable("TESMAR_SCREENSHOT");
    }

    QString named(const char *suffix) const
    {
        // completeBaseName drops just the last suffix: /tmp/a.b.png with "list" gives
        // /tmp/a.b-list.png.
        const QFileInfo file(target);
        return file.path() + "/" + file.completeBaseName() + "-" + suffix + ".png";
    }

    QString target;
};

} // namespace

TEST_F(LookupScreensTest, ScreenshotWhenAsked)
{
    if (target.isEmpty())
        GTEST_SKIP() << "TESMAR_SCREENSHOT not set";
    QGroupBox panel;
    panel.setTitle("商品查询");
    panel.setGeometry(40, 40, 420, 80);
    auto *edit = new controls::ButtonEdit(&panel);
    edit->setObjectName("edtT_L_GOODS_ID");
    edit->setModule("T_L_GOODS");
    edit->setGeometry(20, 35, 200, 24);
    panel.show();
    QVERIFY(QTest::qWaitForWindowExposed(&panel));
    // Registered before SelectLookupValue, which returns once the dialog is closed. The whole
    // screen is grabbed here, not the dialog alone, so that the editor under the list is in the
    // picture; the cancel result then ends the dialog.
    RunOnNextModal([&](QWidget *dialog) {
        QTest::qWait(300);
        QGuiApplication::primaryScreen()->grabWindow(0).save(named("list"));
        static_cast<TfrmBaseFormStyle *>(dialog)->setModalResult(mrCancel);
    });
    SelectLookupValue(edit, false);

    callFor("T_L_GOODS");
    TfrmBEFindList_Muti multi;
    // The form is a local object, destroyed at the end of the test, so its release is left to the
    // caller.
    multi.setReleasedByCaller(true);
    multi.show();
    QTest::qWait(200);
    EXPECT_TRUE(multi.grab().save(named("multi")));

    callFor("T_L_GOODSTYPE", "G11");
    TfrmBEFindTree tree;
    tree.setReleasedByCaller(true);
    tree.show();
    QTest::qWait(200);
    EXPECT_TRUE(tree.grab().save(named("tree")));

    Params->Insert("ModName", "T_L_GOODSTYPE");
    TfrmBaseTree form;
    form.setReleasedByCaller(true);
    form.show();
    form.lstTree->focusId("G11");
    QTest::qWait(200);
    EXPECT_TRUE(form.grab().save(named("treeform")));
}
