/*
 * Draws three package screens with sample data into one picture, and skips itself unless an output
 * path is given. The scripted answers and the Params entries come first, since the forms pick up
 * their member, row and package while they are built. The forms are then filled in, handed to a
 * list that owns them, and passed as plain windows to the function that saves the sheet.
 */
#include "foundation/AppVar.h"
#include "members/F_AddJCDate.h"
#include "members/F_ChargeJC_TC.h"
#include "members/F_JCDetail.h"
#include "tests/members/CountCardFixture.h"
#include "tests/members/MemberDictionary.h"
#include "tests/members/MemberRows.h"
#include "tests/support/DictionaryFixture.h"
#include "tests/support/ScreenSheet.h"

#include <QComboBox>
#include <QSpinBox>

#include <memory>

// The package charge, the expiry extension and the package goods list as a user sees
// them, one below the other; run on request under a real display:
// TESMAR_SCREENSHOT=/tmp/package.png QT_QPA_PLATFORM=xcb xvfb-run -a ...
TEST_F(CountCardTest, PackageScreensScreenshotWhenAsked)
{
    const QString target = qEnvironmentVariable("TESMAR_SCREENSHOT");
    if (target.isEmpty())
        GTEST_SKIP() << "TESMAR_SCREENSHOT not set";
    using platform::FieldType;
    DictionaryFixture::setDictionaryNames(AppInfo);
    MemberRow().script(session.sql);
    MemberRow::scriptLabels(session.sql);
    const QList<platform::FieldDef> fields = {{"ID", FieldType::String}, {"CODE", FieldType::String},
        {"NAME", FieldType::WideString}, {"PRICE", FieldType::Float}};
    session.sql.on("select * from T_L_GOODS_JC_TC ").rows(fields, {{"P1", "TC1", "洗车十次套餐", 300.0}});
    session.sql.on("select * from T_L_GOODS_JC_TC where ID='P1'").rows(fields, {{"P1", "TC1", "洗车十次套餐", 300.0}});
    session.sql.on("SELECT * FROM T_L_JC_LAST WHERE ID='L1'")
        .rows({{"ID", FieldType::String}, {"ENDDATE", FieldType::DateTime}},
            {{"L1", QDateTime(QDate(2027, 1, 31), QTime())}});
    // The goods list takes its columns and captions from the dictionary, so they are scripted for
    // its module name along with the rows.
    MemberDictionary::loadColumns(session.sql, TfrmF_JCDetail::ModName,
        {{"ID", "编号", "STR(36)", 1}, {"T_L_GOODS_JC_NAME", "计次商品", "STR(50)"}, {"TIMES", "次数", "INT"}});
    session.sql.on("select * from VIW_T_L_GOODS_JC_TC_DETAIL_DETAIL where MID='D1'")
        .rows({{"ID", FieldType::String}, {"T_L_GOODS_JC_NAME", FieldType::WideString}, {"TIMES", FieldType::Integer}},
            {{"X1", "洗车", 10}, {"X2", "打蜡", 2}});
    // One key for each form: the member to charge, the balance row to extend and the package whose
    // contents are listed. The values match the IDs in the answers above.
    Params->Insert("ChargeJCClientBatchID", "C1");
    Params->Insert("SelID", "L1");
    Params->Insert("MID", "D1");

    // Owns the forms until the end of the test. The window list below holds bare pointers into it
    // and is destroyed earlier, being declared later.
    std::vector<std::unique_ptr<TfrmBaseFormStyle>> forms;
    auto *charge = new TfrmF_ChargeJC_TC;
    charge->cbxENDTYPE->setCurrentText("年");
    charge->edtDATEQTY->setValue(1);
    forms.emplace_back(charge);
    auto *extend = new TfrmF_AddJCDate;
    extend->edtDATEQTY->setValue(3);
    extend->cbxENDTYPE->setCurrentText("月");
    forms.emplace_back(extend);
    forms.emplace_back(new TfrmF_JCDetail);
    QList<QWidget *> windows;
    for (auto &form : forms) {
        // The list deletes the forms, so they must not be released by anyone else.
        form->setReleasedByCaller(true);
        windows << form.get();
    }
    EXPECT_TRUE(SaveScreenSheet(windows, target));
}
