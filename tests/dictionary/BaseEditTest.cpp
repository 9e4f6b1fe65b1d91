/*
 * Checks the edit form built from dictionary rows, from the pure default and end-date rules up to
 * the statements a save sends. The form tests script the SQL answers and fill the shared bags
 * Params, AppInfo and AccOpt before open, because the form reads them while it is built. Values
 * are then set on the row or typed into editors, and a save command runs the checks, stamps the
 * row and sends it. The outcome is read from the recorded statements, the message boxes,
 * LastErrMsg and Params.
 */
#include "controls/EllipsisButton.h"
#include "controls/LineEdit.h"
#include "dictionary/BaseEditRules.h"
#include "dictionary/MycxDBLookupEdit.h"
#include "foundation/ClientGetServerMethord.h"
#include "foundation/FormOpen.h"
#include "foundation/IDCardReader.h"
#include "foundation/ReadCard.h"
#include "foundation/Pkg.h"
#include "platform/GbkCodec.h"
#include "tests/dictionary/BaseEditTestBase.h"
#include "tests/support/AppServerPeer.h"
#include "tests/support/FormRecorder.h"
#include "tests/support/ModalDriver.h"
#include "tests/support/SimulatedCardReader.h"
#include "tests/support/SimulatedIdCardReader.h"
#include "tests/support/TypeText.h"

#include <QLabel>
#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QMenu>
#include <QTemporaryDir>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <QToolButton>

using platform::FieldType;
using platform::MessageKind;
using platform::Value;

namespace {

class BaseEditTest : public BaseEditTestBase
{
};

// The statements with the parts that change from run to run (new IDs, the clock) masked.
QStringList masked(const QStringList &texts)
{
    // Matches only a quoted, upper-case GUID, so a fixed key such as 'A1' stays readable and the
    // where clause of an update is still compared.
    static const QRegularExpression id(
        QStringLiteral("'[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}'"));
    // The fraction of a second is optional, but a date without a time does not match and would
    // show up as a difference.
    static const QRegularExpression stamp(QStringLiteral("'\\d{4}-\\d{2}-\\d{2} \\d{2}:\\d{2}:\\d{2}(\\.\\d+)?'"));
    QStringList out;
    for (QString t : texts)
        out.append(t.replace(id, QStringLiteral("'<ID>'")).replace(stamp, QStringLiteral("'<NOW>'")));
    return out;
}

} // namespace

// DefaultValue gets the bags and the clock as arguments, so no form or connection is needed and
// the date cases give the same result on any day. No result means the column is left as it is.
TEST(BaseEditRulesTest, DefaultsByColumnType)
{
    Pkg params, appInfo, accOpt;
    params.Insert("ShopName", "总店");
    appInfo.Insert("UserID", "0007");
    accOpt.Insert("DefCity", "杭州");
    const DefaultBags bags {&params, &appInfo, &accOpt};
    const QDateTime now(QDate(2024, 3, 9), QTime(14, 5, 6));
    struct Case
    {
        const char *why;
        const char *type;
        const char *defVal;
        bool empty;
        std::optional<Value> expected;
    };
    // The type and the keywords are matched without regard to case, and the type also without its
    // outer blanks, while a plain text default keeps its blanks. The empty flag matters for text:
    // with false, 默认 is not applied, whereas the BOOL case still gets its 1.
    const Case cases[] = {
        {"INT", "INT", "5", true, Value(5)},
        {"BOOL as an integer, even over a value", " bool ", "1", false, Value(1)},
        {"FLOAT", "FLOAT", "2.5", true, Value(2.5)},
        {"not a number: nothing", "INT", "abc", true, std::nullopt},
        {"DT DATE: today", "DT", "date", true, Value(QDate(2024, 3, 9))},
        {"DT TIME: now", "DT", "TIME", true, Value(now)},
        {"DT literal", "DT", "2024-01-05 08:30:00", true, Value(QDateTime(QDate(2024, 1, 5), QTime(8, 30)))},
        {"PARAM: key in any case", "STR(20)", "param:shopname", true, Value("总店")},
        {"APPINFO:", "STR(20)", "APPINFO:UserID", true, Value("0007")},
        {"ACCOPT:", "STR(20)", "ACCOPT:DefCity", true, Value("杭州")},
        {"plain text as it stands", "STR(20)", "  默认 ", true, Value("  默认 ")},
        {"a bag without the key: nothing", "STR(20)", "PARAM:NoSuchKey", true, std::nullopt},
        {"text only into an empty column", "STR(20)", "默认", false, std::nullopt},
        {"other types get nothing", "IMG", "x", true, std::nullopt},
        {"blank DEFVAL", "INT", "", true, std::nullopt},
    };
    for (const Case &c : cases)
        EXPECT_EQ(DefaultValue(c.type, c.defVal, c.empty, bags, now), c.expected) << c.why;
}

// A null value and no result differ here: null empties the end date, no result leaves the date of
// the row untouched. The quantity may come as text, so "2" weeks from 30 November is 14 days on,
// 14 December.
TEST(BaseEditRulesTest, MemberLevelEndDates)
{
    // The last day of a month in front of a leap year: three months on would be 30 February, which
    // becomes 29 February 2024.
    const QDate nov30(2023, 11, 30);
    // The level's own date is passed in every case but may come back only for 指定时间.
    const Value own(QDateTime(QDate(2025, 6, 1), QTime(0, 0)));
    auto day = [](int y, int m, int d) { return std::optional<Value>(Value(QDateTime(QDate(y, m, d), QTime(0, 0)))); };
    struct Case
    {
        const char *why;
        const char *type;
        Value qty;
        std::optional<Value> expected;
    };
    const Case cases[] = {
        {"月 3 from 30 Nov: the day clamps to the end of February", "月", 3, day(2024, 2, 29)},
        {"年 is 12 months a year", "年", 2, day(2025, 11, 30)},
        {"周", "周", "2", day(2023, 12, 14)},
        {"天", "天", 1, day(2023, 12, 1)},
        {"ENDQTY that is no integer counts 0", "月", "三", day(2023, 11, 30)},
        {"指定时间: the level's own date", "指定时间", 0, own},
        {"永久: no end", "永久", 9, Value::null()},
        {"empty: no end", "", 9, Value::null()},
        {"anything else leaves the date alone", "季", 1, std::nullopt},
    };
    for (const Case &c : cases)
        EXPECT_EQ(LevelEndDate(c.type, c.qty, nov30, own), c.expected) << c.why;
}

// ShopName has to be in Params before open, because the default of REMARK is looked up there while
// the new row is filled.
TEST_F(BaseEditTest, NewRowGetsIdDefaultsAndCaption)
{
    Params->Insert("ShopName", "总店");
    TfrmBaseEdit *form = open("T_L_AREA");
    ASSERT_TRUE(form);
    EXPECT_FALSE(form->bEdit);
    EXPECT_EQ(form->windowTitle(), "区域--新增");
    // The condition is never true, so the select brings the columns without a row, and the new row
    // is added to that empty set.
    EXPECT_TRUE(sql.plainTexts().contains("select * from T_L_AREA where 1=2"));
    const QString id = value(form, "ID").toString();
    // 32 hex digits and 4 hyphens make 36 characters.
    EXPECT_EQ(id.size(), 36) << "a new ordered ID; the text default X goes only into an empty column";
    EXPECT_EQ(value(form, "REMARK").toString(), "总店");
    EXPECT_EQ(value(form, "QTY").toInt(), 5);
    EXPECT_DOUBLE_EQ(value(form, "PRICE").toDouble(), 2.5);
    EXPECT_EQ(value(form, "OPENDATE").toDate(), QDate::currentDate());
    EXPECT_EQ(form->findChild<controls::LineEdit *>("edtREMARK")->text(), "总店") << "the editors show the new row";
    EXPECT_EQ(form->width(), 480 + 40) << "MaxX + 40";
    EXPECT_TRUE(form->findChild<QLabel *>("lblCODE"));
}

// A module whose dictionary places no editor opens a window that still holds its buttons
// and says why it is empty, instead of a 40 x 71 sliver.
TEST_F(BaseEditTest, ModuleWithoutLayoutRowsWarnsInAWindowThatHoldsItsButtons)
{
    // Replaces the fixture's module by one with columns but an empty layout; this must come before
    // open, which builds the editors.
    module(
        QStringLiteral("T_L_AREA"), {{"ID", "编号", "STR(36)"}, {"NAME", "区域名称", "STR(50)"}}, {}, areaFields(), {});
    TfrmBaseEdit *form = open("T_L_AREA");
    ASSERT_TRUE(form);
    auto *warning = form->findChild<QLabel *>("lblNoLayout");
    ASSERT_TRUE(warning);
    EXPECT_EQ(warning->text(), "此模块没有设置编辑界面，请先在数据字典中设置字段的编辑位置！");
    form->show();
    EXPECT_TRUE(warning->isVisible());
    // Both buttons have to fit side by side, and the warning must not be cut off on the right.
    EXPECT_GE(form->width(), form->btnOK->width() + form->btnCancel->width());
    EXPECT_GE(form->width(), warning->geometry().right());
    EXPECT_TRUE(form->btnOK->geometry().right() <= form->pnlButtom->width());
    EXPECT_GT(form->height(), form->pnlButtom->height() + warning->height());
    // A picture is saved only when the variable names a target file; the short wait gives the form
    // time to paint.
    const QString target = qEnvironmentVariable("TESMAR_SCREENSHOT_NOLAYOUT");
    if (!target.isEmpty()) {
        QTest::qWait(200);
        EXPECT_TRUE(form->grab().save(target));
    }
}

// TEL is filled because the form refuses a row whose TEL and MOBILE are equal, and two empty
// values count as equal.
TEST_F(BaseEditTest, OkStampsANewRowSavesItAndReturnsItsId)
{
    TfrmBaseEdit *form = open("T_L_AREA");
    set(form, "CODE", "02");
    set(form, "NAME", "包厢");
    set(form, "TEL", "1");
    // Read before the save, to compare it with the ID the form hands back in Params.
    const QString id = value(form, "ID").toString();
    form->btnOKClick();

    EXPECT_EQ(Params->GetString("SelID"), id);
    // The log entry is not counted among the writes, which is why it is looked for in all sent
    // texts further down.
    ASSERT_EQ(writes().size(), 1);
    EXPECT_TRUE(writes()[0].contains("CREATEUSER")) << writes()[0].toStdString();
    EXPECT_TRUE(writes()[0].contains("'0001'"));
    ASSERT_GE(boxes.count(), 1);
    EXPECT_EQ(boxes.last().text, "恭喜，数据保存成功");
    EXPECT_TRUE(
        sql.plainTexts().filter("T_L_LOG").join("").contains("用户进行了[区域--新增]操作，操作的数据为：[包厢]"));
    EXPECT_EQ(form->result(), mrOk);
}

// Stamping an existing row fills gaps only. A1 already has creator 0007, which stays although the
// current user is 0001, while its empty CREATEDATE gets the current time.
TEST_F(BaseEditTest, EditedRowKeepsItsCreatorAndGetsAMissingDate)
{
    TfrmBaseEdit *form = open("T_L_AREA", "A1");
    EXPECT_TRUE(form->bEdit);
    EXPECT_EQ(form->windowTitle(), "区域--编辑");
    EXPECT_EQ(value(form, "QTY").toInt(), 3) << "no defaults for an existing row";
    // Called directly, so the stamped values can be read from the row without a save.
    form->SetValue();
    EXPECT_EQ(value(form, "CREATEUSER").toString(), "0007");
    // The stamp is taken from the running clock, so a few seconds of difference are allowed.
    EXPECT_TRUE(value(form, "CREATEDATE").toDateTime().secsTo(QDateTime::currentDateTime()) < 5);
}

// Each case breaks a single rule: the first has two different numbers but no code, the other two
// have a code but an equal pair. A refused row keeps what was entered, and nothing is sent.
TEST_F(BaseEditTest, ChecksRefuseAndKeepTheRow)
{
    struct Case
    {
        const char *why;
        const char *code;
        const char *tel;
        const char *mobile;
        QString refusal;
    };
    const Case cases[] = {
        {"required column empty", "", "1", "2", "“区域编码”不允许为空！"},
        {"pair both empty", "03", "", "", "手机和电话不允许相同！"},
        {"pair equal", "03", "5", "5", "手机和电话不允许相同！"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.why);
        TfrmBaseEdit *form = open("T_L_AREA");
        set(form, "CODE", c.code);
        set(form, "TEL", c.tel);
        set(form, "MOBILE", c.mobile);
        // Leaves only the boxes that this OK brings up.
        boxes.clear();
        form->btnOKClick();
        EXPECT_EQ(boxes.count(), 1);
        // Guards last(), which needs at least one box; the failed count above is reported without
        // stopping the loop.
        if (boxes.count() > 0) {
            EXPECT_EQ(boxes.last().text, c.refusal);
            EXPECT_EQ(boxes.last().caption, "提示");
        }
        EXPECT_EQ(value(form, "CODE").toString(), c.code) << c.why;
        delete form;
    }
    // Checked once after the loop, so it covers all three refusals.
    EXPECT_TRUE(writes().isEmpty());
}

TEST_F(BaseEditTest, FailedSaveShowsTheRightTextLogsAndKeepsTheEdits)
{
    struct Case
    {
        const char *why;
        QString error;
        QString shown;
    };
    // 50000 is the number SQL Server gives to errors raised with a free text, so the text after it
    // is meant for the user and is shown. A key violation is the server's own wording and is
    // replaced by the general text.
    const Case cases[] = {
        {"a procedure's own error is shown", "SQL State: 42000, SQL Error Code: 50000 区域编码已停用",
            " 区域编码已停用"},
        {"anything else: the general text", "Violation of PRIMARY KEY constraint", "数据保存失败，请联系管理员"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.why);
        // The error is given once only, so the second OK below meets a working server. The pattern
        // allows for a blank in front of the statement.
        sql.onPattern("^ ?Insert into T_L_AREA").error(c.error).times(1);
        TfrmBaseEdit *form = open("T_L_AREA");
        set(form, "CODE", "09");
        set(form, "TEL", "1");
        boxes.clear();
        form->btnOKClick();
        EXPECT_EQ(boxes.count(), 1);
        if (boxes.count() > 0) {
            EXPECT_EQ(boxes.last().kind, MessageKind::Error);
            EXPECT_EQ(boxes.last().caption, "错误");
            EXPECT_EQ(boxes.last().text.trimmed(), c.shown.trimmed());
        }
        // The log keeps the server's full message even where the box shows only the general text.
        EXPECT_TRUE(platform::FromGbk(home.readFile("ErrorLog.txt")).contains(c.error)) << c.why;
        EXPECT_EQ(value(form, "CODE").toString(), "09") << c.why;

        // The fault cleared, the same row saves.
        sql.clearTexts();
        // The texts were cleared just before, so the single write counted here is the retry. It
        // works on the same form, with no value entered again.
        form->btnOKClick();
        EXPECT_EQ(writes().size(), 1) << c.why;
    }
}

// Each column stands for one rule: CODE, NAME and TEL are laid out and copied, REMARK is marked
// NOTCOPY, ADDR has no layout row, and QTY has a default. QTY is saved as 8, yet the new row
// starts again with 5.
TEST_F(BaseEditTest, SaveAndCopyCopiesOnlyLaidOutColumnsWithoutNotCopy)
{
    TfrmBaseEdit *form = open("T_L_AREA");
    set(form, "CODE", "05");
    set(form, "NAME", "露台");
    set(form, "REMARK", "夏季");
    set(form, "ADDR", "顶楼");
    set(form, "TEL", "1");
    set(form, "MOBILE", "2");
    set(form, "QTY", 8);
    // Kept from before the save, because afterwards the form already holds the copy with another
    // ID.
    const QString first = value(form, "ID").toString();
    boxes.clear();
    form->mnuCopySaveNewClick();

    EXPECT_EQ(boxes.count(), 0) << "no information box";
    EXPECT_EQ(writes().size(), 1) << "only the saved row is written";
    EXPECT_FALSE(form->bEdit);
    const QString second = value(form, "ID").toString();
    EXPECT_NE(second, first) << "a new ID";
    EXPECT_EQ(value(form, "CODE").toString(), "05");
    EXPECT_EQ(value(form, "NAME").toString(), "露台");
    EXPECT_EQ(value(form, "TEL").toString(), "1");
    EXPECT_FALSE(value(form, "REMARK").hasValue()) << "NOTCOPY (and its PARAM: default names no value)";
    EXPECT_FALSE(value(form, "ADDR").hasValue()) << "no layout row: not copied";
    EXPECT_EQ(value(form, "QTY").toInt(), 5) << "the default is not overwritten";
    EXPECT_EQ(form->findChild<controls::LineEdit *>("edtNAME")->text(), "露台");

    // The copy is written only by a later save, as a new row.
    sql.clearTexts();
    set(form, "CODE", "06");
    // TEL came along with the copy, so the check on the pair passes without setting it again. The
    // insert must carry the ID the copy was given when it was made.
    form->mnuSaveNewClick();
    ASSERT_EQ(writes().size(), 1);
    EXPECT_TRUE(writes()[0].contains(second));
    EXPECT_TRUE(writes()[0].startsWith("Insert into T_L_AREA"));
}

// The same window turns from editing A1 into adding a row. Unlike save and copy, it carries
// nothing over: CODE is empty and QTY has its default.
TEST_F(BaseEditTest, SaveAndNewFromAnEditedRowOpensANewOne)
{
    TfrmBaseEdit *form = open("T_L_AREA", "A1");
    set(form, "NAME", "大堂");
    form->mnuSaveNewClick();
    ASSERT_EQ(writes().size(), 1);
    // The changed NAME comes first in the set list; the untouched CODE is not in front of it.
    EXPECT_TRUE(writes()[0].startsWith("update T_L_AREA set NAME = '大堂'")) << writes()[0].toStdString();
    EXPECT_FALSE(form->bEdit);
    EXPECT_EQ(form->windowTitle(), "区域--新增");
    EXPECT_EQ(value(form, "QTY").toInt(), 5) << "defaults again";
    EXPECT_TRUE(value(form, "CODE").toString().isEmpty());
}

TEST_F(BaseEditTest, NotEditableModuleHidesTheSaveCommandsOfAnExistingRow)
{
    // The module list is loaded again after its row has changed, because the form goes by the
    // loaded list.
    moduleTable(1);
    LoadDDMod();
    TfrmBaseEdit *edited = open("T_L_AREA", "A1");
    EXPECT_TRUE(edited->btnOK->isHidden());
    EXPECT_FALSE(edited->mnuSaveNew->isVisible());
    TfrmBaseEdit *added = open("T_L_AREA");
    EXPECT_FALSE(added->btnOK->isHidden()) << "new rows can still be added";
}

// The window still opens after a failed select, but its editing area is disabled. OK stays visible
// and answers with the reason, so the user is not left without an explanation.
TEST_F(BaseEditTest, FailedSelectDisablesTheEditingArea)
{
    sql.on("select * from T_L_AREA where ID='GONE'").error("Invalid column name");
    TfrmBaseEdit *form = open("T_L_AREA", "GONE");
    EXPECT_FALSE(form->pnlClient->isEnabled());
    EXPECT_FALSE(form->btnOK->isHidden());
    form->btnOKClick();
    EXPECT_EQ(boxes.last().text, "保存数据失败，原因是：数据集未打开！");
}

// Another user deleted the row after the list showed it: the form says so and opens as a
// failed open, so nothing typed can be saved as a new row without an ID.
TEST_F(BaseEditTest, RowThatNoLongerExistsIsAFailedOpenNeverAnInsert)
{
    // Columns but no row: the select itself succeeds, so the form has to notice the missing row on
    // its own.
    sql.on("select * from T_L_AREA where ID='GONE'").rows(areaFields());
    TfrmBaseEdit *form = open("T_L_AREA", "GONE");
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_EQ(boxes.last().kind, MessageKind::Warning);
    EXPECT_EQ(boxes.last().text, "要编辑的数据已不存在，可能已被其他用户删除！");
    EXPECT_EQ(boxes.last().caption, "提示");
    EXPECT_FALSE(form->pnlClient->isEnabled());

    set(form, "NAME", "新名称");
    // The value is also put in through an editor, the way a user would do it, not only through the
    // row.
    auto *code = form->findChild<controls::LineEdit *>("edtCODE");
    ASSERT_TRUE(code);
    code->setText("09");
    // Both save commands are tried through member pointers, as each must stop at the closed
    // dataset.
    for (const auto &save : {&TfrmBaseEdit::btnOKClick, &TfrmBaseEdit::mnuSaveNewClick}) {
        (form->*save)();
        EXPECT_EQ(boxes.last().text, "保存数据失败，原因是：数据集未打开！");
    }
    EXPECT_TRUE(writes().isEmpty()) << writes().join('\n').toStdString();
    EXPECT_NE(form->result(), mrOk);
    delete form;
}

// The recorder takes the place of the lookup forms, and the functions given to whileOpen play the
// user: they check the request in Params and write the answer there. The editor then moves the ID
// into the row and shows the matching name.
TEST_F(BaseEditTest, LookupOpensByTheModulesBaseAndTakesTheChoice)
{
    FormRecorder forms({"TfrmBEFindTree", "TfrmBEFindList"});
    Params->Insert("bClear", false);
    forms.whileOpen("TfrmBEFindTree", [] {
        EXPECT_EQ(Params->GetString("SelModName"), "T_L_GOODSTYPE");
        EXPECT_EQ(Params->GetString("SelID"), "G1");
        EXPECT_EQ(Params->GetString("AddSQL"), "");
        Params->Insert("SelID", "G2");
    });
    TfrmBaseEdit *form = open("T_L_AREA", "A1");
    auto *lookup = form->findChild<TMycxDBLookupEdit *>("edtT_L_GOODSTYPE_ID");
    ASSERT_TRUE(lookup);
    EXPECT_EQ(lookup->currentText(), "饮料");
    lookup->FBtnControl()->click();
    EXPECT_EQ(forms.opened(), QStringList {"TfrmBEFindTree"}) << "BASE TREE";
    EXPECT_EQ(value(form, "T_L_GOODSTYPE_ID").toString(), "G2");
    EXPECT_EQ(lookup->currentText(), "果汁");

    // With bClear set the column is emptied, whatever SelID still holds.
    forms.whileOpen("TfrmBEFindTree", [] { Params->Insert("bClear", true); });
    lookup->FBtnControl()->click();
    EXPECT_FALSE(value(form, "T_L_GOODSTYPE_ID").hasValue()) << "cleared";

    lookup->setEnabled(false);
    // Called directly, past the disabled button. The count stays at the two openings from before.
    lookup->SelfClick();
    EXPECT_EQ(forms.count("TfrmBEFindTree"), 2) << "a disabled editor opens nothing";
}

// The same row saved directly and through the application server sends the same statements.
TEST_F(BaseEditTest, SaveDataStatementsInBothModes)
{
    // Columns without a value, such as REMARK and MOBILE, are left out of the insert. QTY, PRICE
    // and OPENDATE are there through their defaults, and OPENDATE is sent with its time, so the
    // mask covers it.
    const QStringList expected = {
        "Insert into T_L_AREA(ID,CODE,NAME,QTY,PRICE,OPENDATE,TEL,CREATEDATE,CREATEUSER) "
        "values('<ID>','07','花园','5','2.5','<NOW>','1','<NOW>','0001')",
        "update T_L_AREA set NAME = '大堂',CREATEDATE = '<NOW>' where ID = 'A1'", // its empty date stamped
    };
    // Runs one insert and one update and returns what was sent, so both connections go through
    // exactly the same steps. The new row opened after each save is never written.
    auto saveBoth = [&] {
        TfrmBaseEdit *added = open("T_L_AREA");
        set(added, "CODE", "07");
        set(added, "NAME", "花园");
        set(added, "TEL", "1");
        added->mnuSaveNewClick();
        TfrmBaseEdit *edited = open("T_L_AREA", "A1");
        set(edited, "NAME", "大堂");
        edited->mnuSaveNewClick();
        return masked(writes());
    };
    EXPECT_EQ(saveBoth().join("\n").toStdString(), expected.join("\n").toStdString());

    AppServerPeer peer;
    // The peer answers from the same script as the direct connection, so any difference in the
    // statements comes from the client.
    peer.answerFrom(sql);
    SQLConn->close();
    SQLConn->setDriverName("DataSnap");
    SQLConn->params().setValue("HostName", peer.host());
    SQLConn->params().setValue("Port", QString::number(peer.port()));
    SQLConn->params().setValue("Database", "ACC01");
    SQLConn->params().setValue("ConnectTimeout", "2000");
    SQLConn->setTag(0);
    QString error;
    ASSERT_TRUE(SQLConn->open(&error)) << error.toStdString();
    // Without this the statements of the direct run would be counted again in the second
    // comparison.
    sql.clearTexts();
    EXPECT_EQ(saveBoth().join("\n").toStdString(), expected.join("\n").toStdString());
    // The global proxy belongs to the connection made for this test and must not outlive its peer.
    delete ServerProxy;
    ServerProxy = nullptr;
}

TEST_F(BaseEditTest, MemberLevelSetsTheEndDateOfANewMemberOnly)
{
    // A level of three months. The scripted select is tied to the ID L3M, so the end date can only
    // come from this row.
    sql.on("select * from T_L_CLIENTLEVEL where ID='L3M'")
        .rows({{"ID", FieldType::WideString}, {"ENDTYPE", FieldType::WideString}, {"ENDQTY", FieldType::Integer},
                  {"ENDDATE", FieldType::TimeStamp}},
            {{"L3M", "月", 3, Value::null()}});
    TfrmBaseEdit *added = open("T_L_CLIENT");
    set(added, "T_L_CLIENTLEVEL_ID", "L3M");
    // Setting the level is enough to fill the date; no save is needed.
    EXPECT_EQ(value(added, "ENDDATE").toDate(), QDate::currentDate().addMonths(3));
    set(added, "T_L_CLIENTLEVEL_ID", Value::null());
    EXPECT_FALSE(value(added, "ENDDATE").hasValue()) << "no level: no end date";

    TfrmBaseEdit *edited = open("T_L_CLIENT", "C1");
    set(edited, "T_L_CLIENTLEVEL_ID", "L3M");
    EXPECT_FALSE(value(edited, "ENDDATE").hasValue()) << "an existing member keeps its date";
}

TEST_F(BaseEditTest, LostCardNumbersAreRefused)
{
    // Answers that T_L_CHANGERECORD has a LIMIT column, on which the select for lost cards below
    // filters.
    sql.on("select 1 from [syscolumns] where id=object_id('T_L_CHANGERECORD') and name='LIMIT'")
        .rows({{"X", FieldType::Integer}}, {{1}});
    sql.onPattern("^SELECT 1 FROM T_L_CHANGERECORD with \\(nolock\\) WHERE LIMIT=1 AND \\(OLDCODE='8002'")
        .rows({{"X", FieldType::Integer}}, {{1}});
    TfrmBaseEdit *form = open("T_L_CLIENT");
    set(form, "CODE", "8002");
    EXPECT_FALSE(form->CheckSaveSelf());
    EXPECT_EQ(LastErrMsg, "该卡号已经挂失，不能再次使用！");
    set(form, "CODE", "8003");
    EXPECT_TRUE(form->CheckSaveSelf());
    // A test that cannot be run keeps the card out.
    sql.onPattern("OLDCODE='8004'").error("Invalid object name");
    set(form, "CODE", "8004");
    EXPECT_FALSE(form->CheckSaveSelf());
    EXPECT_EQ(LastErrMsg, ReadFailMsg);
}

// The button needs both a member module and UseIC: the area form lacks the first, the last form
// the second. Without the reader the card number can be typed again, because the editor is no
// longer read-only.
TEST_F(BaseEditTest, CardButtonShowsOnlyForMembersWithTheReader)
{
    // Both options are set before open, where the form decides on the button and on the CODE
    // editor.
    AppInfo->Insert("AppType", "QZ_TESMAR");
    AccOpt->Insert("UseIC", 1);
    TfrmBaseEdit *member = open("T_L_CLIENT");
    EXPECT_FALSE(member->btnIC->isHidden());
    EXPECT_TRUE(member->findChild<controls::LineEdit *>("edtCODE")->isReadOnly())
        << "card numbers come from the reader";
    TfrmBaseEdit *area = open("T_L_AREA");
    EXPECT_TRUE(area->btnIC->isHidden());
    AccOpt->Insert("UseIC", 0);
    TfrmBaseEdit *without = open("T_L_CLIENT");
    EXPECT_TRUE(without->btnIC->isHidden());
    EXPECT_FALSE(without->findChild<controls::LineEdit *>("edtCODE")->isReadOnly());
}

// A user opens the form by class name, types a Chinese name and presses OK.
TEST_F(BaseEditTest, TypedRowIsSavedFromTheModalForm)
{
    // The form is opened by its class name only, so the module and the empty ID that asks for a
    // new row have to travel in Params.
    Params->Insert("ModName", "T_L_AREA");
    Params->Insert("SelID", "");
    RunOnNextModal([this](QWidget *dialog) {
        auto *code = dialog->findChild<controls::LineEdit *>("edtCODE");
        auto *name = dialog->findChild<controls::LineEdit *>("edtNAME");
        auto *tel = dialog->findChild<controls::LineEdit *>("edtTEL");
        code->setFocus();
        TypeText(code, "08");
        TypeText(name, "贵宾室");
        TypeText(tel, "8");
        dialog->findChild<QToolButton *>("btnOK")->click();
        // A dialog that is still open has refused the row. It is closed here because
        // ShowModalByName would otherwise never return and the test would hang.
        if (dialog->isVisible()) {
            ADD_FAILURE() << "still open: " << boxes.last().text.toStdString();
            dialog->close();
        }
    });
    EXPECT_TRUE(ShowModalByName("TfrmBaseEdit"));
    EXPECT_EQ(Params->GetInteger("ModalResult"), 1);
    ASSERT_EQ(writes().size(), 1);
    EXPECT_TRUE(writes()[0].contains("'贵宾室'"));
    // The ID handed back to the caller is the one that was written.
    EXPECT_TRUE(writes()[0].contains(Params->GetString("SelID")));
}

TEST_F(BaseEditTest, ScreenshotWhenAsked)
{
    const QString target = qEnvironmentVariable("TESMAR_SCREENSHOT");
    if (target.isEmpty())
        GTEST_SKIP() << "TESMAR_SCREENSHOT not set";
    // The screenshot is taken with the colour for required columns switched on, so both options
    // are set before the form is built.
    AccOpt->Insert("ColorIsNotNull", 1);
    AccOpt->Insert("NotNullColor", 0xC0FFFF);
    TfrmBaseEdit *form = open("T_L_AREA", "A1");
    form->show();
    QTest::qWait(200);
    EXPECT_TRUE(form->grab().save(target));
}

// Two clicks on one form: the first finds only an IC card, the second also an ID card, whose
// number wins over the one already in CODE. NAME, SEX and BIRTHDAY have no editor in this layout,
// so they are read from the row.
TEST_F(BaseEditTest, CardButtonReadsTheIcCardThenTheIdCard)
{
    QTemporaryDir runtime;
    // Kept so that it can be put back at the end, as the environment belongs to the whole process
    // and later tests would see the temporary folder.
    const QByteArray oldRuntime = qgetenv("XDG_RUNTIME_DIR");
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime.path()));
    module("T_L_CLIENT", {{"ID", "编号", "STR(36)"}, {"CODE", "卡号", "STR(20)"}, {"NAME", "姓名", "STR(50)"}},
        {{"CODE", "卡号", "DBEDIT", 1, 1}},
        {{"ID", FieldType::WideString, 36}, {"CODE", FieldType::WideString, 20}, {"NAME", FieldType::WideString, 50},
            {"SEX", FieldType::WideString, 4}, {"ADDRESS", FieldType::WideString, 100},
            {"CARDNO", FieldType::WideString, 20}, {"BIRTHDAY", FieldType::TimeStamp, 0}},
        {});
    SimulatedCardReader ic;
    // 28 zeros and 4 digits fill a block of 32 hex digits, which is 16 bytes. The form shows 8009,
    // so the leading zeros are dropped.
    ic.setBlockHex(CardNoBlock, QByteArray(28, '0') + "8009");
    ASSERT_TRUE(OpenCardReader());
    SimulatedIdCardReader id;
    id.setCardPresent(false);
    ASSERT_TRUE(OpenIDReader());
    TfrmBaseEdit *form = open("T_L_CLIENT");

    form->btnICClick();
    EXPECT_EQ(value(form, "CODE").toString(), "8009") << "no ID card: the IC number";

    IdCardFields card;
    card.name = "张三";
    card.sex = "1";
    // Year, month and day without separators; the row gets 4 July 1980. The sex code 1 is likewise
    // turned into its text.
    card.birthday = "19800704";
    card.address = "北京市东城区";
    card.idNumber = "11010119800704123X";
    id.setWzFile(card.toWzFile());
    id.setCardPresent(true);
    form->btnICClick();
    EXPECT_EQ(value(form, "CODE").toString(), "11010119800704123X") << "the ID-card number replaces it";
    EXPECT_EQ(value(form, "NAME").toString(), "张三");
    EXPECT_EQ(value(form, "SEX").toString(), "男");
    EXPECT_EQ(value(form, "BIRTHDAY").toDate(), QDate(1980, 7, 4));
    EXPECT_EQ(form->findChild<controls::LineEdit *>("edtCODE")->text(), "11010119800704123X");
    qputenv("XDG_RUNTIME_DIR", oldRuntime);
}

TEST_F(BaseEditTest, ProvinceChoiceRefillsTheCities)
{
    module("T_L_CLIENT",
        {{"ID", "编号", "STR(36)"}, {"PROVINCE", "省份", "STR(20)"}, {"CITY", "城市", "STR(20)"},
            {"PASSWORD", "密码", "STR(20)"}},
        {{"PROVINCE", "省份", "DBCOMBOBOX", 1, 1}, {"CITY", "城市", "DBCOMBOBOX", 2, 1},
            {"PASSWORD", "密码", "DBEDIT", 1, 2}},
        {{"ID", FieldType::WideString, 36}, {"PROVINCE", FieldType::WideString, 20},
            {"CITY", FieldType::WideString, 20}, {"PASSWORD", FieldType::WideString, 20}},
        {});
    sql.on("select * from T_L_PROVINCE")
        .rows({{"proID", FieldType::Integer}, {"proName", FieldType::WideString}}, {{1, "浙江"}, {2, "江苏"}});
    // The exact statement expected for 江苏. The cities are scripted for this text alone, so a query
    // for another province would not bring the two rows.
    const QString cities = "select cityName from T_L_CITY where proID in (select proID from T_L_PROVINCE where "
                           "proName='江苏')";
    sql.on(cities).rows({{"cityName", FieldType::WideString}}, {{"南京"}, {"苏州"}});
    TfrmBaseEdit *form = open("T_L_CLIENT");
    auto *province = form->findChild<QComboBox *>("edtPROVINCE");
    auto *city = form->findChild<QComboBox *>("edtCITY");
    ASSERT_EQ(province->count(), 2);
    // Index 1 is 江苏, the second province; the change of the selection alone triggers the query.
    province->setCurrentIndex(1);
    EXPECT_TRUE(sql.plainTexts().contains(cities));
    ASSERT_EQ(city->count(), 2);
    EXPECT_EQ(city->itemText(1), "苏州");
    EXPECT_EQ(form->findChild<QLineEdit *>("edtPASSWORD")->echoMode(), QLineEdit::Password);

    // A city typed into the editable list is saved although OK never took the focus.
    form->show();
    QApplication::setActiveWindow(form);
    city->lineEdit()->setFocus();
    city->lineEdit()->clear();
    // 无锡 is not among the two listed cities, so free text has to reach the row as well as a choice
    // from the list.
    TypeText(city->lineEdit(), "无锡");
    form->btnOKClick();
    ASSERT_EQ(writes().size(), 1);
    EXPECT_TRUE(writes()[0].contains("'无锡'")) << writes()[0].toStdString();
}
