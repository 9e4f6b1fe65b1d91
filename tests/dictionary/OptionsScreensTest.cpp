/*
 * Fills four option dialogs and saves a picture of each when an environment variable names a
 * target. The test has no fixture class: it sets up the temporary directory, SQL double, globals
 * and dictionary itself, then handles the dialogs one after another. The Params entries and
 * scripted answers for a dialog are put in place before it is built.
 */
#include "dictionary/F_CancelRecord.h"
#include "dictionary/F_Input.h"
#include "dictionary/F_ReportSet.h"
#include "dictionary/F_SuperFind.h"
#include "tests/dictionary/DictionaryTestBase.h"

#include <QFileInfo>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>

// TESMAR_SCREENSHOT=/tmp/x.png writes /tmp/x-input.png, x-superfind.png, x-reportset.png and
// x-cancel.png: the dialogs as a user sees them, filled.
TEST(OptionsScreensTest, ScreenshotWhenAsked)
{
    const QString target = qEnvironmentVariable("TESMAR_SCREENSHOT");
    if (target.isEmpty())
        GTEST_SKIP() << "TESMAR_SCREENSHOT not set";
    TempProgramDir home;
    SqlDouble sql;
    MessageRecorder boxes;
    InitGlobalObjects();
    DictionaryFixture::setDictionaryNames(AppInfo);
    // The dictionary's answers are scripted before the connection and the load, so that LoadDDMod
    // finds them.
    DictionaryFixture::load(sql);
    ASSERT_TRUE(SqlDouble::connect(SQLConn));
    LoadDDMod();
    AppInfo->Insert("UserID", "-1");
    const QFileInfo file(target);
    auto save = [&](QWidget *w, const char *name) {
        w->show();
        // Waiting runs the event loop, so the dialog can be laid out and painted before it is
        // grabbed.
        QTest::qWait(150);
        EXPECT_TRUE(w->grab().save(file.path() + "/" + file.completeBaseName() + "-" + name + ".png"));
    };

    Params->Insert("Caption", "批量修改提成");
    Params->Insert("Lbl", "提成比例(%)：");
    Params->Insert("bNumber", true);
    Params->Insert("Text", 12.5);
    TfrmF_Input input;
    input.setReleasedByCaller(true);
    save(&input, "input");

    TfrmF_SuperFind find;
    find.setReleasedByCaller(true);
    find.edtNAME->setText("王");
    save(&find, "superfind");

    // The answer is keyed by the exact statement, so its module has to equal the one put into
    // edtMOD below.
    sql.on("select * from T_DD_MOD_TABLE where mod='RPT_GOODSSALE'")
        .rows({{"MOD", platform::FieldType::WideString, 50}, {"RPTSQL", platform::FieldType::Memo, 0}},
            {{"RPT_GOODSSALE", "select * from VIW_GOODSSALE where CREATEDATE>={CREATEDATE_B}"}});
    TfrmF_ReportSet reportSet;
    reportSet.setReleasedByCaller(true);
    reportSet.edtMOD->setText("RPT_GOODSSALE");
    reportSet.btnFindClick();
    save(&reportSet, "reportset");

    sql.on("select * from VIW_T_DD_CANCEL")
        .rows({{"LBL", platform::FieldType::WideString, 50}, {"MMOD", platform::FieldType::WideString, 50},
                  {"MSQL", platform::FieldType::Memo, 0}},
            {{"撤销消费单", "T_L_AREA", "select * from T_L_AREA"}, {"撤销充值单", "T_L_AREA", "select 1"}});
    TfrmF_CancelRecord cancel;
    cancel.setReleasedByCaller(true);
    save(&cancel, "cancel");
}
