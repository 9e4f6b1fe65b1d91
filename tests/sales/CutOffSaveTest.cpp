// A save cut off at the command time-out on a server that is slow but alive: the charge and
// the sale, each saving through a procedure that begins a transaction and waits (behind
// another station's locks) until the driver's cancel, against the TDS peer on the real FreeTDS
// driver with the time-out of Config.ini (2 s). Nothing the cut-off call began stays open on
// the session the program goes on using, so the next press neither takes the cut-off bill for
// booked nor books inside its transaction.
#include "foundation/AppVar.h"
#include "foundation/DBPackage.h"
#include "members/F_Charge.h"
#include "members/MembersForms.h"
#include "payments/KeptBill.h"
#include "platform/FormRegistry.h"
#include "sales/F_Sale.h"
#include "sales/SalesForms.h"
#include "tests/support/CheckoutAtOnce.h"
#include "tests/support/CounterFixture.h"
#include "tests/support/FormRecorder.h"
#include "tests/support/MessageRecorder.h"
#include "tests/support/RelayedConnection.h"
#include "tests/support/SaleFixture.h"
#include "tests/support/SqlDouble.h"
#include "tests/support/TempProgramDir.h"
#include "tests/support/TypeText.h"

#include <QApplication>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>

#include <QThread>

#include <gtest/gtest.h>

#include <functional>

using platform::FieldType;

namespace {

const QString Guid = QStringLiteral("([0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12})");
const QString Rollback = QStringLiteral("IF @@TRANCOUNT > 0 ROLLBACK TRANSACTION");

struct Window
{
    const char *name;
    const char *procedure;
    const char *view; // the look-up and receipt view
    const char *successText;
    bool hinted; // the success shows in the self-closing box
    std::function<TfrmBaseFormStyle *()> open;
    std::function<void(TfrmBaseFormStyle *)> press;
};

template <class Form> Form *shown(const char *className)
{
    QString error;
    auto *form = qobject_cast<Form *>(platform::CreateFormByName(QLatin1String(className), nullptr, &error));
    EXPECT_TRUE(form) << qPrintable(error);
    if (!form)
        return nullptr;
    form->setReleasedByCaller(true);
    form->show();
    QApplication::setActiveWindow(form);
    QTest::qWait(0);
    return form;
}

const Window Windows[] = {
    {"charge", "PRO_SAVECHARGEAMT", "VIW_PRINT_CHARGE", "恭喜，充值成功！", false,
        [] {
            Params->Insert(QStringLiteral("ChargeClientID"), QStringLiteral("C1"));
            auto *charge = shown<TfrmF_Charge>("TfrmF_Charge");
            charge->edtActualAmt->setFocus();
            charge->edtActualAmt->selectAll();
            TypeText(charge->edtActualAmt, QStringLiteral("100"));
            return charge;
        },
        [](TfrmBaseFormStyle *f) { static_cast<TfrmF_Charge *>(f)->btnOK->click(); }},
    {"sale", "PRO_SAVECOSTGOODSAMT", "VIW_PRINT_GOODSCOST", "恭喜，消费成功！", true,
        [] {
            auto *sale = shown<TfrmF_Sale>("TfrmF_Sale");
            sale->edtBarcode->setText(QStringLiteral("G1"));
            QTest::keyClick(sale->edtBarcode, Qt::Key_Return);
            return sale;
        },
        [](TfrmBaseFormStyle *f) { static_cast<TfrmF_Sale *>(f)->btnJieZhang->click(); }},
};

// What holds the cut-off call's own rollback too: nothing (the server answers it at once), or
// the same wait (the rollback is itself cut off and the connection is given up).
enum class RollbackHeld { No, Yes };

class CutOffSaveTest : public ::testing::TestWithParam<std::tuple<int, RollbackHeld>>
{
protected:
    void SetUp() override
    {
        if (RelayedConnection::unavailable(Route::Tds))
            GTEST_SKIP() << "tdsodbc is not installed";
        InitGlobalObjects();
        ASSERT_TRUE(dir.writeFile(QStringLiteral("Config.ini"), QByteArray("[DBLogin]\r\nCommandTimeout=2")));
        RegisterMembersForms();
        RegisterSalesForms();
        for (const char *name : {"TfrmF_CostCash_Sale", "TfrmF_WaitClose"})
            forms.add(QString::fromLatin1(name));
        forms.onCreate(
            QStringLiteral("TfrmF_WaitClose"), [this] { hints << Params->GetString(QStringLiteral("WaitMsg")); });
        forms.whileOpen(QStringLiteral("TfrmF_CostCash_Sale"), [] { CompleteCheckoutAtOnce(false); });
        CounterFixture::Load(sql);
        // The shop's procedure: begins its own transaction, writes the bill, commits. The first
        // save waits behind another station's locks until the driver cancels it.
        const QString saving = QStringLiteral("^exec ") + QLatin1String(window().procedure) + QStringLiteral(" .*?'")
            + Guid + QLatin1Char('\'');
        sql.onPattern(saving).beginsTransaction().writes(QStringLiteral("BILLS"));
        sql.onPattern(saving).beginsTransaction().writes(QStringLiteral("BILLS")).heldUntilCancel().times(1);
        sql.onPattern(QStringLiteral("^select \\* from ") + QLatin1String(window().view) + QStringLiteral(" where ID='")
               + Guid + QLatin1Char('\''))
            .rows({{"ID", FieldType::String}})
            .reads(QStringLiteral("BILLS"));
        if (rollbackHeld())
            sql.on(Rollback).heldUntilCancel().times(1);
        QString error;
        ASSERT_TRUE(link.open(Route::Tds, sql, &error)) << qPrintable(error);
        SQLConn->setMsClock([this] { return nowMs; });
        AppInfo->Insert(QStringLiteral("UserID"), QStringLiteral("0001"));
        SaleFixture::Prepare();
        sql.clearTexts();
    }
    void TearDown() override
    {
        delete form.data();
        if (SQLConn) {
            SQLConn->setMsClock({});
            SQLConn->close();
        }
        if (AppInfo) {
            AppInfo->Clear();
            Params->Clear();
            AccOpt->Clear();
        }
    }

    const Window &window() const { return Windows[std::get<0>(GetParam())]; }
    bool rollbackHeld() const { return std::get<1>(GetParam()) == RollbackHeld::Yes; }
    TdsPeer &peer() { return link.tds(); }
    QList<TdsPeer::Statement> execs()
    {
        QList<TdsPeer::Statement> out;
        for (const TdsPeer::Statement &st : peer().statements()) {
            if (st.sql.startsWith(QStringLiteral("exec ") + QLatin1String(window().procedure) + QLatin1Char(' ')))
                out << st;
        }
        return out;
    }
    static QString billIdOf(const QString &exec) { return QRegularExpression(Guid).match(exec).captured(1); }
    QString lastSuccess() const
    {
        if (window().hinted)
            return hints.isEmpty() ? QString() : hints.last();
        return boxes.count() ? boxes.last().text : QString();
    }

    TempProgramDir dir;
    SqlDouble sql;
    RelayedConnection link;
    MessageRecorder boxes;
    FormRecorder forms;
    QPointer<TfrmBaseFormStyle> form;
    QStringList hints;
    qint64 nowMs = 1000000;
};

} // namespace

TEST_P(CutOffSaveTest, TheNextPressBooksTheBillOnceAndNothingBookedAfterItIsLost)
{
    form = window().open();
    ASSERT_TRUE(form);
    window().press(form);
    ASSERT_EQ(execs().size(), 1);
    const QString id = billIdOf(execs().first().sql);
    ASSERT_FALSE(id.isEmpty());
    const int session = execs().first().session;
    EXPECT_TRUE(form->isVisible()) << "the bill stays on screen";
    EXPECT_GE(peer().attentions(), 1) << "the save was cut off at its time-out";
    EXPECT_TRUE(lastSuccess() != QString::fromUtf8(window().successText));

    // The peer's next statement on that session after the cancel is the rollback.
    const QList<TdsPeer::Statement> all = peer().statements();
    qsizetype at = -1;
    for (qsizetype i = 0; i < all.size(); ++i) {
        if (all[i].sql == execs().first().sql)
            at = i;
    }
    ASSERT_GE(at, 0);
    qsizetype next = at + 1;
    while (next < all.size() && all[next].session != session)
        ++next;
    EXPECT_EQ(next < all.size() ? all[next].sql : QString(), Rollback);

    const int logins = peer().logins().size();
    if (rollbackHeld()) {
        // The rollback was cut off too: the connection is given up and the server rolls the
        // session back; the next press comes after the reconnect spacing.
        // The peer drops the closed session on its own thread: it is waited for, not raced.
        for (int i = 0; i < 100 && peer().transactionCount(session) != 0; ++i)
            QThread::msleep(20);
        EXPECT_EQ(peer().transactionCount(session), 0) << "the closed session left nothing open";
        nowMs += platform::SqlConnection::ReconnectSpacingMs + 1000;
    }
    hints.clear();
    boxes.clear();
    window().press(form);
    const QList<TdsPeer::Statement> after = peer().statements();
    // The look-up of the kept bill, on a session with nothing open.
    const QString lookUp
        = QStringLiteral("select * from ") + QLatin1String(window().view) + QStringLiteral(" where ID='") + id + '\'';
    qsizetype found = -1;
    for (qsizetype i = all.size(); i < after.size() && found < 0; ++i) {
        if (after[i].sql == QStringLiteral("set nocount on ") + lookUp)
            found = i;
    }
    ASSERT_GE(found, 0) << "the next press looks the kept bill up";
    EXPECT_EQ(after[found].transactionCount, 0);
    if (rollbackHeld()) {
        EXPECT_EQ(peer().logins().size(), logins + 1) << "a new login comes first";
        EXPECT_NE(after[found].session, session);
    } else {
        EXPECT_EQ(peer().logins().size(), logins) << "the same session goes on at once";
        EXPECT_EQ(after[found].session, session);
    }
    ASSERT_EQ(execs().size(), 2) << "not found, so booked by this press";
    EXPECT_EQ(billIdOf(execs().last().sql), id) << "under the kept bill's ID";
    EXPECT_EQ(execs().last().transactionCount, 0) << "not nested in the cut-off call's transaction";
    EXPECT_EQ(lastSuccess(), QString::fromUtf8(window().successText));
    EXPECT_EQ(peer().rowsOf(QStringLiteral("BILLS")), QStringList {id}) << "booked once, and committed";

    SQLConn->close();
    EXPECT_EQ(peer().rowsOf(QStringLiteral("BILLS")), QStringList {id}) << "the save survives the close";
}

INSTANTIATE_TEST_SUITE_P(Windows, CutOffSaveTest,
    ::testing::Combine(::testing::Values(0, 1), ::testing::Values(RollbackHeld::No, RollbackHeld::Yes)),
    [](const ::testing::TestParamInfo<std::tuple<int, RollbackHeld>> &info) {
        return std::string(Windows[std::get<0>(info.param)].name)
            + (std::get<1>(info.param) == RollbackHeld::Yes ? "_RollbackHeld" : "_RollbackAnswered");
    });
