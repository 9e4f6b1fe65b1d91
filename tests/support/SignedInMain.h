#pragma once

#include "foundation/AppVar.h"
#include "platform/FormRegistry.h"
#include "platform/GbkCodec.h"
#include "shell/F_Main.h"
#include "shell/MainHooks.h"
#include "shell/MainTimers.h"
#include "shell/ShellForms.h"
#include "tests/support/FormRecorder.h"
#include "tests/support/ManualClock.h"
#include "tests/support/MessageRecorder.h"
#include "tests/support/SqlDouble.h"
#include "tests/support/TempProgramDir.h"

#include <QPointer>
#include <QTest>

#include <gtest/gtest.h>

// The program's main window signed in as the built-in administrator on the SQL
// double, its timers on a clock the test ticks by hand. Later screens are stood in
// for by the form recorder (the sign-ins among them, which connect and confirm).
class SignedInMain : public ::testing::Test
{
protected:
    void SetUp() override
    {
        RegisterShellForms();
        for (const char *signIn : {"TfrmF_LoginS", "TfrmF_LoginM"}) {
            forms.add(QString::fromLatin1(signIn));
            forms.whileOpen(QString::fromLatin1(signIn), [] {
                SqlDouble::connect(SQLConn);
                AppInfo->Insert(QStringLiteral("UserID"), QStringLiteral("-1"));
                AppInfo->Insert(QStringLiteral("T_L_SHOP_ID"), QStringLiteral("S1"));
            });
        }
    }
    void TearDown() override
    {
        if (main) {
            main->close();
            delete main.data();
        }
        platform::SetMainWindow(nullptr);
        SetSmsHooks({});
        if (AppInfo) {
            SQLConn->close();
            AppInfo->Clear();
            Params->Clear();
            AccOpt->Clear();
        }
    }

    // configIni: the text of Config.ini; single-machine mode unless it says otherwise.
    void start(const QByteArray &configIni = "[Version]\r\nbSingle=1\r\n")
    {
        dir.writeFile(QStringLiteral("Config.ini"), configIni);
        main = qobject_cast<TfrmF_Main *>(platform::CreateFormByName(QStringLiteral("TfrmF_Main"), nullptr));
        ASSERT_TRUE(main);
        main->timers()->setClock(&clock);
        platform::SetMainWindow(main);
        main->show();
        QTRY_VERIFY_WITH_TIMEOUT(main->bShow, 5000);
        QTRY_VERIFY_WITH_TIMEOUT(clock.isActive(int(MainTimer::Link)), 5000);
        forms.clear();
        sql.clearTexts();
    }

    bool sent(const QString &part) const { return !sql.plainTexts().filter(part).isEmpty(); }
    QString errorLog() const { return platform::FromGbk(dir.readFile(QStringLiteral("ErrorLog.txt"))); }

    TempProgramDir dir;
    SqlDouble sql;
    MessageRecorder boxes;
    FormRecorder forms;
    ManualClock clock {QDateTime(QDate(2026, 3, 1), QTime(9, 0))};
    QPointer<TfrmF_Main> main;
};
