/*
 * Builds the SQL answers the account form tests need for one member: his row of the member view
 * and the captions of the panel that shows him. A test changes the fields it cares about, calls
 * script() and scriptLabels() on its SQL double, and then opens the form.
 */
#pragma once

#include "foundation/SqlText.h"
#include "platform/FieldValue.h"
#include "tests/support/SqlDouble.h"

#include <QDate>
#include <QString>

// A member of VIW_T_L_CLIENT as the account forms read him, and the edit dictionary
// that labels their member panel.
struct MemberRow
{
    // The defaults describe a complete member who can be charged, so a test sets only what
    // differs.
    QString id = QStringLiteral("C1");
    QString code = QStringLiteral("8001");
    QString name = QStringLiteral("王小明");
    int jf = 120;
    double amt = 350.5;
    QString password = QStringLiteral("pw1");
    QString salesman = QStringLiteral("Y9");
    double discRate = 0.85;
    int notCharge = 0;
    // When false, the column is left out of the answer altogether, which is not the same as a 0 in
    // it.
    bool withNotCharge = true; // a database whose view has the column NOTCHARGE

    // script() answers exactly this text, so tests that count the read should build it here too.
    static QString selectSql(const QString &id)
    {
        return QStringLiteral("select * from VIW_T_L_CLIENT where ID=") + QuotedStr(id);
    }

    void script(SqlDouble &sql) const
    {
        using platform::FieldType;
        // Fields and row are matched by position; a column added to one list needs its value at
        // the same place in the other.
        QList<platform::FieldDef> fields {{"ID", FieldType::String}, {"CODE", FieldType::String},
            {"NAME", FieldType::WideString}, {"T_L_CLIENTTYPE_NAME", FieldType::WideString},
            {"T_L_CLIENTLEVEL_NAME", FieldType::WideString}, {"JF", FieldType::Integer}, {"AMT", FieldType::Float},
            {"ENDDATE", FieldType::Date}, {"T_L_SHOP_NAME", FieldType::WideString}, {"Password", FieldType::String},
            {"T_L_YEWUYUAN_ID", FieldType::String}, {"DISCRATE", FieldType::Float}};
        QList<platform::Value> row {id, code, name, QStringLiteral("储值卡"), QStringLiteral("金卡"), jf, amt,
            QDate(2027, 12, 31), QStringLiteral("总店"), password, salesman, discRate};
        // Appended to both lists together, so they keep the same length.
        if (withNotCharge) {
            fields.append({"NOTCHARGE", FieldType::Integer});
            row.append(notCharge);
        }
        sql.on(selectSql(id)).rows(fields, {row});
    }

    // Captions of the member panel from the edit dictionary of VIW_T_L_CLIENT.
    static void scriptLabels(SqlDouble &sql)
    {
        using platform::FieldType;
        const QList<QPair<QString, QString>> captions {{"CODE", "卡号"}, {"NAME", "姓名"},
            {"T_L_CLIENTTYPE_NAME", "卡类型"}, {"T_L_CLIENTLEVEL_NAME", "会员级别"}, {"JF", "积分"}, {"AMT", "余额"},
            {"ENDDATE", "到期日期"}, {"T_L_SHOP_NAME", "所属门店"}};
        QList<QList<platform::Value>> rows;
        int y = 0;
        // y rises by one per caption, from 0 for CODE to 7 for T_L_SHOP_NAME, and gives the order
        // the query asks for.
        for (const auto &[col, lbl] : captions)
            rows.append({QStringLiteral("VIW_T_L_CLIENT"), col, lbl, QStringLiteral("DBEDIT"), 0, y++});
        sql.on(QStringLiteral("select * from T_DD_BASEEDIT where [MOD]='VIW_T_L_CLIENT' order by y,x"))
            .rows({{"MOD", FieldType::String}, {"COL", FieldType::String}, {"LBL", FieldType::WideString},
                      {"CONTROL", FieldType::String}, {"X", FieldType::Integer}, {"Y", FieldType::Integer}},
                rows);
    }
};
