/*
 * Checks window messages carried by Qt events. A widget is addressed by a number: PostMessage
 * queues a message for it, while SendMessage delivers at once and returns the widget's result.
 * Receiver records what arrives and answers with ten times wParam, so its answer differs from the
 * 0 that a dead handle gives. The tests call sendPostedEvents themselves, since no event loop
 * runs.
 */
#include "platform/WindowMessages.h"

#include <QCoreApplication>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

class Receiver : public QWidget
{
public:
    struct Message
    {
        int message;
        platform::WParam wParam;
        platform::LParam lParam;
    };
    QList<Message> received;

protected:
    bool event(QEvent *e) override
    {
        if (e->type() == platform::WindowMessageEvent::eventType()) {
            auto *m = static_cast<platform::WindowMessageEvent *>(e);
            received.append({m->message(), m->wParam(), m->lParam()});
            m->setResult(m->wParam() * 10);
            return true;
        }
        return QWidget::event(e);
    }
};

TEST(WindowMessages, ConstantsKeepTheirValues)
{
    EXPECT_EQ(platform::WM_USER, 0x400);
    EXPECT_EQ(platform::UM_CALLFORM, 0x400);
    EXPECT_EQ(platform::UM_MAINCMD, 0x401);
    EXPECT_EQ(platform::UM_TERMINATE, 0x402);
    EXPECT_EQ(platform::UM_PLAYRECORD, 0x403);
    EXPECT_EQ(platform::UM_DIAL, 0x464);
    EXPECT_EQ(platform::UM_RELOADOPT, 0x4C8);
    EXPECT_EQ(platform::UM_SENDSMS, 0x52C);
    EXPECT_EQ(platform::UM_USBCOMMAND, 0x70B);
    EXPECT_EQ(platform::UM_SAVEPRINTTEMPLATE, 0x7E8);
}

TEST(WindowMessages, HandleIsStableAndLeadsBackToItsWidget)
{
    Receiver a;
    Receiver b;
    const platform::WindowHandle ha = platform::HandleOf(&a);
    EXPECT_NE(ha, 0);
    EXPECT_EQ(platform::HandleOf(&a), ha);
    EXPECT_NE(platform::HandleOf(&b), ha);
    EXPECT_EQ(platform::WidgetOf(ha), &a);
    // 0 stands for no widget, so a real handle must differ from it.
    EXPECT_EQ(platform::HandleOf(nullptr), 0);
}

TEST(WindowMessages, PostQueuesAndSendDeliversAtOnce)
{
    Receiver r;
    const platform::WindowHandle h = platform::HandleOf(&r);
    EXPECT_TRUE(platform::PostMessage(h, platform::UM_MAINCMD, 1, 1));
    // Still empty, since posting only queues the event.
    EXPECT_TRUE(r.received.isEmpty());
    QCoreApplication::sendPostedEvents(&r);
    ASSERT_EQ(r.received.size(), 1);
    EXPECT_EQ(r.received[0].message, platform::UM_MAINCMD);
    EXPECT_EQ(r.received[0].wParam, 1);
    EXPECT_EQ(r.received[0].lParam, 1);

    // Receiver answers 7 * 10, which shows that its result came back through the call.
    EXPECT_EQ(platform::SendMessage(h, platform::UM_SAVEPRINTTEMPLATE, 7, 0), 70);
    ASSERT_EQ(r.received.size(), 2);
    EXPECT_EQ(r.received[1].message, platform::UM_SAVEPRINTTEMPLATE);
}

TEST(WindowMessages, DeadHandleIsIgnored)
{
    auto *r = new Receiver;
    const platform::WindowHandle h = platform::HandleOf(r);
    delete r;
    EXPECT_EQ(platform::WidgetOf(h), nullptr);
    EXPECT_FALSE(platform::PostMessage(h, platform::UM_MAINCMD, 1, 1));
    EXPECT_EQ(platform::SendMessage(h, platform::UM_MAINCMD, 1, 1), 0);
    EXPECT_FALSE(platform::PostMessage(123456789, platform::UM_MAINCMD));

    // Posted, then destroyed before delivery: nothing reaches a dead widget.
    auto *late = new Receiver;
    EXPECT_TRUE(platform::PostMessage(platform::HandleOf(late), platform::UM_TERMINATE));
    delete late;
    // Qt drops the events still queued for an object when it is destroyed, so none is left to
    // deliver.
    QCoreApplication::sendPostedEvents();
    // A fresh widget never inherits an old handle.
    Receiver fresh;
    // The new widget may lie at the address of the deleted one, so a handle must not simply follow
    // from the address.
    EXPECT_NE(platform::HandleOf(&fresh), h);
}

} // namespace
