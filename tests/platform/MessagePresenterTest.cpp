/*
 * Tests platform::PresentMessage in two ways: with a real message box, answered from inside by a
 * ModalDriver, and with a MessageRecorder that takes the box's place and answers by itself. In
 * both ways the helper must be constructed before the call, since PresentMessage returns only once
 * it has an answer. The recorder is not passed to anything: constructing it puts it in force, and
 * leaving its scope brings back what was there before.
 */
#include "platform/MessagePresenter.h"
#include "tests/support/MessageRecorder.h"
#include "tests/support/ModalDriver.h"

#include <QAbstractButton>
#include <QMessageBox>
#include <QPushButton>

#include <gtest/gtest.h>

using platform::MessageButton;
using platform::MessageKind;
using platform::MessageRequest;

namespace {

TEST(MessagePresenter, QuestionBoxShowsItsTextAndReturnsTheButtonPressed)
{
    MessageRequest request;
    request.kind = MessageKind::Warning;
    request.caption = QStringLiteral("提示");
    request.text = QStringLiteral("确定要删除吗？");
    request.buttons = platform::YesNo;
    request.defaultButton = MessageButton::No;

    QString caption, text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    bool noIsDefault = false;
    // The callback runs while PresentMessage is still waiting, so what the box shows is copied
    // into locals and compared after the call. A failed ASSERT_TRUE in here leaves only the
    // lambda, not the test.
    ModalDriver driver([&](QWidget *dialog) {
        auto *box = qobject_cast<QMessageBox *>(dialog);
        ASSERT_TRUE(box);
        caption = box->windowTitle();
        text = box->text();
        icon = box->icon();
        noIsDefault = static_cast<QAbstractButton *>(box->defaultButton()) == box->button(QMessageBox::No);
        // Yes is pressed although No is the default, so an answer that merely echoed the default
        // would fail.
        box->button(QMessageBox::Yes)->click();
    });
    EXPECT_EQ(platform::PresentMessage(request), MessageButton::Yes);
    EXPECT_TRUE(driver.ran());
    EXPECT_EQ(caption, request.caption);
    EXPECT_EQ(text, request.text);
    EXPECT_EQ(icon, QMessageBox::Warning);
    EXPECT_TRUE(noIsDefault);
}

TEST(MessagePresenter, BoxClosedWithoutAButtonAnswersCancel)
{
    MessageRequest request;
    request.kind = MessageKind::Question;
    request.buttons = platform::OkCancel;
    ModalDriver driver([](QWidget *dialog) { dialog->close(); });
    EXPECT_EQ(platform::PresentMessage(request), MessageButton::Cancel);
}

TEST(MessageRecorder, RecordsBoxesAndAnswersQuestionsFromItsScript)
{
    MessageRecorder recorder;
    // Two answers serve three questions below. The error box shown first takes none of them, so No
    // is still there for the first question.
    recorder.script({MessageButton::No, MessageButton::Yes});
    MessageRequest info {MessageKind::Error, QStringLiteral("错误"), QStringLiteral("失败"), platform::OkOnly};
    MessageRequest question {MessageKind::Warning, QStringLiteral("提示"), QStringLiteral("继续？"), platform::YesNo};
    EXPECT_EQ(platform::PresentMessage(info), MessageButton::Ok);
    EXPECT_EQ(platform::PresentMessage(question), MessageButton::No);
    EXPECT_EQ(platform::PresentMessage(question), MessageButton::Yes);
    // Beyond the script: the question's default, else its first button.
    question.defaultButton = MessageButton::No;
    EXPECT_EQ(platform::PresentMessage(question), MessageButton::No);
    // One error box and three questions, the unscripted one included.
    ASSERT_EQ(recorder.count(), 4);
    EXPECT_EQ(recorder.messages()[0].kind, MessageKind::Error);
    EXPECT_EQ(recorder.messages()[0].caption, QStringLiteral("错误"));
    EXPECT_EQ(recorder.messages()[0].text, QStringLiteral("失败"));
}

TEST(MessageRecorder, NestedRecordersRestoreThePreviousPresenter)
{
    MessageRecorder outer;
    {
        MessageRecorder inner;
        platform::PresentMessage({MessageKind::Information, QString(), QStringLiteral("a")});
        EXPECT_EQ(inner.count(), 1);
    }
    platform::PresentMessage({MessageKind::Information, QString(), QStringLiteral("b")});
    // Only "b" reached the outer recorder; "a" went to the inner one alone.
    ASSERT_EQ(outer.count(), 1);
    EXPECT_EQ(outer.last().text, QStringLiteral("b"));
}

} // namespace
