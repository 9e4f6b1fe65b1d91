#include "foundation/AppVar.h"
#include "members/F_ChargeJC.h"
#include "members/F_SelGoods_JC.h"
#include "members/F_T_L_GOODS_JC.h"
#include "members/F_T_L_GOODS_JC_TC.h"
#include "platform/FormRegistry.h"
#include "tests/members/CountCardFixture.h"

#include <QPainter>
#include <QPixmap>
#include <QTest>

#include <memory>

// The count-card screens as a user sees them, one below the other; run on request under a
// real display: TESMAR_SCREENSHOT=/tmp/countcard.png QT_QPA_PLATFORM=xcb xvfb-run -a ...
TEST_F(CountCardTest, ScreenshotWhenAsked)
{
    const QString target = qEnvironmentVariable("TESMAR_SCREENSHOT");
    if (target.isEmpty())
        GTEST_SKIP() << "TESMAR_SCREENSHOT not set";
    countCardData();
    Params->Insert("ChargeJCClientID", "C1");
    Params->Insert("T_L_CLIENT_ID_JC", "C1");
    session.sql.on("exec PRO_GETGOODSJCTIMES 'C1','',''")
        .rows({{"T_L_GOODS_JC_ID", platform::FieldType::String}, {"NAME", platform::FieldType::WideString},
                  {"TIMES", platform::FieldType::Integer}},
            {{"G1", "洗车", 5}});
    std::vector<std::unique_ptr<QWidget>> forms;
    forms.emplace_back(new TfrmF_ChargeJC);
    forms.emplace_back(new TfrmF_SelGoods_JC);
    for (const char *cls : {"TfrmF_T_L_GOODS_JC", "TfrmF_T_L_GOODS_JC_TC"}) {
        Params->Insert("ModName", QString::fromLatin1(cls).mid(5));
        Params->Insert("SelID", QString());
        forms.emplace_back(platform::CreateFormByName(QString::fromLatin1(cls), nullptr));
    }
    QList<QPixmap> shots;
    int width = 0;
    int height = 0;
    for (auto &form : forms) {
        if (auto *f = qobject_cast<TfrmBaseFormStyle *>(form.get()))
            f->setReleasedByCaller(true);
        form->show();
        QTest::qWait(100);
        shots << form->grab();
        width = qMax(width, int(shots.last().width()));
        height += shots.last().height() + 8;
    }
    QPixmap sheet(width, height);
    sheet.fill(Qt::white);
    QPainter painter(&sheet);
    int y = 0;
    for (const QPixmap &shot : shots) {
        painter.drawPixmap(0, y, shot);
        y += shot.height() + 8;
    }
    painter.end();
    EXPECT_TRUE(sheet.save(target));
}
