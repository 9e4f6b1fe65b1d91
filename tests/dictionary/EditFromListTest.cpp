/*
 * Follows one new row from the list's New button through the modal edit form and back into the
 * list. The SQL double stores nothing, so the test itself changes the answer to the list's select
 * before the form saves.
 */
#include "controls/GridView.h"
#include "controls/LineEdit.h"
#include "dictionary/BaseList.h"
#include "foundation/AppVar.h"
#include "tests/dictionary/BaseEditTestBase.h"
#include "tests/support/ModalDriver.h"
#include "tests/support/TypeText.h"

#include <QToolButton>

using platform::FieldType;
using platform::Value;

namespace {

class EditFromListTest : public BaseEditTestBase
{
};

} // namespace

// The list's New opens the generic edit form by name; the row typed there is saved and
// the list, which runs its select again, shows it.
TEST_F(EditFromListTest, NewRowTypedInTheEditFormAppearsInTheList)
{
    const QString listSelect = "select * from T_L_AREA where 1=1  and T_L_SHOP_ID='' order by CODE";
    sql.on(listSelect).rows(areaFields(), {areaRow()});
    Params->Insert("ModName", "T_L_AREA");
    // The test owns the list and deletes it at the end; should it be gone by then, the QPointer is
    // null and the delete does nothing.
    QPointer<TfrmBaseList> list = new TfrmBaseList;
    list->setReleasedByCaller(true);
    list->resize(900, 500);
    list->show();
    ASSERT_EQ(list->pData->qry->recordCount(), 1);

    QString typedId;
    // Registered before the click, which does not return until the modal form has closed.
    RunOnNextModal([&](QWidget *dialog) {
        auto *edit = qobject_cast<TfrmBaseEdit *>(dialog);
        ASSERT_TRUE(edit);
        EXPECT_EQ(edit->windowTitle(), "区域--新增");
        TypeText(dialog->findChild<controls::LineEdit *>("edtCODE"), "08");
        TypeText(dialog->findChild<controls::LineEdit *>("edtNAME"), "贵宾室");
        TypeText(dialog->findChild<controls::LineEdit *>("edtTEL"), "8");
        // The form gives the new row its ID before saving, so it is copied into the second answer
        // for locate to find.
        typedId = edit->pData->qry->value("ID").toString();
        QList<Value> added = areaRow();
        added[0] = typedId;
        added[1] = "08";
        added[2] = "贵宾室";
        sql.on(listSelect).rows(areaFields(), {areaRow(), added});
        dialog->findChild<QToolButton *>("btnOK")->click();
    });
    list->btnNew->click();

    ASSERT_EQ(writes().size(), 1);
    EXPECT_TRUE(writes()[0].contains("'贵宾室'"));
    EXPECT_EQ(boxes.last().text, "恭喜，数据保存成功");
    ASSERT_EQ(list->pData->qry->recordCount(), 2) << "the list ran its select again";
    EXPECT_TRUE(list->pData->qry->locate("ID", typedId));
    EXPECT_EQ(list->pData->qry->value("NAME").toString(), "贵宾室");
    delete list.data();
}
