/*
 * Shows six member dialogs in turn, grabs a picture of each and saves the pictures stacked in the
 * file that an environment variable names. Without that variable the test skips before it builds a
 * form. The shared parameters and one scripted query are filled in before the first dialog is
 * built, so the forms open on that data.
 */
#include "foundation/AppVar.h"
#include "members/F_CardInput.h"
#include "members/F_CardInputPass.h"
#include "members/F_ChangeClientPass.h"
#include "members/F_CheckClientPass.h"
#include "members/F_InputClientPass.h"
#include "members/F_SelClient.h"
#include "tests/support/ScreenSheet.h"
#include "tests/members/MembersFixture.h"

#include <QDir>
#include <QFileInfo>
#include <QPixmap>
#include <QTest>

#include <memory>

// The member dialogs as a user sees them, side by side in one picture; run on request
// under a real display: TESMAR_SCREENSHOT=/tmp/members.png QT_QPA_PLATFORM=xcb xvfb-run -a ...
TEST_F(MembersTest, ScreenshotWhenAsked)
{
    const QString target = qEnvironmentVariable("TESMAR_SCREENSHOT");
    // An unset variable also reads as an empty string, so both cases skip here.
    if (target.isEmpty())
        GTEST_SKIP() << "TESMAR_SCREENSHOT not set";
    Params->Insert(QStringLiteral("ModalType"), QStringLiteral("FASTCOST"));
    Params->Insert(QStringLiteral("TmpCode"), QStringLiteral("139"));
    Params->Insert(QStringLiteral("ClientCode"), QStringLiteral("8001"));
    Params->Insert(QStringLiteral("ClientName"), QStringLiteral("会员1"));
    session.sql.on(CardInputSql(QStringLiteral("139"))).rows(memberFields(), members(3));

    // The vector owns the forms until the test ends, so earlier dialogs stay open while later ones
    // are shown.
    std::vector<std::unique_ptr<TfrmBaseFormStyle>> forms;
    forms.emplace_back(new TfrmF_CardInput);
    forms.emplace_back(new TfrmF_CardInputPass);
    forms.emplace_back(new TfrmF_SelClient);
    forms.emplace_back(new TfrmF_InputClientPass);
    forms.emplace_back(new TfrmF_CheckClientPass);
    forms.emplace_back(new TfrmF_ChangeClientPass);
    QList<QPixmap> shots;
    for (auto &form : forms) {
        form->setReleasedByCaller(true);
        form->show();
        // Runs the event loop for 100 ms so that pending layout and paint events are handled
        // before the grab.
        QTest::qWait(100);
        shots << form->grab();
    }
    EXPECT_TRUE(SaveStackedShots(shots, target));
}
