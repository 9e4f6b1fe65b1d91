/*
 * Tests the dialog that adds or edits a member's service record, from opening it to the statement
 * it saves. open() passes the member and record ids through Params: an empty record id starts a
 * new row, and V1 loads the scripted one. The tests type a remark, click a button and filter the
 * recorded statements for writes to the service table. Typing has to go through typeRemark(),
 * since the memo hands its text to the row when it loses the focus.
 */
#include "controls/DateEdit.h"
#include "controls/MemoEdit.h"
#include "foundation/AppVar.h"
#include "foundation/DBPackage.h"
#include "members/F_SaveService.h"
#include "platform/FormRegistry.h"
#include "platform/MemDataSet.h"
#include "tests/members/MembersFixture.h"

#include <QApplication>
#include <QDateTime>
#include <QPushButton>

#include <memory>

using platform::FieldType;

namespace {

// Member C1 with the service record V1; the dialog as the member record opens it.
class SaveServiceTest : public MembersTest
{
protected:
    void SetUp() override
    {
        MembersTest::SetUp();
        AppInfo->Insert("USERID", "0001");
        const QList<platform::FieldDef> fields = {{"ID", FieldType::String, 36},
            {"T_L_CLIENT_ID", FieldType::String, 36}, {"SERVICETIME", FieldType::DateTime},
            {"REMARK", FieldType::WideString, 500}, {"CREATEUSER", FieldType::String, 20}};
        // The condition 1=2 matches nothing, so this answer delivers just the field layout on
        // which a new record is built.
        session.sql.on("select * from T_L_SERVICE WHERE 1=2").rows(fields);
        // The record was created by 0002 while the signed-in user is 0001, so the two cannot be
        // confused.
        session.sql.on("select * from T_L_SERVICE WHERE ID='V1'")
            .rows(fields, {{"V1", "C1", QDateTime(QDate(2026, 3, 1), QTime(9, 30)), "洗车", "0002"}});
        session.sql.columns("T_L_SERVICE", {"ID", "T_L_CLIENT_ID", "SERVICETIME", "REMARK", "CREATEUSER"});
        session.sql.clearTexts();
    }
    // Creates the dialog by its registered name, as the program does. The form is kept in m_form,
    // so a second call deletes the earlier one and its pointer becomes invalid.
    TfrmF_SaveService *open(const QString &serviceId)
    {
        Params->Insert("Service_ClientID", "C1");
        Params->Insert("Service_ID", serviceId);
        QString error;
        auto *form
            = qobject_cast<TfrmF_SaveService *>(platform::CreateFormByName("TfrmF_SaveService", nullptr, &error));
        EXPECT_TRUE(form) << error.toStdString();
        form->setReleasedByCaller(true);
        form->show();
        m_form.reset(form);
        return form;
    }
    // The memo typed into as the operator does: it writes its text when the focus leaves.
    static void typeRemark(TfrmF_SaveService *form, const QString &text)
    {
        // Qt gives a widget the focus only inside the active window. Without this line the memo
        // might never have the focus, and so would never lose it and write its text.
        QApplication::setActiveWindow(form);
        form->mmoREMARK->setFocus();
        form->mmoREMARK->setPlainText(text);
        // setPlainText() clears the modified mark that real typing would set, so it is put back by
        // hand.
        form->mmoREMARK->document()->setModified(true);
    }
    QStringList saves() const
    {
        QStringList out;
        for (const QString &sent : session.sql.plainTexts()) {
            const QString t = sent.trimmed();
            // Compared without regard to case, because the insert is sent as "Insert into" while
            // the prefix here is in lower case.
            if (t.startsWith("insert into T_L_SERVICE", Qt::CaseInsensitive)
                || t.startsWith("update T_L_SERVICE", Qt::CaseInsensitive))
                out << t;
        }
        return out;
    }

    std::unique_ptr<TfrmF_SaveService> m_form;
};

} // namespace

TEST_F(SaveServiceTest, NewRecordKeepsTheOpeningTimeAndItsMember)
{
    // The opening is bracketed with a millisecond to spare on each side, so a time equal to either
    // clock reading still passes.
    const QDateTime before = QDateTime::currentDateTime().addMSecs(-1);
    auto *form = open(QString());
    const QDateTime after = QDateTime::currentDateTime().addMSecs(1);
    EXPECT_EQ(form->windowTitle(), "服务记录--新增");
    platform::MemDataSet *row = form->pData->qry;
    const QDateTime opened = row->value("SERVICETIME").toDateTime();
    EXPECT_TRUE(opened >= before && opened <= after);
    // The new ID has the full 36 characters of its field and exists as soon as the dialog opens,
    // before anything is saved.
    EXPECT_EQ(row->value("ID").toString().size(), 36);
    EXPECT_EQ(row->value("T_L_CLIENT_ID").toString(), "C1");
    EXPECT_EQ(row->value("CREATEUSER").toString(), "0001");
    typeRemark(form, "修剪指甲");
    form->btnOK->click();

    ASSERT_EQ(boxes.count(), 1);
    EXPECT_EQ(boxes.last().text, "数据保存成功！");
    EXPECT_EQ(form->result(), mrOk);
    const QStringList texts = saves();
    ASSERT_EQ(texts.size(), 1) << session.sql.plainTexts().join("\n").toStdString();
    EXPECT_TRUE(texts[0].contains("修剪指甲")) << texts[0].toStdString();
    // Compared down to the second, the precision of this text form; the milliseconds of the
    // opening time play no part.
    EXPECT_TRUE(texts[0].contains(opened.toString("yyyy-MM-dd HH:mm:ss"))) << texts[0].toStdString();
    EXPECT_EQ(row->value("SERVICETIME").toDateTime(), opened) << "the time is not reset when saving";
}

TEST_F(SaveServiceTest, EditedRecordSavesOnlyWhatChanged)
{
    auto *form = open("V1");
    EXPECT_EQ(form->windowTitle(), "服务记录--编辑");
    EXPECT_EQ(form->mmoREMARK->toPlainText(), "洗车");
    EXPECT_EQ(form->edtSERVICETIME->value().toDateTime(), QDateTime(QDate(2026, 3, 1), QTime(9, 30)));
    typeRemark(form, "洗车打蜡");
    form->btnOK->click();
    EXPECT_EQ(form->result(), mrOk);
    const QStringList texts = saves();
    ASSERT_EQ(texts.size(), 1);
    // REMARK has to follow directly after "set", so an unchanged field written ahead of it, such
    // as the service time, would fail the check.
    EXPECT_TRUE(texts[0].startsWith("update T_L_SERVICE set REMARK")) << texts[0].toStdString();
    EXPECT_TRUE(texts[0].endsWith("where ID = 'V1'")) << texts[0].toStdString();
}

TEST_F(SaveServiceTest, FailedSaveShowsTheErrorAndStaysOpen)
{
    // The pattern catches the insert of a new record; opening the dialog is not affected by it.
    session.sql.onPattern("Insert into T_L_SERVICE").error("违反主键约束");
    auto *form = open(QString());
    form->btnOK->click();
    // One box and no more: the error must not be followed by the success message.
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_TRUE(boxes.last().text.contains("违反主键约束")) << boxes.last().text.toStdString();
    EXPECT_EQ(boxes.last().caption, "错误");
    EXPECT_TRUE(form->isVisible());
    EXPECT_NE(form->result(), mrOk);
}

TEST_F(SaveServiceTest, CancelWritesNothing)
{
    // The empty id covers a new record and V1 an existing one. Statements are not cleared in
    // between, so the last check covers both rounds.
    for (const char *id : {"", "V1"}) {
        SCOPED_TRACE(id);
        auto *form = open(QString::fromLatin1(id));
        typeRemark(form, "不保存");
        form->btnCancel->click();
        EXPECT_EQ(form->result(), mrCancel);
        EXPECT_EQ(saves(), QStringList());
    }
}
