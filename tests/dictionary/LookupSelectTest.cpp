/*
 * Checks how a lookup call passes from an editor through Params to a modal form and back. answer()
 * queues the reply before SelectLookupValue opens the form; the reply records what the form was
 * given, writes the choice into Params and closes the dialog. The cases then look at the editor
 * and at Params. The editor starts on 大厅 / A1, so a value left alone can be told from one taken
 * over or emptied.
 */
#include "dictionary/LookupSelect.h"

#include "controls/ButtonEdit.h"
#include "dictionary/DictionaryForms.h"
#include "tests/dictionary/DictionaryTestBase.h"
#include "tests/support/ModalDriver.h"

#include <QDialog>

namespace {

class LookupSelectTest : public DictionaryTestBase
{
protected:
    void SetUp() override
    {
        DictionaryTestBase::SetUp();
        RegisterDictionaryForms();
        edit.setObjectName("edtT_L_AREA");
        edit.setChoice("大厅", "A1");
    }
    // Runs the next lookup form: remembers its name and Params, answers with result.
    void answer(int result, bool clear, const QString &id = {}, const QString &name = {})
    {
        // Captured by value because the arguments of answer() are gone by the time the form opens.
        // Params is turned into text first, since the inserts below and the closing form change
        // it.
        RunOnNextModal([=, this](QWidget *dialog) {
            openedName = dialog->objectName();
            seen = Params->ToStr();
            Params->Insert("bClear", clear);
            Params->Insert("SelID", id);
            Params->Insert("SelName", name);
            static_cast<QDialog *>(dialog)->done(result);
        });
    }

    controls::ButtonEdit edit;
    QString openedName, seen;
};

} // namespace

TEST_F(LookupSelectTest, ListLookupWritesTheCallKeysAndTakesTheChoice)
{
    edit.setModule("t_l_area");
    answer(1, false, "A2", "包厢");
    SelectLookupValue(&edit, true);
    EXPECT_EQ(openedName, "frmBEFindList");
    EXPECT_EQ(Params->GetString("SelModName"), "t_l_area");
    EXPECT_TRUE(seen.contains("HIDECLEAR=1")) << seen.toStdString();
    EXPECT_EQ(Params->GetInteger("HideClear"), 0) << "the list resets it as it closes";
    EXPECT_TRUE(seen.contains("SELID=A1")) << seen.toStdString();
    EXPECT_EQ(edit.text(), "包厢");
    EXPECT_EQ(edit.keyValue().toString(), "A2");
    // The form's top is the editor's bottom edge on the screen: an editor at y 100 that is 24 high
    // gives 124.
    EXPECT_EQ(Params->GetInteger("SelFormTop"), edit.mapToGlobal(QPoint(0, 0)).y() + edit.height());
}

TEST_F(LookupSelectTest, CancelKeepsAndClearEmpties)
{
    edit.setModule("T_L_AREA");
    // SelID and SelName hold a new choice here too, but the result 0 keeps the editor from taking
    // it.
    answer(0, false, "A2", "包厢");
    SelectLookupValue(&edit, false);
    EXPECT_EQ(edit.text(), "大厅");
    EXPECT_EQ(edit.keyValue().toString(), "A1");

    answer(1, true);
    SelectLookupValue(&edit, false);
    EXPECT_EQ(edit.text(), "");
    EXPECT_EQ(edit.keyValue().toString(), "");
}

TEST_F(LookupSelectTest, TreeModuleOpensTheTreeLookupWithoutHideClear)
{
    edit.setModule(DictionaryFixture::TreeModule);
    answer(1, false, "G2", "果汁");
    SelectLookupValue(&edit, true);
    EXPECT_EQ(openedName, "frmBEFindTree");
    EXPECT_FALSE(Params->GetValue("HideClear").isValid());
    EXPECT_EQ(edit.text(), "果汁");
}

TEST_F(LookupSelectTest, UnknownModuleDoesNothing)
{
    edit.setModule("T_L_NOSUCH");
    ModalDriver driver([](QWidget *d) { static_cast<QDialog *>(d)->done(1); }, 200);
    SelectLookupValue(&edit, false);
    EXPECT_FALSE(driver.ran());
    EXPECT_FALSE(Params->GetValue("SelModName").isValid());
    EXPECT_EQ(edit.text(), "大厅");
}

TEST_F(LookupSelectTest, SqlVariantTakesTheModuleFromTheName)
{
    // The module property holds a whole statement, which goes to AddSQL unchanged; the module name
    // is what follows "edt" in the object name edtT_L_AREA.
    edit.setModule("select ID,NAME from T_L_AREA where ID<>'A1'");
    answer(1, false, "A2", "包厢");
    SelectLookupValueSQL(&edit);
    EXPECT_EQ(openedName, "frmBEFindList");
    EXPECT_EQ(Params->GetString("SelModName"), "T_L_AREA");
    EXPECT_EQ(Params->GetString("AddSQL"), "select ID,NAME from T_L_AREA where ID<>'A1'");
    EXPECT_FALSE(seen.contains("HIDECLEAR")) << seen.toStdString();
    EXPECT_EQ(edit.keyValue().toString(), "A2");
}
