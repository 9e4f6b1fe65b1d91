/*
 * Follows a print template through a full round trip: built as bytes, served by the SQL double,
 * edited in the designer, saved as a blob and loaded again. The dialogs are modal, so the test
 * queues a callback for the list and, inside that, another for the designer before it opens
 * either. The callbacks pass their findings out through captured locals, which are checked once
 * the list has closed.
 */
#include "dictionary/DictionaryForms.h"
#include "foundation/FormOpen.h"
#include "reports/ParvelReport.h"
#include "reports/ReportCell.h"
#include "reports/ReportLine.h"
#include "reports/VoucherDesign.h"
#include "tests/reports/ReportTestTable.h"
#include "tests/support/SignedInMain.h"
#include "tests/support/DictionaryFixture.h"
#include "tests/support/FakeReportPrinter.h"
#include "tests/support/ModalDriver.h"

#include <QBuffer>
#include <QPushButton>

using platform::FieldType;
using platform::Value;

namespace {

const QList<platform::FieldDef> printFields
    = {{"ID", FieldType::WideString, 0}, {"MOD", FieldType::WideString, 0}, {"CODE", FieldType::WideString, 0},
        {"NAME", FieldType::WideString, 0}, {"BDEFAULT", FieldType::Integer, 0}, {"data", FieldType::Blob, 0}};

// Draws the rows as a two-column table on a report surface with a fake printer and returns the
// saved stream. A failed save gives an empty array, which the caller must check.
QByteArray templateBytes(const QList<QStringList> &rows)
{
    FakeReportPrinter printer;
    TParvelReport surface(nullptr, &printer);
    BuildTable(surface, 2, rows);
    std::unique_ptr<QBuffer> stream = surface.SaveToStream();
    return stream ? stream->data() : QByteArray();
}

class PrintTemplateDesignTest : public SignedInMain
{
};

// The print-template list opens the designer on a stored template; a changed cell is saved
// through the main window into the row's blob, and that blob reads back as what was designed.
TEST_F(PrintTemplateDesignTest, DesignedCellIsStoredAndReadsBack)
{
    start();
    RegisterDictionaryForms();
    DictionaryFixture::setDictionaryNames(AppInfo);
    DictionaryFixture::load(sql);
    const QByteArray stored = templateBytes({{QStringLiteral("单号"), QStringLiteral("[单号]")}});
    ASSERT_FALSE(stored.isEmpty());
    sql.columns("T_F_PRINT", {"ID", "MOD", "CODE", "NAME", "BDEFAULT", "data"});
    // The list query does not select the blob, so it gets the first five fields; the queries by ID
    // get all six, with the stored template last.
    sql.on("select ID,MOD,CODE,NAME,BDEFAULT from T_F_PRINT order by CODE")
        .rows(printFields.mid(0, 5), {{"P1", "T_B_S_BILL", "出库单", "小票", 1}});
    sql.on("select * from T_F_PRINT where [ID]='P1'")
        .rows(printFields, {{"P1", "T_B_S_BILL", "出库单", "小票", 1, stored}});
    sql.on("select * from T_F_PRINT where ID='P1'")
        .rows(printFields, {{"P1", "T_B_S_BILL", "出库单", "小票", 1, stored}});

    QByteArray designed;
    bool closedWithoutQuestion = false;
    // The callback has to be queued before ShowModalByName, which does not return until the list
    // closes. A failed ASSERT inside a callback leaves just that callback, so the results are
    // checked again outside.
    RunOnNextModal([&](QWidget *list) {
        // Queued before btnDesign is clicked, because the click opens the designer modally and
        // control comes back here after it has closed.
        RunOnNextModal([&](QWidget *w) {
            auto *designer = qobject_cast<TVoucherDesignfrm *>(w);
            ASSERT_TRUE(designer);
            TReportCell *cell = designer->ParvelReport1->LineList().first()->Cells().first();
            ASSERT_EQ(cell->CellText(), QStringLiteral("单号"));
            // SetCellText works on the selection, so the cell has to be selected first.
            designer->ParvelReport1->AddSelectedCell(cell);
            designer->ParvelReport1->SetCellText(QStringLiteral("出库单号"));
            designer->sbSaveClick();
            // Taken right after the save as the reference for both the stored blob and the final
            // reload.
            designed = designer->SavedBytes();
            // Closing after a save must not ask about unsaved changes, so the message count has to
            // stay the same and the window has to be gone.
            const int before = boxes.count();
            designer->close();
            closedWithoutQuestion = !designer->isVisible() && boxes.count() == before;
        });
        list->findChild<QPushButton *>(QStringLiteral("btnDesign"))->click();
        list->close();
    });
    ASSERT_TRUE(ShowModalByName(QStringLiteral("TfrmF_PrintSet")));
    EXPECT_TRUE(closedWithoutQuestion);
    EXPECT_EQ(Params->GetString("PrintID"), "P1");
    EXPECT_EQ(boxes.last().text, "保存成功");

    QByteArray blob;
    // Keeps the last blob of all recorded calls, which is the one the save sent, as the test sends
    // none after it.
    for (const SqlDouble::Call &call : sql.calls()) {
        for (const QByteArray &bytes : call.blobs)
            blob = bytes;
    }
    // Without this check, two empty arrays would compare equal and the test would pass with
    // nothing saved.
    ASSERT_FALSE(designed.isEmpty());
    EXPECT_EQ(blob, designed) << sql.plainTexts().join("\n").toStdString();

    FakeReportPrinter printer;
    TParvelReport reloaded(nullptr, &printer);
    // The buffer reads straight from blob and does not copy it, so blob must outlive the stream.
    QBuffer stream(&blob);
    ASSERT_TRUE(stream.open(QIODevice::ReadOnly));
    ASSERT_TRUE(reloaded.LoadFromStream(stream));
    EXPECT_EQ(reloaded.LineList().first()->Cells().first()->CellText(), QStringLiteral("出库单号"));
    // The neighbouring cell was not edited and must come back unchanged.
    EXPECT_EQ(reloaded.LineList().first()->Cells().at(1)->CellText(), QStringLiteral("[单号]"));
    std::unique_ptr<QBuffer> again = reloaded.SaveToStream();
    ASSERT_TRUE(again);
    // Saving the reloaded report must give the same bytes, which shows that loading loses nothing
    // the format stores.
    EXPECT_EQ(again->data(), designed);
}

} // namespace
