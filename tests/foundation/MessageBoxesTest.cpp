/*
 * Checks what the message helpers hand on for display: kind, text, caption, buttons and default
 * button. A MessageRecorder created before the call collects the messages and, for questions,
 * supplies the scripted answers. ShowError alone is expected to edit its text.
 */
#include "foundation/MessageBoxes.h"
#include "tests/support/MessageRecorder.h"

#include <gtest/gtest.h>

using platform::MessageButton;
using platform::MessageKind;

namespace {

TEST(MessageBoxes, ShowErrorRemovesTheFirstUserErrorPrefixOnly)
{
    // The prefix is looked for anywhere in the text and in any letter case, but cut once: "prefix
    // A prefix B" keeps its second prefix.
    const struct
    {
        const char *name;
        QString text;
        QString shown;
    } rows[] = {
        {"prefix then message", QStringLiteral("SQL State: 42000, SQL Error Code: 50000卡号不存在"),
            QStringLiteral("卡号不存在")},
        {"any letter case", QStringLiteral("sql state: 42000, sql error code: 50000余额不足"),
            QStringLiteral("余额不足")},
        {"second occurrence stays",
            QStringLiteral("SQL State: 42000, SQL Error Code: 50000A SQL State: 42000, SQL Error Code: 50000B"),
            QStringLiteral("A SQL State: 42000, SQL Error Code: 50000B")},
        {"inside the text", QStringLiteral("出错：SQL State: 42000, SQL Error Code: 50000X"),
            QStringLiteral("出错：X")},
        {"no prefix", QStringLiteral("数据保存失败"), QStringLiteral("数据保存失败")},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        MessageRecorder recorder;
        ShowError(row.text, QStringLiteral("错误"));
        EXPECT_EQ(recorder.count(), 1);
        // EXPECT_EQ does not stop the row, so last() must not be reached without a message.
        if (recorder.count() == 0)
            continue;
        EXPECT_EQ(recorder.last().kind, MessageKind::Error);
        EXPECT_EQ(recorder.last().caption, QStringLiteral("错误"));
        EXPECT_EQ(recorder.last().text, row.shown);
        EXPECT_EQ(recorder.last().buttons, platform::OkOnly);
    }
}

TEST(MessageBoxes, InfoAndWarnShowTheirTextUnchanged)
{
    MessageRecorder recorder;
    // The text starts with the very prefix that ShowError cuts, so a shared clean-up step would
    // show here.
    const QString text = QStringLiteral("SQL State: 42000, SQL Error Code: 50000保存成功");
    ShowInfo(text, QStringLiteral("提示"));
    ShowWarn(text, QStringLiteral("提示"));
    // ASSERT, because the next lines index both messages.
    ASSERT_EQ(recorder.count(), 2);
    EXPECT_EQ(recorder.messages()[0].kind, MessageKind::Information);
    EXPECT_EQ(recorder.messages()[1].kind, MessageKind::Warning);
    for (const auto &m : recorder.messages()) {
        EXPECT_EQ(m.text, text);
        EXPECT_EQ(m.caption, QStringLiteral("提示"));
    }
}

TEST(MessageBoxes, QuestionsAreWarningBoxesWithTheirDefaults)
{
    MessageRecorder recorder;
    // Answers are used up in call order: Yes for the deletion, No for going on, Cancel for
    // leaving.
    recorder.script({MessageButton::Yes, MessageButton::No, MessageButton::Cancel});
    // The third argument moves the default button to No; without it, as in the next question, the
    // default is Yes.
    EXPECT_TRUE(AskYesNo(QStringLiteral("确定删除吗？"), QStringLiteral("提示"), true));
    EXPECT_EQ(recorder.last().kind, MessageKind::Warning);
    EXPECT_EQ(recorder.last().buttons, platform::YesNo);
    EXPECT_EQ(recorder.last().defaultButton, MessageButton::No);
    EXPECT_FALSE(AskYesNo(QStringLiteral("继续？")));
    EXPECT_EQ(recorder.last().caption, QStringLiteral("提示"));
    EXPECT_EQ(recorder.last().defaultButton, MessageButton::Yes);
    EXPECT_FALSE(AskOkCancel(QStringLiteral("退出？")));
    EXPECT_EQ(recorder.last().buttons, platform::OkCancel);
}

} // namespace
