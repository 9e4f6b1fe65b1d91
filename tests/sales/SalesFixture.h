/*
 * Common ground for tests of the sales forms: it registers the forms, puts the shared settings
 * into a known state and offers helpers that script answers and search the SQL sent. A test first
 * scripts the board or a member with the answer helpers, then opens a form, moves the clock if
 * needed and checks with sent, count or sentStarting. The settings and the board clock are global
 * to the process, so TearDown puts them back after each test.
 */
#pragma once

#include "dictionary/DictionaryForms.h"
#include "dictionary/SysSQL.h"
#include "foundation/AppVar.h"
#include "foundation/BaseFormStyle.h"
#include "platform/FieldValue.h"
#include "platform/FormRegistry.h"
#include "sales/F_JSCost.h"
#include "sales/SalesForms.h"
#include "tests/support/DirectSession.h"
#include "tests/support/FormRecorder.h"
#include "tests/support/ManualClock.h"
#include "tests/support/MessageRecorder.h"
#include "tests/support/TestText.h"

#include <QTimer>

#include <gtest/gtest.h>

#include <ostream>

// One open visit as the board's view answers it.
struct Visit
{
    const char *id;
    const char *clientId;
    const char *cardNo;
    double cost;
    // The database's own time for the row. The visit starts an hour before At, so a value equal to
    // At means it has lasted one hour.
    QDateTime nowDate;
    const char *remark = "";
    const char *salesmanId = "";
    const char *salesmanName = "";
};

// The sales forms registered on a direct session of shop S1, a message recorder, the
// form recorder for the forms of other screens and a hand-ticked clock for the boards.
class SalesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        RegisterDictionaryForms();
        RegisterSalesForms();
        // Must agree with the shop in BoardSql, or the board would ask with a text that has no
        // scripted answer.
        AppInfo->Insert(QStringLiteral("T_L_SHOP_ID"), QStringLiteral("S1"));
        AccOpt->Clear();
        SysSQLArgs->Clear();
        SetJSCostClock(&clock);
    }
    void TearDown() override
    {
        // The clock is a member of the fixture and goes away with it, so the boards must let go of
        // the pointer first.
        SetJSCostClock(nullptr);
        AccOpt->Clear();
        SysSQLArgs->Clear();
    }

    // A stand-in that closes at once with Cancel, for a dialog the operator leaves.
    static void cancelling(const QString &className)
    {
        platform::RegisterFormClass(className, [](QWidget *parent) -> QWidget * {
            auto *form = new TfrmBaseFormStyle(parent);
            // The delay of 0 fires once the event loop runs, by which time the dialog is being
            // shown modally; a result set right here would come before that. With the form as
            // context, the timer is dropped if the form is deleted first.
            QTimer::singleShot(0, form, [form] { form->setModalResult(mrCancel); });
            return form;
        });
    }

    static inline const QString BoardSql
        = QStringLiteral("select * from VIW_T_L_COST_JS_NOW where T_L_SHOP_ID='S1' order by BEGINDATE");
    static inline const QDateTime At = QDateTime(QDate(2026, 3, 1), QTime(10, 15, 30));

    void answerBoard(const QList<Visit> &visits, const QString &sql = BoardSql)
    {
        using platform::FieldType;
        QList<QList<platform::Value>> rows;
        // Values are matched to the fields below by position, so both lists must change together.
        // Client ID 1 gets the code 8001; name, goods, start time and shop are the same for each
        // visit.
        for (const Visit &v : visits)
            rows.append({v.id, v.clientId, QStringLiteral("800") + QLatin1String(v.clientId), QStringLiteral("会员"),
                QStringLiteral("G1"), QStringLiteral("台球"), v.cardNo, At.addSecs(-3600), v.nowDate, v.cost,
                QString::fromUtf8(v.remark), v.salesmanId, QString::fromUtf8(v.salesmanName), QStringLiteral("S1")});
        session.sql.on(sql).rows(
            {{"ID", FieldType::String}, {"T_L_CLIENT_ID", FieldType::String}, {"CODE", FieldType::String},
                {"NAME", FieldType::WideString}, {"T_L_GOODS_JS_ID", FieldType::String},
                {"GOODSNAME", FieldType::WideString}, {"CARDNO", FieldType::String}, {"BEGINDATE", FieldType::DateTime},
                {"NOWDATE", FieldType::DateTime}, {"COST", FieldType::Float}, {"REMARK", FieldType::WideString},
                {"T_L_YEWUYUAN_ID", FieldType::String}, {"T_L_YEWUYUAN_NAME", FieldType::WideString},
                {"T_L_SHOP_ID", FieldType::String}},
            rows);
    }
    static QString memberSql(const QString &id)
    {
        // Shared by answerMember and the checks, so the scripted text and the one looked for
        // cannot drift apart.
        return QStringLiteral("select * from T_L_CLIENT where ID='%1'").arg(id);
    }
    void answerMember(const QString &id, const QString &code, const QString &name)
    {
        using platform::FieldType;
        session.sql.on(memberSql(id))
            .rows({{"ID", FieldType::String}, {"CODE", FieldType::String}, {"NAME", FieldType::WideString},
                      {"JF", FieldType::Float}, {"AMT", FieldType::Float}, {"Password", FieldType::String},
                      {"T_L_CLIENTLEVEL_NAME", FieldType::WideString}, {"T_L_SHOP_NAME", FieldType::WideString}},
                {{id, code, name, 120.0, 300.5, QStringLiteral("pw"), QStringLiteral("金卡"), QStringLiteral("总店")}});
    }
    // Compares whole statements, not parts of them; count does the same.
    bool sent(const QString &text) const { return session.sql.plainTexts().contains(text); }
    int count(const QString &text) const { return int(session.sql.plainTexts().count(text)); }
    QStringList sentStarting(const QString &start) const
    {
        // For statements whose end a test cannot know beforehand. The result keeps the order of
        // sending.
        QStringList found;
        for (const QString &t : session.sql.plainTexts())
            if (t.startsWith(start))
                found << t;
        return found;
    }

    DirectSession session;
    MessageRecorder boxes;
    FormRecorder forms;
    // Stands still until a test moves it, and is independent of At, which lies 15 minutes and 30
    // seconds later.
    ManualClock clock {QDateTime(QDate(2026, 3, 1), QTime(10, 0))};
};
