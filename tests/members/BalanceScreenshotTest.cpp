/*
 * Draws eleven balance windows for one member and saves them together as one picture, when an
 * environment variable asks for it. Scripted answers go into the SQL session first, along with the
 * dictionary rows gridModule makes for three grids. The member's ID then goes into Params under
 * the keys the forms are opened with, and the forms are built, partly filled in and handed over to
 * SaveScreenSheet. The check covers the saving of the picture, not what it shows.
 */
#include "controls/NumberEdit.h"
#include "members/F_AmtChange.h"
#include "members/F_BatchCharge.h"
#include "members/F_JCChange.h"
#include "members/F_JFChange.h"
#include "members/F_JFDH.h"
#include "members/F_MoveAmt.h"
#include "members/F_MoveJF.h"
#include "members/F_NewStart1.h"
#include "members/F_Start.h"
#include "members/F_StartImport.h"
#include "members/F_WriteCard.h"
#include "members/JFDHText.h"
#include "members/OpeningBalanceText.h"
#include "tests/members/MemberDictionary.h"
#include "tests/members/MemberRows.h"
#include "tests/members/MembersFixture.h"
#include "tests/support/DictionaryFixture.h"
#include "tests/support/ScreenSheet.h"

#include <QLineEdit>
#include <QPushButton>

#include <memory>

using platform::FieldType;

namespace {

class BalanceScreens : public MembersTest
{
protected:
    // A grid module's columns, all shown in the order given.
    void gridModule(const QString &mod, const QList<QPair<QString, QString>> &columns)
    {
        QList<QList<platform::Value>> cols, styles;
        int seq = 0;
        for (const auto &[col, caption] : columns) {
            // CODE and NAME become text columns and every other column a whole number, so even
            // T_L_GOODS_ID of the T_L_COSTJFD grid is declared as INT here.
            cols.append({mod, col, caption, col == "CODE" || col == "NAME" ? "STR(20)" : "INT"});
            ++seq;
            // seq has already been raised, so the first column gets ID 1 and SEQ 1. The values
            // stand in the order of the field list given with the style answer below: width 100,
            // not hidden, then the place, then 0 for FIX and FINDFIELD.
            styles.append({QString::number(seq), mod, col, caption, 100, 0, seq, 0, 0});
        }
        session.sql.on(DictionaryFixture::ColumnsSQL(mod))
            .rows({{"MOD", FieldType::WideString}, {"COL", FieldType::WideString}, {"LBL", FieldType::WideString},
                      {"TYPE", FieldType::WideString}},
                cols);
        session.sql.on(DictionaryFixture::StyleSQL(mod))
            .rows({{"ID", FieldType::WideString}, {"MOD", FieldType::WideString}, {"COL", FieldType::WideString},
                      {"LBL", FieldType::WideString}, {"WIDTH", FieldType::Integer}, {"HIDE", FieldType::Integer},
                      {"SEQ", FieldType::Integer}, {"FIX", FieldType::Integer}, {"FINDFIELD", FieldType::Integer}},
                styles);
    }
};

// The balance forms on member 8001 as the operator sees them; run on request under a real
// display: TESMAR_SCREENSHOT=/tmp/balances.png QT_QPA_PLATFORM=xcb xvfb-run -a ...
TEST_F(BalanceScreens, ScreenshotWhenAsked)
{
    const QString target = qEnvironmentVariable("TESMAR_SCREENSHOT");
    // Without a target there is nowhere to save, so an ordinary run leaves here before building a
    // window.
    if (target.isEmpty())
        GTEST_SKIP() << "TESMAR_SCREENSHOT not set";
    DictionaryFixture::setDictionaryNames(AppInfo);
    AppInfo->Insert(QStringLiteral("T_L_SHOP_ID"), QStringLiteral("S1"));
    MemberRow().script(session.sql);
    MemberRow::scriptLabels(session.sql);
    MemberDictionary::objectExists(session.sql, "T_L_STARTJF", true);
    session.sql.on("select * from T_L_GOODS_JC where isnull(ISSTOP,0)=0")
        .rows({{"ID", FieldType::String}, {"CODE", FieldType::String}, {"NAME", FieldType::WideString}},
            {{"G1", "X01", "洗车"}});
    session.sql.on(JCLastSql("C1", "G1")).rows({{"TIMES", FieldType::Float}}, {{3.0}});
    gridModule("T_L_COSTJFD", {{"T_L_GOODS_ID", "商品"}, {"DHJF", "兑换积分"}, {"QTY", "数量"}, {"JF", "积分小计"}});
    gridModule("VIW_T_L_CLIENT_BATCH_CHARGE", {{"SEL", "选择"}, {"CODE", "卡号"}, {"NAME", "姓名"}});
    gridModule("T_L_STARTAMT", {{"T_L_CLIENT_ID", "会员"}, {"AMT", "期初金额"}});
    session.sql.on("select * from T_L_COSTJFD where 1=2")
        .rows({{"ID", FieldType::String}, {"MID", FieldType::String}, {"T_L_GOODS_ID", FieldType::String},
            {"DHJF", FieldType::Integer}, {"QTY", FieldType::Integer}, {"JF", FieldType::Integer}});
    session.sql.on(JFDHGoodsSearchSql("690001")).rows({{"ID", FieldType::String}}, {{"G1"}});
    session.sql.on(JFDHGoodsRowSql("G1")).rows({{"ID", FieldType::String}, {"DHJF", FieldType::Integer}}, {{"G1", 40}});
    // The list query with no level chosen, held to shop S1 from AppInfo; the space after the last
    // quote belongs to the text.
    session.sql
        .on("SELECT * FROM VIW_T_L_CLIENT_BATCH_CHARGE WHERE ISNULL(T_L_CLIENTLEVEL_ID,'') like '%%' and "
            "T_L_SHOP_ID='S1' ")
        .rows({{"ID", FieldType::String}, {"SEL", FieldType::Integer}, {"CODE", FieldType::String},
                  {"NAME", FieldType::WideString}},
            {{"C1", 1, "8001", "王小明"}, {"C2", 0, "8002", "李四"}});
    session.sql.on(OpeningListSql(OpeningKind::Amount, "", ""))
        .rows({{"ID", FieldType::String}, {"T_L_CLIENT_ID", FieldType::String}, {"AMT", FieldType::Float}},
            {{"A1", "C1", 100.5}});
    for (const char *key :
        {"ChangeAmtClientID", "ChangeJFClientID", "MoveAmtClientID", "MoveJFClientID", "JFDHClientID"})
        Params->Insert(QString::fromLatin1(key), QStringLiteral("C1"));

    auto amt = std::make_unique<TfrmF_AmtChange>();
    amt->edtCHANGEAMT->setText("-30");
    auto jf = std::make_unique<TfrmF_JFChange>();
    // Set again once the amount form has been built, so that the key holds C1 for the form built
    // next, whatever the first form did with it.
    Params->Insert("ChangeAmtClientID", QStringLiteral("C1"));
    auto jc = std::make_unique<TfrmF_JCChange>();
    auto move = std::make_unique<TfrmF_MoveAmt>();
    move->edtIN->setText("8002");
    auto moveJF = std::make_unique<TfrmF_MoveJF>();
    auto jfdh = std::make_unique<TfrmF_JFDH>();
    jfdh->edtGoods->setText("690001");
    jfdh->btnFindClick();
    // The code is typed again so that the second search does not depend on what the first left in
    // the box.
    jfdh->edtGoods->setText("690001");
    jfdh->btnFindClick();
    auto batchCharge = std::make_unique<TfrmF_BatchCharge>();
    batchCharge->btnFindClick();
    auto start = std::make_unique<TfrmF_Start>();
    start->resize(900, 360);
    // Has to be in Params before the next form is built.
    Params->Insert("bEdit", 0);
    auto newStart = std::make_unique<TfrmF_NewStart1>();
    auto import = std::make_unique<TfrmF_StartImport>();
    auto writeCard = std::make_unique<TfrmF_WriteCard>();
    QList<QWidget *> windows;
    for (TfrmBaseFormStyle *f : std::initializer_list<TfrmBaseFormStyle *> {amt.get(), jf.get(), jc.get(), move.get(),
             moveJF.get(), jfdh.get(), batchCharge.get(), start.get(), newStart.get(), import.get(), writeCard.get()}) {
        // The unique_ptrs own the forms, so a form must not delete itself as well; the raw
        // pointers in windows stay good until the test ends.
        f->setReleasedByCaller(true);
        windows.append(f);
    }
    EXPECT_TRUE(SaveScreenSheet(windows, target));
}

} // namespace
