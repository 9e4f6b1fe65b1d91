/*
 * Puts the controls together on one window over three small data sets, the way a form would. The
 * constructor does the whole job: it fills the sets, builds two grids, a tree and a column of
 * editors, binds several of them to the same member rows and ends by placing the cursor. One case
 * saves a picture of the window when an environment variable names a file; the other reads totals,
 * selection and group rows back from the grids, so the sample rows and the expected figures must
 * be changed together.
 */
#include "controls/ButtonEdit.h"
#include "controls/CheckBox.h"
#include "controls/ColorCombo.h"
#include "controls/ComboBox.h"
#include "controls/DataTreeList.h"
#include "controls/DateEdit.h"
#include "controls/GridModel.h"
#include "controls/GridView.h"
#include "controls/ImageBox.h"
#include "controls/LookupComboBox.h"
#include "controls/MemoEdit.h"
#include "controls/NumberEdit.h"
#include "platform/Fonts.h"
#include "tests/controls/GridFixture.h"

#include <QBuffer>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPainter>
#include <QTableView>
#include <QTest>

#include <gtest/gtest.h>

// The cases use controls names unqualified; the directive stays in this unit's own namespace,
// apart from the other units a unity build compiles with it.
namespace gallery_test {
using namespace controls;

using platform::FieldType;
using platform::Value;

namespace {

// Every control over a small data set with Chinese captions, as the forms build them.
class Gallery : public QWidget
{
public:
    // The three sets are filled first, because the widgets below are handed bare pointers to them.
    // The amounts, card types and row order feed the figures checked in the last case.
    Gallery()
    {
        cards = makeDataSet({{"ID", FieldType::String}, {"NAME", FieldType::String}},
            {{"01", "金卡"}, {"02", "银卡"}, {"03", "钻石卡"}});
        members = makeDataSet({{"ID", FieldType::Integer}, {"NAME", FieldType::String}, {"CARDTYPE", FieldType::String},
                                  {"AMOUNT", FieldType::Currency}, {"SEL", FieldType::Integer},
                                  {"URL", FieldType::String}, {"BIRTH", FieldType::Date}},
            {
                {1, "张三", "01", 128.5, 1, "https://example.com", QDate(1990, 3, 8)},
                {2, "李四", "02", -20, 0, "mailto:shop@example.com", Value::null()},
                {3, "王五", "01", 66, Value::null(), "", QDate(1985, 12, 1)},
                {4, "赵六", "03", 1000, 1, "", QDate(2001, 6, 30)},
                {5, "钱七", "02", 12.25, 0, "", Value::null()},
            });
        classes = makeDataSet({{"ID", FieldType::Integer}, {"PID", FieldType::Integer}, {"NAME", FieldType::String},
                                  {"SEL", FieldType::Integer}},
            {{1, -1, "饮料", 0}, {2, 1, "茶", 1}, {3, 1, "咖啡", 0}, {4, -1, "食品", 0}, {5, 4, "面包", 1}});

        setObjectName(QStringLiteral("frmGallery"));
        setFont(QFont(QStringLiteral("微软雅黑"), 9));
        auto *layout = new QHBoxLayout(this);
        auto *left = new QVBoxLayout;
        layout->addLayout(left, 3);

        // Created without a parent: adding it to a layout that is installed on this window makes
        // the window its parent and owner.
        grid = new GridView;
        grid->setObjectName(QStringLiteral("grdData"));
        grid->setDataSet(members.get());
        grid->setMultiSelect(true);
        grid->setFilterRowVisible(true);
        GridColumn sel = column("SEL", "选择", EditorKind::Check, 50);
        grid->addColumn(sel);
        grid->addColumn(column("ID", "编号", EditorKind::Number, 50));
        grid->addColumn(column("NAME", "姓名", EditorKind::Text, 80));
        GridColumn card = column("CARDTYPE", "卡类型_名称", EditorKind::Lookup, 90);
        // The member row holds just the key, such as 01; this set pairs the keys with the card
        // names.
        card.lookupSet = cards.get();
        grid->addColumn(card);
        GridColumn amount = column("AMOUNT", "余额", EditorKind::Number, 90);
        amount.displayFormat = QStringLiteral("#,##0.00");
        amount.summary = SummaryKind::Sum;
        amount.footerFormat = QStringLiteral("合计:#,##0.00");
        grid->addColumn(amount);
        // A second column over ID, there for its footer: it counts rows where the amount column
        // adds up values.
        GridColumn count = column("ID", "人数", EditorKind::Number, 90);
        count.summary = SummaryKind::Count;
        count.footerFormat = QStringLiteral("记录数：0");
        grid->addColumn(count);
        grid->addColumn(column("URL", "网址", EditorKind::Url, 170));
        grid->addColumn(column("BIRTH", "生日", EditorKind::Date, 90));
        // Two rows that are not neighbours, selected while multi-select is on, so the selection is
        // a real set and not a range. They are 张三 and 赵六.
        grid->selectDataRow(0);
        grid->selectDataRow(3);
        left->addWidget(grid, 3);

        grouped = new GridView;
        grouped->setDataSet(members.get());
        grouped->addColumn(column("CARDTYPE", "卡类型", EditorKind::Lookup, 120));
        // A column is changed by copying it, altering the copy and setting it back; editing the
        // local copy alone would not reach the grid.
        GridColumn c = grouped->column(0);
        c.lookupSet = cards.get();
        grouped->setColumn(0, c);
        grouped->addColumn(column("NAME", "姓名", EditorKind::Text, 100));
        // Copied after the summary and footer format were filled in, so the grouped grid sums the
        // same field; the group format adds a negative section with its own minus.
        GridColumn groupAmount = amount;
        groupAmount.groupFormat = QStringLiteral("余额:#.######;余额:-#.######");
        grouped->addColumn(groupAmount);
        grouped->setGroupColumns({0});
        // Opens the first group and leaves the others closed, which the row count in the last case
        // relies on.
        grouped->model()->setGroupExpanded(0, true);
        left->addWidget(grouped, 2);

        auto *right = new QVBoxLayout;
        layout->addLayout(right, 2);
        auto *tree = new DataTreeList;
        tree->setObjectName(QStringLiteral("lstTree"));
        tree->setDisplayFields({QStringLiteral("NAME")});
        tree->setHeaderLabels({QStringLiteral("名称")});
        tree->setCheckField(QStringLiteral("SEL"));
        tree->setDataSet(classes.get());
        right->addWidget(tree, 1);

        auto *box = new QGroupBox(QStringLiteral("编辑控件"));
        auto *form = new QFormLayout(box);
        auto *button = new ButtonEdit;
        button->setChoice(QStringLiteral("饮料"), 1);
        form->addRow(QStringLiteral("类别："), button);
        auto *date = new DateEdit;
        // This editor, the card lookup and the amount box are bound to the set both grids show, so
        // they share one cursor.
        date->setDataField(members.get(), QStringLiteral("BIRTH"));
        form->addRow(QStringLiteral("生日："), date);
        auto *stamp = new DateEdit(nullptr, true);
        stamp->setValue(Value(QDateTime(QDate(2024, 5, 1), QTime(13, 45))));
        form->addRow(QStringLiteral("时间："), stamp);
        auto *lookup = new LookupComboBox;
        lookup->setLookup(cards.get());
        lookup->setButtonVisible(true);
        lookup->setDataField(members.get(), QStringLiteral("CARDTYPE"));
        form->addRow(QStringLiteral("卡类型："), lookup);
        auto *combo = new ComboBox;
        combo->setItemList(QStringLiteral("男;女"));
        combo->setCurrentIndex(0);
        form->addRow(QStringLiteral("性别："), combo);
        auto *number = new NumberEdit;
        number->setDisplayFormat(QStringLiteral("#,##0.00"));
        number->setDataField(members.get(), QStringLiteral("AMOUNT"));
        form->addRow(QStringLiteral("余额："), number);
        auto *memo = new MemoEdit;
        memo->setValue(Value(QStringLiteral("备注第一行\n备注第二行")));
        memo->setFixedHeight(50);
        form->addRow(QStringLiteral("备注："), memo);
        auto *check = new CheckBox(QStringLiteral("停用"));
        form->addRow(QString(), check);
        auto *colour = new ColorCombo;
        // Red, as the design integers keep red in the low byte.
        colour->setColorValue(0x0000FF);
        form->addRow(QStringLiteral("颜色："), colour);
        auto *image = new ImageBox;
        image->setImageData(samplePicture());
        image->setFixedHeight(70);
        image->setZoom(0.5);
        form->addRow(QStringLiteral("照片："), image);
        right->addWidget(box, 2);
        // Done last, when the bound editors are in place, so they all start on the first member,
        // whose birthday, card type and amount are filled in.
        members->setRecNo(0);
    }

    static GridColumn column(const char *field, const char *caption, EditorKind editor, int width)
    {
        GridColumn c = gridColumn(field, caption, editor);
        c.width = width;
        return c;
    }

    static QByteArray samplePicture()
    {
        QImage image(160, 120, QImage::Format_RGB32);
        image.fill(QColor(0x33, 0x99, 0xCC));
        QPainter painter(&image);
        painter.fillRect(40, 30, 80, 60, Qt::yellow);
        // Painting has to end before the image is saved, and the painter object itself lives on
        // until the function returns.
        painter.end();
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
        return bytes;
    }

    std::unique_ptr<platform::MemDataSet> cards;
    std::unique_ptr<platform::MemDataSet> members;
    std::unique_ptr<platform::MemDataSet> classes;
    // Owned by the window through its layouts; the pointers are kept so the cases can reach the
    // two grids.
    GridView *grid = nullptr;
    GridView *grouped = nullptr;
};

TEST(Gallery, ScreenshotWhenAsked)
{
    // The variable holds the path of the picture to write, and its ending picks the image format.
    // Without it the case is skipped, so an ordinary run leaves no file behind.
    const QString target = qEnvironmentVariable("TESMAR_SCREENSHOT");
    if (target.isEmpty())
        GTEST_SKIP() << "TESMAR_SCREENSHOT not set";
    platform::InstallFontTable();
    Gallery gallery;
    gallery.resize(1200, 680);
    gallery.show();
    // Runs the event loop for a moment, so pending layout and paint events are handled before the
    // picture is taken.
    QTest::qWait(200);
    EXPECT_TRUE(gallery.grab().save(target));
}

TEST(Gallery, BuildsEveryControlOverItsDataSet)
{
    Gallery gallery;
    // 128.5 - 20 + 66 + 1000 + 12.25 = 1186.75, shown with the column's grouping and two decimals.
    EXPECT_EQ(gallery.grid->footerText(4), QStringLiteral("合计:1,186.75"));
    EXPECT_EQ(gallery.grid->footerText(5), QStringLiteral("记录数：5"));
    EXPECT_EQ(gallery.grid->selectedValues(QStringLiteral("NAME")),
        QStringList({QStringLiteral("张三"), QStringLiteral("赵六")}));
    // Three card types give three group rows, and the open group, card 01, adds its two members,
    // 张三 and 王五.
    EXPECT_EQ(gallery.grouped->model()->rowCount(), 3 + 2);
}

} // namespace

} // namespace gallery_test
