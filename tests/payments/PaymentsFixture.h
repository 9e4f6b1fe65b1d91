#pragma once

#include "dictionary/SysSQL.h"
#include "foundation/AppVar.h"
#include "foundation/BaseFormStyle.h"
#include "payments/PaymentsForms.h"
#include "platform/FieldValue.h"
#include "platform/FormRegistry.h"
#include "tests/support/DictionaryFixture.h"
#include "tests/support/DirectSession.h"
#include "tests/support/MessageRecorder.h"

#include <QMap>
#include <QStringList>
#include <QTimer>

#include <gtest/gtest.h>

// A window opened by name that closes at once with the result its test chose, and
// notes what Params held when it opened.
class StubWindow : public TfrmBaseFormStyle
{
public:
    struct Log
    {
        QStringList opened;
        // A second opening of the same class overwrites these texts, while opened gains another
        // entry.
        QMap<QString, QMap<QString, QString>> seen; // class -> key -> Params text
        QMap<QString, int> results; // class -> modal result (default 2)
    };
    static inline Log log;
    static inline const QStringList watchedKeys = {"TradeNo", "Amt", "UserKey", "bAlipayReturn", "Title", "ClientID",
        "ClientCode", "ClientName", "ModName", "T_L_CLIENT_ID"};

    StubWindow(const QString &className, QWidget *parent)
        : TfrmBaseFormStyle(parent)
        , m_class(className)
    { }

protected:
    // Params is read here and not in the constructor, because the caller fills it between creating
    // the window and showing it.
    void showEvent(QShowEvent *event) override
    {
        TfrmBaseFormStyle::showEvent(event);
        log.opened << m_class;
        for (const QString &key : watchedKeys)
            log.seen[m_class][key] = Params->GetString(key);
        // For this class the client id comes from SysSQLArgs and replaces the Params text the loop
        // has just stored under the same key.
        if (m_class == QLatin1String("TfrmF_CouponClient"))
            log.seen[m_class][QStringLiteral("T_L_CLIENT_ID")] = SysSQLArgs->GetString(QStringLiteral("T_L_CLIENT_ID"));
        // The zero timer puts off closing until the event loop runs, after showEvent has returned.
        // The result is looked up at that point, and a class with no entry is cancelled.
        QTimer::singleShot(0, this, [this] { setModalResult(log.results.value(m_class, mrCancel)); });
    }

private:
    QString m_class;
};

// The payment forms registered, a member session on the SQL double with the catalogue
// entry of the usable-coupon call, and stub windows for the forms the checkout opens.
class PaymentsTest : public ::testing::Test
{
protected:
    static inline const QStringList stubs
        = {"TfrmF_Alipay", "TfrmF_WXPay", "TfrmF_OskelPay", "TfrmF_CheckClientPass", "TfrmF_SetStyle"};

    void SetUp() override
    {
        RegisterPaymentsForms();
        // The name is captured by value because the factory runs long after this loop variable is
        // gone.
        for (const QString &name : stubs)
            platform::RegisterFormClass(name, [name](QWidget *parent) { return new StubWindow(name, parent); });
        StubWindow::log = {};
        AccOpt->Clear();
        SysSQLArgs->Clear();
        using platform::FieldType;
        session.sql.on(QStringLiteral("select * from VIW_TBL_SYS_SQL"))
            .rows({{"CODE", FieldType::String}, {"SQLTYPE", FieldType::String}, {"TVPF", FieldType::String}},
                {{"PRO_USR_GET_COUPON_CANUSE", "P", ""}});
        // The parameter order, client id and then code, is the order in which couponCall writes
        // its two values.
        session.sql.on(QStringLiteral("EXEC PRO_SYS_GetProcInfo 'PRO_USR_GET_COUPON_CANUSE'"))
            .rows({{"参数名", FieldType::WideString}, {"参数类型", FieldType::WideString}},
                {{"@T_L_CLIENT_ID", "nvarchar"}, {"@CODE", "nvarchar"}});
        QString error;
        // A failure here ends SetUp and skips the test body, but TearDown still runs.
        ASSERT_TRUE(LoadSysSQLCatalog(error)) << qPrintable(error);
        // The coupon picker's grid: three dictionary columns, CODE and NAME styled visible.
        DictionaryFixture::setDictionaryNames(AppInfo);
        session.sql.on(DictionaryFixture::ColumnsSQL(CouponModule))
            .rows({{"MOD", FieldType::WideString}, {"COL", FieldType::WideString}, {"LBL", FieldType::WideString},
                      {"TYPE", FieldType::WideString}},
                {{CouponModule, "CODE", "券号", "STR(30)"}, {CouponModule, "NAME", "券名", "STR(50)"},
                    {CouponModule, "AMT", "面额", "INT"}});
        couponStyles({{"CODE", "电子券号", 120, 0}, {"NAME", "名称", 200, 0}, {"AMT", "面额", 60, 1}});
        // Drops the statements recorded while loading the catalogue, so sent() sees just what the
        // test itself causes.
        session.sql.clearTexts();
    }
    void TearDown() override
    {
        for (const QString &name : stubs)
            platform::UnregisterFormClass(name);
        AccOpt->Clear();
        SysSQLArgs->Clear();
        StubWindow::log = {};
    }

    static inline const QString CouponModule = QStringLiteral("VIW_T_L_COUPON_CLIENT");
    struct Style
    {
        const char *col;
        const char *lbl;
        int width;
        int hide;
    };
    // The saved styles of the picker's grid, in SEQ order.
    void couponStyles(const QList<Style> &rows)
    {
        using platform::FieldType;
        QList<QList<platform::Value>> data;
        int seq = 0;
        // The braces evaluate from left to right, so ID and SEQ of a row share one number: the
        // second style gets ID "2" and SEQ 2. The two closing zeros are FIX and FINDFIELD.
        for (const Style &s : rows)
            data.append({QString::number(++seq), CouponModule, s.col, s.lbl, s.width, s.hide, seq, 0, 0});
        session.sql.on(DictionaryFixture::StyleSQL(CouponModule))
            .rows({{"ID", FieldType::WideString}, {"MOD", FieldType::WideString}, {"COL", FieldType::WideString},
                      {"LBL", FieldType::WideString}, {"WIDTH", FieldType::Integer}, {"HIDE", FieldType::Integer},
                      {"SEQ", FieldType::Integer}, {"FIX", FieldType::Integer}, {"FINDFIELD", FieldType::Integer}},
                data);
    }

    // The text must match the statement under test to the letter, including the two spaces after
    // the procedure name. Client "7" without a code gives exec PRO_USR_GET_COUPON_CANUSE  '7', ''.
    static QString couponCall(const QString &clientId, const QString &code = QString())
    {
        return QStringLiteral("exec PRO_USR_GET_COUPON_CANUSE  '%1', '%2'").arg(clientId, code);
    }
    // The member's usable coupons, as the call answers them.
    void answerCoupons(const QString &clientId, const QStringList &codes, const QString &search = QString())
    {
        using platform::FieldType;
        QList<QList<platform::Value>> rows;
        for (const QString &code : codes)
            rows.append({code, QStringLiteral("满100减20"), 20});
        session.sql.on(couponCall(clientId, search))
            .rows({{"CODE", FieldType::String}, {"NAME", FieldType::WideString}, {"AMT", FieldType::Integer}}, rows);
    }
    bool sent(const QString &text) const { return session.sql.plainTexts().contains(text); }

    // Built anew for each test, so scripted answers do not carry over from one test to the next.
    DirectSession session;
    MessageRecorder boxes;
};
