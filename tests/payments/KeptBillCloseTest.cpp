// A window keeping several bills whose saves are not known to be booked (a sale's checkout
// and its suspension, the timed board's check-in and check-out) asks one question when it
// closes, the one of the first bill it keeps.
#include "foundation/BaseFormStyle.h"
#include "payments/KeptBill.h"
#include "tests/support/MessageRecorder.h"

#include <QApplication>
#include <QTest>

#include <gtest/gtest.h>

using platform::MessageButton;

namespace {

class Counter : public TfrmBaseFormStyle
{
public:
    KeptBill checkout {this, {QStringLiteral("select * from VIW_PRINT_GOODSCOST where ID="), true}};
    KeptBill hangup {this, {QStringLiteral("select * from T_L_HANGUP_NEW where ID=")}};
};

TEST(KeptBillClose, AWindowKeepingSeveralBillsAsksOnce)
{
    struct Case
    {
        const char *why;
        bool checkoutKept;
        bool hangupKept;
        const char *question; // empty: nothing is asked
    };
    const Case cases[] = {
        {"nothing kept", false, false, ""},
        {"the suspension alone", false, true, "上次操作未能确认是否已保存，关闭窗口后将无法核对，确定关闭？"},
        {"both", true, true, "上次结账未能确认是否已保存，关闭窗口后将无法核对，确定关闭？"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.why);
        MessageRecorder boxes;
        auto *window = new Counter;
        window->setReleasedByCaller(true);
        window->show();
        if (c.checkoutKept)
            window->checkout.keep(QStringLiteral("B1"));
        if (c.hangupKept)
            window->hangup.keep(QStringLiteral("H1"));
        const bool asks = *c.question != '\0';
        if (asks) {
            boxes.script({MessageButton::Cancel});
            window->close();
            ASSERT_EQ(boxes.count(), 1);
            EXPECT_EQ(boxes.last().text, QString::fromUtf8(c.question));
            EXPECT_TRUE(window->isVisible());
            boxes.script({MessageButton::Ok});
        }
        window->close();
        EXPECT_EQ(boxes.count(), asks ? 2 : 0);
        EXPECT_FALSE(window->isVisible());
        delete window;
    }
}

} // namespace
