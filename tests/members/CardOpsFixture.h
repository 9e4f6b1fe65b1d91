#pragma once

#include "controls/LineEdit.h"
#include "foundation/AppVar.h"
#include "foundation/BaseFormStyle.h"
#include "tests/members/MemberRows.h"
#include "tests/members/MembersFixture.h"
#include "tests/support/ModalDriver.h"
#include "tests/support/TypeText.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QPointer>
#include <QRegularExpression>
#include <QTest>

// The card operations on member C1 (card 8001, 350.5 on the card, a deposit of 30, shop
// S1 "总店"), signed in at shop S1 as employee 0001. The card state is accepted unless a
// case scripts a refusal.
template <class Form> class CardOpsTest : public MembersTest
{
protected:
    CardOpsTest(const char *presetKey, const char *operationCode)
        : m_presetKey(QString::fromLatin1(presetKey))
    {
        AppInfo->Insert(QStringLiteral("T_L_SHOP_ID"), QStringLiteral("S1"));
        scriptMember();
        cardStateAnswers(QStringLiteral("C1"), QString::fromLatin1(operationCode), QString());
    }
    ~CardOpsTest() override { delete form.data(); }

    void scriptMember(const QString &shopId = QStringLiteral("S1"))
    {
        using platform::FieldType;
        session.sql.on(MemberRow::selectSql(QStringLiteral("C1")))
            .rows({{"ID", FieldType::String}, {"CODE", FieldType::String}, {"NAME", FieldType::WideString},
                      {"AMT", FieldType::Float}, {"JF", FieldType::Integer}, {"YAJIN", FieldType::Integer},
                      {"ENDDATE", FieldType::Date}, {"T_L_SHOP_ID", FieldType::String},
                      {"T_L_SHOP_NAME", FieldType::WideString}},
                {{QStringLiteral("C1"), QStringLiteral("8001"), QStringLiteral("王小明"), 350.5, 120, 30,
                    QDate(2027, 12, 31), shopId, QStringLiteral("总店")}});
    }

    // Opens the form; with preset the member is handed over, otherwise the card dialog
    // runs (a test cancels it through RunOnNextModal beforehand).
    Form *open(bool preset = true)
    {
        if (preset)
            Params->Insert(m_presetKey, QStringLiteral("C1"));
        form = new Form;
        form->setReleasedByCaller(true);
        form->show();
        QApplication::setActiveWindow(form);
        EXPECT_TRUE(QTest::qWaitForWindowActive(form));
        return form;
    }
    // The operator presses readButton and types the card code into the card dialog, which
    // finds member clientId (and accepts his card state); the form then reads him.
    void readCardThroughDialog(QPushButton *readButton, const QString &code, const QString &clientId)
    {
        using platform::FieldType;
        session.sql.on(CardInputSql(code)).rows({{"ID", FieldType::String}}, {{clientId}});
        cardStateAnswers(clientId, Params->GetString(QStringLiteral("ModalType")), QString());
        bool typed = false;
        RunOnNextModal([code, &typed](QWidget *dialog) {
            auto *box = dialog->findChild<QLineEdit *>(QStringLiteral("edtCODE"));
            auto *ok = dialog->findChild<QPushButton *>(QStringLiteral("btnOK"));
            if (!box || !ok)
                return;
            TypeText(box, code);
            ok->click();
            typed = true;
        });
        readButton->click();
        EXPECT_TRUE(typed) << "the card dialog opened";
    }
    void close()
    {
        form->close();
        delete form.data();
    }
    QStringList sentMatching(const QString &regex) const
    {
        return session.sql.plainTexts().filter(QRegularExpression(regex));
    }
    QStringList messageTexts() const
    {
        QStringList texts;
        for (const auto &m : boxes.messages())
            texts.append(m.text);
        return texts;
    }

    QString m_presetKey;
    QPointer<Form> form;
};
