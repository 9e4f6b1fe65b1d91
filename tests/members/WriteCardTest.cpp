/*
 * Writes a number to a simulated card through the form and reads it back, then tries blank input
 * and a missing card. The reader has to be open before the form is used, and the form is destroyed
 * before the reader is closed.
 */
#include "foundation/AppVar.h"
#include "foundation/ReadCard.h"
#include "members/F_WriteCard.h"
#include "tests/members/MembersFixture.h"
#include "tests/support/SimulatedCardReader.h"
#include "tests/support/TempProgramDir.h"
#include "tests/support/TestText.h"

#include <QLineEdit>
#include <QPushButton>

#include <memory>

using platform::MessageKind;

namespace {

// The card-writing form on a simulated reader with one card in its field.
class WriteCardTest : public MembersTest
{
protected:
    void SetUp() override
    {
        MembersTest::SetUp();
        // A failed open ends the set-up and skips the test body. TearDown still runs, and
        // resetting the empty form pointer does nothing.
        ASSERT_TRUE(OpenCardReader());
        form = std::make_unique<TfrmF_WriteCard>();
        form->setReleasedByCaller(true);
        form->show();
    }
    void TearDown() override
    {
        form.reset();
        CloseCardReader();
        MembersTest::TearDown();
    }

    TempProgramDir home;
    SimulatedCardReader card;
    std::unique_ptr<TfrmF_WriteCard> form;
};

TEST_F(WriteCardTest, WrittenNumberReadsBackPadded)
{
    // With a length of 8, the number 5678 is filled with zeros in front to 00005678.
    AccOpt->Insert("ICLENGTH", 8);
    form->edtCardNo->setText("5678");
    form->btnWrite->click();
    EXPECT_EQ(s(boxes.last().text), "写卡成功！");
    EXPECT_EQ(card.writeCount(), 1);
    // Empties the box so that the number checked below can have come just from the card.
    form->edtCardNo->clear();
    form->btnRead->click();
    EXPECT_EQ(s(form->edtCardNo->text()), "00005678");
}

TEST_F(WriteCardTest, NoNumberOrNoCard)
{
    // Blanks count as no number, and the write count of 0 shows that the card is not touched.
    form->edtCardNo->setText("   ");
    form->btnWrite->click();
    EXPECT_EQ(s(boxes.last().text), "请输入卡号！");
    EXPECT_EQ(card.writeCount(), 0);

    card.setCardPresent(false);
    form->edtCardNo->setText("8001");
    form->btnWrite->click();
    EXPECT_EQ(s(boxes.last().text), "写卡失败！");
    EXPECT_EQ(boxes.last().kind, MessageKind::Error);
    // The box still holds 8001, so the failed read has to clear it.
    form->btnRead->click();
    EXPECT_TRUE(form->edtCardNo->text().isEmpty());
}

} // namespace
