#pragma once

#include "foundation/AppVar.h"
#include "foundation/BagKeys.h"
#include "foundation/FormOpen.h"
#include "payments/AppKeyFile.h"
#include "payments/PaymentsForms.h"
#include "platform/GbkCodec.h"
#include "tests/support/DirectSession.h"
#include "tests/support/HttpPeer.h"
#include "tests/support/ManualPayClock.h"
#include "tests/support/MessageRecorder.h"
#include "tests/support/OpensslKey.h"

#include <QApplication>
#include <QLabel>
#include <QRegularExpression>

#include <gtest/gtest.h>

// The decoded fields of a form body, in order.
inline QList<QPair<QString, QString>> FormFields(const QByteArray &body)
{
    QList<QPair<QString, QString>> fields;
    for (const QByteArray &pair : body.split('&')) {
        const qsizetype equals = pair.indexOf('=');
        const auto decode = [](QByteArray part) {
            return QString::fromUtf8(QByteArray::fromPercentEncoding(part.replace('+', ' ')));
        };
        fields.append({decode(pair.left(equals)), decode(pair.mid(equals + 1))});
    }
    return fields;
}

// The payment windows registered for real, a direct session on the SQL double in a
// fresh program folder, the pace on a manual clock, and message boxes recorded. What
// a window showed in its status line is collected at each paint step.
class MobilePayTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        RegisterPaymentsForms();
        SetPayClock(&clock);
        AccOpt->Clear();
        AppInfo->Insert(BagKey::UserID, QStringLiteral("U1"));
        AppInfo->Insert(BagKey::T_L_SHOP_ID, QStringLiteral("S1"));
        AppInfo->Insert(QStringLiteral("CODE"), QStringLiteral("E01"));
        clock.onPump = [this] {
            QWidget *window = QApplication::activeModalWidget();
            if (auto *info = window ? window->findChild<QLabel *>(QStringLiteral("lblInfo")) : nullptr) {
                if (statuses.isEmpty() || statuses.last() != info->text())
                    statuses << info->text();
                // A checkout that opens a payment window may be the modal one still.
                if (auto *amount = window->findChild<QLabel *>(QStringLiteral("lblAMT")))
                    shownAmount = amount->text();
            }
        };
    }
    void TearDown() override
    {
        // Whatever happened, no secret of the merchant reaches the error log or a box.
        const QString log = errorLog();
        QStringList shown;
        for (const auto &message : boxes.messages())
            shown << message.text;
        for (const QString &secret : secrets()) {
            EXPECT_FALSE(log.contains(secret)) << "secret in ErrorLog.txt";
            EXPECT_FALSE(shown.join(QLatin1Char('\n')).contains(secret)) << "secret in a box";
        }
        SetPayClock(nullptr);
        AccOpt->Clear();
    }

    virtual QStringList secrets() const { return {}; }

    // Config.ini [Pay] with the lines given; the gateways' peer is trusted as its authority.
    void payConfig(const QString &lines, const HttpPeer &trusted)
    {
        session.dir.writeFile(QStringLiteral("Config.ini"),
            (QLatin1String("[Pay]\r\nCAFile=") + trusted.certFile() + QLatin1String("\r\n") + lines).toUtf8());
    }

    // Opens the window by its class name as the checkout dialog and the reports do; the
    // modal result it left.
    int open(const QString &className)
    {
        statuses.clear();
        EXPECT_TRUE(ShowModalByName(className));
        return Params->GetInteger(BagKey::ModalResult);
    }
    void payArgs(const QString &title, const QString &tradeNo, double amt, const QString &userKey)
    {
        Params->Insert(QStringLiteral("Title"), title);
        Params->Insert(QStringLiteral("TradeNo"), tradeNo);
        Params->Insert(QStringLiteral("Amt"), amt);
        Params->Insert(QStringLiteral("UserKey"), userKey);
        Params->Insert(QStringLiteral("bAlipayReturn"), false);
    }

    QString errorLog() const { return platform::FromGbk(session.dir.readFile(QStringLiteral("ErrorLog.txt"))); }
    QStringList sentLike(const QString &start) const
    {
        return session.sql.plainTexts().filter(
            QRegularExpression(QLatin1Char('^') + QRegularExpression::escape(start)));
    }
    QStringList warnings() const
    {
        QStringList texts;
        for (const auto &message : boxes.messages())
            texts << message.text;
        return texts;
    }

    DirectSession session;
    MessageRecorder boxes;
    ManualPayClock clock;
    QStringList statuses;
    QString shownAmount; // lblAMT as the window showed it
};
