#include "foundation/AppVar.h"
#include "controls/NumberEdit.h"
#include "members/F_ChargeJC.h"
#include "members/F_SelGoods_JC.h"
#include "members/F_T_L_GOODS_JC.h"
#include "members/F_T_L_GOODS_JC_TC.h"
#include "platform/FormRegistry.h"
#include "tests/support/ScreenSheet.h"
#include "tests/members/CountCardDictionary.h"
#include "tests/members/CountCardFixture.h"
#include "tests/members/MemberRows.h"

#include <QPixmap>
#include <QTest>

#include <QComboBox>
#include <QSpinBox>

#include <functional>
#include <memory>

// The count-card screens as a user sees them, one below the other; run on request under a
// real display: TESMAR_SCREENSHOT=/tmp/countcard.png QT_QPA_PLATFORM=xcb xvfb-run -a ...
TEST_F(CountCardTest, ScreenshotWhenAsked)
{
    const QString target = qEnvironmentVariable("TESMAR_SCREENSHOT");
    if (target.isEmpty())
        GTEST_SKIP() << "TESMAR_SCREENSHOT not set";
    countGoodsCatalogue();
    countCardData();
    // What the account's dictionary gives a user: the member panel's captions (and the
    // member's full row), the balance grid's and the package grid's columns.
    MemberRow().script(session.sql);
    MemberRow::scriptLabels(session.sql);
    DictionaryFixture::setDictionaryNames(AppInfo);
    ScriptBalanceGridDictionary(session.sql);
    ScriptPackageLineDictionary(session.sql);
    Params->Insert("ChargeJCClientID", "C1");
    Params->Insert("T_L_CLIENT_ID_JC", "C1");
    session.sql.on("exec PRO_GETGOODSJCTIMES 'C1','',''")
        .rows({{"T_L_GOODS_JC_ID", platform::FieldType::String}, {"NAME", platform::FieldType::WideString},
                  {"TIMES", platform::FieldType::Integer}},
            {{"G1", "洗车", 5}, {"G3", "理发", 2}});

    // Each form is shown as soon as it is made, as its caller does: the editors read
    // Params when they are shown.
    QList<QPixmap> shots;
    const auto shoot = [&](QWidget *made, const std::function<void(QWidget *)> &fill = {}) {
        std::unique_ptr<QWidget> form(made);
        ASSERT_TRUE(form);
        if (auto *f = qobject_cast<TfrmBaseFormStyle *>(form.get()))
            f->setReleasedByCaller(true);
        form->show();
        if (fill)
            fill(form.get());
        QTest::qWait(100);
        shots << form->grab();
    };
    shoot(new TfrmF_ChargeJC, [](QWidget *w) {
        auto *charge = static_cast<TfrmF_ChargeJC *>(w);
        charge->edtQTY->setValue(3);
        charge->edtQTYChange();
        charge->cbxENDTYPE->setCurrentText("月");
        charge->edtDATEQTY->setValue(6);
    });
    shoot(new TfrmF_SelGoods_JC);
    for (const auto &[cls, id] : {std::pair {"TfrmF_T_L_GOODS_JC", "G1"}, std::pair {"TfrmF_T_L_GOODS_JC_TC", "P1"}}) {
        Params->Insert("ModName", QString::fromLatin1(cls).mid(6));
        Params->Insert("SelID", QString::fromLatin1(id));
        shoot(platform::CreateFormByName(QString::fromLatin1(cls), nullptr));
    }
    EXPECT_TRUE(SaveStackedShots(shots, target));
}
