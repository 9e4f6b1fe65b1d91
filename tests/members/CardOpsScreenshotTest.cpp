/*
 * Renders four member card dialogs into one image, and skips itself unless TESMAR_SCREENSHOT names
 * the output path. The member's answers are scripted and the hand-over keys put into Params before
 * the forms are constructed.
 */
#include "members/F_ChangeCard.h"
#include "members/F_ChangeEndDate.h"
#include "members/F_ChangeShop.h"
#include "members/F_T_L_BACK.h"
#include "tests/members/CardOpsFixture.h"
#include "tests/support/ScreenSheet.h"

#include <memory>

namespace {

class CardOpsScreens : public CardOpsTest<TfrmF_T_L_BACK>
{
protected:
    CardOpsScreens()
        : CardOpsTest("BackClientID", "BACKCARD")
    { }
};

// The four card operations on one member as the operator sees them; run on request under a
// real display: TESMAR_SCREENSHOT=/tmp/cardops.png QT_QPA_PLATFORM=xcb xvfb-run -a ...
TEST_F(CardOpsScreens, ScreenshotWhenAsked)
{
    const QString target = qEnvironmentVariable("TESMAR_SCREENSHOT");
    if (target.isEmpty())
        GTEST_SKIP() << "TESMAR_SCREENSHOT not set";
    MemberRow::scriptLabels(session.sql);
    session.sql.on(QStringLiteral("select * from VIW_T_L_CLIENT where CODE='8001'"))
        .rows({{"ID", platform::FieldType::String}, {"NAME", platform::FieldType::WideString}},
            {{QStringLiteral("C1"), QStringLiteral("王小明")}});
    for (const char *key : {"BackClientID", "ChangeShopClientID", "ChangeCardClientID"})
        Params->Insert(QString::fromLatin1(key), QStringLiteral("C1"));
    // The card change form is handed a card number, while the other three take the member's ID.
    // ChangeCardClientID in the loop above belongs to the expiry form, whatever its name suggests.
    Params->Insert(QStringLiteral("ChangeCardClientCode"), QStringLiteral("8001"));
    std::unique_ptr<QWidget> forms[] = {std::make_unique<TfrmF_T_L_BACK>(), std::make_unique<TfrmF_ChangeShop>(),
        std::make_unique<TfrmF_ChangeEndDate>(), std::make_unique<TfrmF_ChangeCard>()};
    QList<QWidget *> windows;
    for (auto &f : forms) {
        // The unique_ptr array owns the forms, hence the mark; windows only borrows the pointers
        // for the sheet.
        static_cast<TfrmBaseFormStyle *>(f.get())->setReleasedByCaller(true);
        windows.append(f.get());
    }
    EXPECT_TRUE(SaveScreenSheet(windows, target));
}

} // namespace
