/*
 * Plays the room board, its sale and timed check-out windows and the reservation board through the
 * signed-in main window, with an SQL double in place of the server. A test opens a board, clicks a
 * label or button, answers the dialogs from handlers set up beforehand, and compares the
 * procedures sent, the parameters handed over in the shared Params and the messages shown. Opening
 * a board ends by clearing the recorded SQL, so later counts start from zero. The board's clock is
 * the fixture's own and is moved by hand. A few plain tests beside these check the layout,
 * bill-type and date-period rules without the main window.
 */
#include "controls/DateEdit.h"
#include "controls/GridView.h"
#include "foundation/FormOpen.h"
#include "controls/PanelBoard.h"
#include "members/MembersForms.h"
#include "payments/CheckoutTails.h"
#include "payments/PaymentsForms.h"
#include "platform/MemDataSet.h"
#include "sales/F_ChangeRoom.h"
#include "sales/F_ChooseCostType.h"
#include "sales/F_JSCost_Room.h"
#include "sales/F_RoomCost.h"
#include "sales/F_T_L_RESERVE.h"
#include "sales/SalesForms.h"
#include "tests/support/RoomFixture.h"
#include "tests/support/SaleFixture.h"
#include "tests/support/ModalDriver.h"
#include "tests/support/SignedInMain.h"
#include "tests/support/TypeText.h"
#include "tests/support/TestText.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QScrollBar>
#include <QStyle>
#include <QTabWidget>
#include <QPointer>
#include <QTest>
#include <QToolButton>
#include <QAction>
#include <QPixmap>

using platform::FieldType;
using platform::MessageButton;
using platform::Value;

namespace {

// The room board through the signed-in main window on the SQL double, with the real
// sale, dialogs and timed check-out; the checkout, the self-closing box and the pickers
// of other screens are recorded.
class RoomCostScenarioTest : public SignedInMain
{
protected:
    void SetUp() override
    {
        SignedInMain::SetUp();
        RegisterMembersForms();
        RegisterPaymentsForms();
        RegisterSalesForms();
        SaleFixture::Load(sql);
        for (const char *name : {"TfrmF_WaitClose", "TfrmF_CostCash_Sale", "TfrmF_CostJC", "TfrmF_SelGoods_JS",
                 "TfrmF_CardInput", "TfrmF_CardInputPass"})
            forms.add(QString::fromLatin1(name));
        // The message is read while the self-closing box is open, since Params is shared and the
        // next form may replace it.
        forms.whileOpen(QStringLiteral("TfrmF_WaitClose"), [this] { waits << Params->GetString("WaitMsg"); });
        forms.onCreate(QStringLiteral("TfrmF_CostCash_Sale"), [this] {
            // The parameters are copied before the result is written into the same Params, so
            // checkout holds what the caller sent and nothing of the reply. The reply is fixed at
            // 3000 fen, 30.00 yuan, in cash, whatever amount was asked.
            checkout = *Params;
            CheckoutResult r;
            r.ACTUALAMT = 3000;
            r.CASHCOST = 3000;
            r.writeTo(*Params);
        });
        RoomFixture::Load(sql);
    }
    // Handlers still waiting hold references to variables of the test that has ended, and the
    // board's clock is a member of this fixture. Both are let go before the base class tears down
    // the window.
    void TearDown() override
    {
        CancelModalWatchers();
        SetRoomCostClock(nullptr);
        SignedInMain::TearDown();
    }

    // The calls of a procedure as sent, new IDs masked.
    QStringList calls(const char *procedure) const
    {
        // Matches one quoted upper-case GUID with one quote on either side. Inside a nested
        // statement the quotes are doubled, and the outer pair stays: ''<GUID>'' becomes ''<ID>''.
        // Short fixture IDs such as 'L4' do not match and remain readable, which lets a test tell
        // a new bill from a stored one.
        static const QRegularExpression id(
            QStringLiteral("'[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}'"));
        QStringList out;
        // The space after the name keeps a procedure whose name merely begins the same from being
        // counted. Each text is taken by value, so masking changes the copy and not the record.
        for (QString t : sql.plainTexts().filter(QStringLiteral("exec ") + QLatin1String(procedure) + " "))
            out << t.replace(id, QStringLiteral("'<ID>'"));
        return out;
    }

    // Signs in and opens the board from its navigation item.
    TfrmF_RoomCost *openBoard()
    {
        // Set before the window starts, so that the board is created with the test clock and no
        // real minute can trigger a reload during a test.
        SetRoomCostClock(&clock);
        start();
        QString error;
        LoadSysSQLCatalog(error);
        auto *item = main->findChild<QToolButton *>(QStringLiteral("btnRoom"));
        // A missing or hidden navigation item gives null, which callers catch with ASSERT_TRUE.
        if (!item || !item->isVisible())
            return nullptr;
        item->click();
        auto *board = main->findChild<TfrmF_RoomCost *>();
        // Waits up to three seconds for the fixture's number of rooms. The outcome is ignored on
        // purpose: a board that did not fill fails in the test's own checks. A test that wants
        // other rooms must answer them after this call, or the wait runs its full time.
        if (board)
            (void)QTest::qWaitFor(
                [board] { return board->pData->qry->recordCount() == RoomFixture::Rooms.size(); }, 3000);
        // Drops the statements of signing in and of the first load, so loads() reads 0 when a test
        // begins.
        sql.clearTexts();
        return board;
    }
    // Counts by prefix, without the closing space that calls() demands, so a call without
    // parameters is counted too.
    int loads(const char *procedure) const
    {
        return int(
            sql.plainTexts().filter(QRegularExpression(QStringLiteral("^exec ") + QLatin1String(procedure))).size());
    }
    // Clicks the middle of a label in the panel of the given zero-based row, as a user would. A
    // label without a valid rectangle fails here, but the assertion leaves only this function and
    // the caller goes on.
    void click(TfrmF_RoomCost *board, int row, const char *label)
    {
        const QRect at = board->grdData->labelRect(row, QLatin1String(label));
        ASSERT_TRUE(at.isValid()) << label;
        QTest::mouseClick(board->grdData->viewport(), Qt::LeftButton, {}, at.center());
    }
    // A free room's state label, the kind chosen in the cost-type dialog.
    void openFree(TfrmF_RoomCost *board, int row, int kind)
    {
        // Registered before the click, because the dialog runs inside it. The kinds are 1 for a
        // goods bill, 2 for a count bill and 3 for a timed bill; 1 must be preselected, whatever
        // is chosen next.
        RunOnNextModal([kind](QWidget *dialog) {
            auto *choose = qobject_cast<TfrmF_ChooseCostType *>(dialog);
            ASSERT_TRUE(choose);
            EXPECT_TRUE(choose->rdb1->isChecked());
            (kind == 3 ? choose->rdb3 : kind == 2 ? choose->rdb2 : choose->rdb1)->setChecked(true);
            choose->btnOK->click();
        });
        click(board, row, "lblSTATUS");
    }

    // Texts of the self-closing boxes in the order shown, collected over the whole test and not
    // cleared between steps.
    QStringList waits;
    // What the last checkout was asked to settle: amount, title, call type.
    Pkg checkout;
};

// Row 0 is the free room A1 and row 1 the room in use, A2. The styled label is asked for rather
// than the template's, since colour and visibility depend on the record.
TEST_F(RoomCostScenarioTest, TheBoardShowsEveryRoomAsAPanelAndLaysThemOutByPageSize)
{
    TfrmF_RoomCost *board = openBoard();
    ASSERT_TRUE(board);
    EXPECT_TRUE(board->isVisible());
    EXPECT_EQ(board->windowTitle(), QStringLiteral("房台消费"));
    controls::PanelBoard *panels = board->grdData;
    EXPECT_EQ(panels->labelText(1, panels->styledLabel(1, QStringLiteral("lblNAME"))), QStringLiteral("A2"));
    EXPECT_EQ(panels->labelText(1, panels->styledLabel(1, QStringLiteral("lblCOSTTYPE"))), QStringLiteral("商品消费"));
    // A free room: green state, no customer or bill type; a room in use: red, with both.
    EXPECT_EQ(panels->styledLabel(0, QStringLiteral("lblSTATUS")).background, QColor(0, 185, 92));
    EXPECT_FALSE(panels->styledLabel(0, QStringLiteral("lblT_L_CLIENT_NAME")).visible);
    EXPECT_FALSE(panels->styledLabel(0, QStringLiteral("lblCOSTTYPE")).visible);
    EXPECT_EQ(panels->styledLabel(1, QStringLiteral("lblSTATUS")).background, QColor(255, 89, 89));
    EXPECT_TRUE(panels->styledLabel(1, QStringLiteral("lblT_L_CLIENT_NAME")).visible);
    EXPECT_EQ(panels->styledLabel(0, QStringLiteral("lblT_L_AREA_NAME")).background, QColor(181, 255, 218));
    EXPECT_EQ(board->pList->qry->recordCount(), 2);

    const QSize grid = controls::PanelBoardGrid(board->tab1->size(), QSize(200, 200), 10, 10);
    EXPECT_EQ(panels->columns(), grid.width());
    // Each side is the page less its margin of 10, divided by 200 and rounded down, with 1 as the
    // least. 1010x610 gives 1000/200 = 5 and 600/200 = 3; one pixel less each way gives 999/200 =
    // 4 and 599/200 = 2. 100x100 would give 0 and is raised to 1.
    struct Case
    {
        QSize page;
        int columns, rows;
    } cases[] = {{{1000, 650}, 4, 3}, {{1010, 610}, 5, 3}, {{1009, 609}, 4, 2}, {{100, 100}, 1, 1}};
    for (const Case &c : cases) {
        const QSize got = controls::PanelBoardGrid(c.page, QSize(200, 200), 10, 10);
        EXPECT_EQ(got, QSize(c.columns, c.rows)) << c.page.width() << "x" << c.page.height();
    }
}

// Panels of the rooms page: the rule's columns and rows, the columns narrowed only when
// the rooms scroll and the bar would cover the last column.
TEST(RoomBoardGrid, TheRuleAndTheScrollBar)
{
    // The last argument below, 16, is the bar's width. On a page 815 wide, 805/200 gives 4
    // columns, but 4 * 200 + 16 = 816 does not fit, so 30 scrolling rooms get 3. At 830 the same
    // 816 fits and 4 stay. Eight rooms in 4 columns need two rows of 200, exactly the page's 400,
    // so no bar appears and nothing is taken away.
    struct Case
    {
        const char *why;
        QSize page;
        int rooms;
        QSize grid;
    } cases[] = {
        {"the rule: (1000 - 10) div 200 by (650 - 10) div 200", {1000, 650}, 5, {4, 3}},
        {"a narrow page holds two columns", {496, 640}, 5, {2, 3}},
        {"a wide one six", {1300, 640}, 5, {6, 3}},
        {"rooms that scroll leave the bar its width", {815, 400}, 30, {3, 1}},
        {"the margin already clears the bar", {830, 400}, 30, {4, 1}},
        {"rooms that fit keep every column", {815, 400}, 8, {4, 1}},
        {"never below one column", {150, 100}, 30, {1, 1}},
        {"no rooms", {1000, 650}, 0, {4, 3}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(RoomBoardGrid(c.page, QSize(200, 200), c.rooms, 16), c.grid) << c.why;
    // The reservation board keeps its own rule: the form's size less 10 and 80.
    EXPECT_EQ(controls::PanelBoardGrid(QSize(1000, 700), QSize(200, 200), 10, 80), QSize(4, 3));
}

// A resize of the window made while the open bills show reaches the rooms page when it shows
// again, narrower and wider, and the last column stays clear of the scroll bar.
TEST_F(RoomCostScenarioTest, TheRoomsPageIsLaidOutAfterAResizeMadeOnTheOtherPage)
{
    // Thirty free rooms are enough to scroll at each window size used here, which is the condition
    // for the bar to matter.
    QList<QList<Value>> rooms;
    for (int i = 1; i <= 30; ++i)
        rooms.append({QStringLiteral("R%1").arg(i), QStringLiteral("A%1").arg(i), QStringLiteral("大厅"),
            QStringLiteral("开单"), QString(), QString(), QString(), QString(), QString()});
    TfrmF_RoomCost *board = openBoard();
    ASSERT_TRUE(board);
    // Answered after the board is open and then fetched with a refresh, because openBoard() waits
    // for the fixture's own number of rooms.
    RoomFixture::AnswerRooms(sql, rooms);
    board->mnuRefresh->trigger();
    ASSERT_EQ(board->pData->qry->recordCount(), 30);
    controls::PanelBoard *panels = board->grdData;
    // Asked of the style in use, as the width of a scroll bar differs between platforms and the
    // expected grid depends on it.
    const int bar = panels->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, panels->verticalScrollBar());
    // Processes pending events first, so that a layout put off until the page shows has been done.
    // It then compares the grid with the rule for the page's present size and returns the column
    // count, for comparing one step with the next.
    const auto shown = [&](const char *step) {
        QCoreApplication::processEvents();
        const QSize page = board->tab1->size();
        EXPECT_EQ(QSize(panels->columns(), panels->rows()), RoomBoardGrid(page, QSize(200, 200), 30, bar))
            << step << " on a page of " << page.width() << "x" << page.height();
        EXPECT_TRUE(panels->verticalScrollBar()->isVisible()) << step;
        // The viewport is the area left beside the bar, so 200 pixels for each column must fit
        // into it.
        EXPECT_LE(panels->columns() * 200, panels->viewport()->width()) << step << ": a column under the bar";
        return panels->columns();
    };

    main->resize(1300, 680);
    const int wide = shown("at 1300");
    // From here the rooms page is hidden during the resize and gets its new size only on being
    // shown again. Narrowing and widening are both tried, as a stale column count would show in
    // either.
    board->pgcMain->setCurrentIndex(1);
    // The narrowest width the window's layout asks for, rather than a fixed number it might not
    // accept.
    main->resize(main->minimumSizeHint().width(), 680);
    board->pgcMain->setCurrentIndex(0);
    const int narrow = shown("narrowed on the other page");
    EXPECT_LT(narrow, wide);
    board->pgcMain->setCurrentIndex(1);
    main->resize(1700, 680);
    board->pgcMain->setCurrentIndex(0);
    EXPECT_GT(shown("widened on the other page"), wide);

    // The pictures are an extra at the end of the test; the checks above run with or without them.
    const QString shot = qEnvironmentVariable("TESMAR_SCREENSHOT");
    if (!shot.isEmpty()) {
        // Under xvfb-run with QT_QPA_PLATFORM=xcb: the board wide, then narrowed on the other page.
        main->resize(1300, 680);
        QTest::qWait(200);
        EXPECT_TRUE(main->grab().save(shot + QStringLiteral("-before.png")));
        board->pgcMain->setCurrentIndex(1);
        main->resize(main->minimumSizeHint().width(), 680);
        QTest::qWait(200);
        board->pgcMain->setCurrentIndex(0);
        QTest::qWait(200);
        EXPECT_TRUE(main->grab().save(shot + QStringLiteral("-after.png")));
    }
}

// Two modal windows follow one click: the choice of the bill type, confirmed with its default, and
// then the sale, where two goods are entered and saved to the room.
TEST_F(RoomCostScenarioTest, AFreeRoomOpensAsAGoodsBillAndIsSavedToTheRoom)
{
    TfrmF_RoomCost *board = openBoard();
    ASSERT_TRUE(board);
    QString caption, button, status;
    bool saveShown = false;
    Pkg opened;
    // The inner handler is registered from within the outer one, before OK is pressed. Registered
    // side by side, nothing would tie the second handler to the sale instead of the choice dialog.
    RunOnNextModal([&](QWidget *dialog) {
        // The kind dialog closes first; the sale is the next modal window.
        RunOnNextModal([&](QWidget *window) {
            auto *sale = qobject_cast<TfrmF_Sale *>(window);
            ASSERT_TRUE(sale);
            // Copied while the sale is open, because the room keys are cleared from Params when it
            // closes; the last check of this test relies on that.
            opened = *Params;
            caption = sale->windowTitle();
            button = sale->btnSaveRoom->text();
            saveShown = sale->btnSaveRoom->isVisible();
            status = sale->stbRoom->text();
            for (const char *goods : {"G1", "G2"}) {
                // Each code is entered with Return, as a scanner would, and becomes a line of one
                // piece.
                sale->edtBarcode->setText(QLatin1String(goods));
                QTest::keyClick(sale->edtBarcode, Qt::Key_Return);
            }
            sale->btnSaveRoom->click();
        });
        qobject_cast<TfrmF_ChooseCostType *>(dialog)->btnOK->click();
    });
    click(board, 0, "lblSTATUS");

    EXPECT_EQ(s(opened.GetString("RoomID")), "R1");
    EXPECT_EQ(opened.GetInteger("RoomCostType"), 1);
    // An empty LINKID marks a new bill; a room in use would hand over the ID of its stored one.
    EXPECT_EQ(s(opened.GetString("LINKID")), "");
    EXPECT_EQ(s(caption), "前台销售，房台开单：大厅-A1");
    EXPECT_EQ(s(button), "房台开单");
    EXPECT_TRUE(saveShown);
    EXPECT_EQ(s(status), "房台：大厅-A1");
    // The insert statements travel as one string argument of the procedure, hence the doubled
    // quotes. Amounts are quantity times price: G1 1 * 3 = 3, G2 1 * 30 = 30. The room is R1, and
    // the empty link again says that the bill is new.
    EXPECT_EQ(s(calls("PRO_USR_ROOM_GOODSCOST").join("\n")),
        s(QStringList({"exec PRO_USR_ROOM_GOODSCOST  '<ID>', '-1', '', 'R1', '', '', '', "
                       "' insert into T_L_COSTD_HANGUP(MID, T_L_GOODS_ID, QTY, SCRPRICE, DISCRATE, PRICE, AMT, "
                       "T_L_YEWUYUAN_ID, T_L_YEWUYUAN_NAME) values(''<ID>'',''G1'',1,3,1,3,3,'''','''') insert into "
                       "T_L_COSTD_HANGUP(MID, T_L_GOODS_ID, QTY, SCRPRICE, DISCRATE, PRICE, AMT, T_L_YEWUYUAN_ID, "
                       "T_L_YEWUYUAN_NAME) values(''<ID>'',''G2'',1,30,1,30,30,'''','''')'"})
                .join("\n")));
    EXPECT_EQ(waits, QStringList({"房台开单成功！"}));
    EXPECT_EQ(loads("PRO_USR_GET_T_L_ROOM_ONLINE"), 1) << "the board reloads after a save";
    EXPECT_TRUE(Params->GetString("RoomID").isEmpty()) << "the sale clears the room keys on close";
}

// The name label of row 1 opens the sale directly, without the choice of a type, since the room
// already has a goods bill.
TEST_F(RoomCostScenarioTest, ARoomInUseIsContinuedWithItsStoredBillAndCheckedOut)
{
    TfrmF_RoomCost *board = openBoard();
    ASSERT_TRUE(board);
    // The option is switched on to show that the room window does not follow it: a room's sale
    // closes after its check-out.
    AccOpt->Insert("COSTNOTEXIT", 1);
    QString caption, button, salesman, remark, client;
    QList<double> amounts;
    RunOnNextModal([&](QWidget *window) {
        auto *sale = qobject_cast<TfrmF_Sale *>(window);
        ASSERT_TRUE(sale);
        caption = sale->windowTitle();
        button = sale->btnSaveRoom->text();
        salesman = sale->lblYEWUYUAN->text();
        remark = sale->edtREMARK->text();
        client = sale->ClientID();
        // Collected inside the handler, as the window and its data are not to be touched once the
        // check-out has closed it.
        platform::MemDataSet *lines = sale->pDataD->qry;
        for (int row = 0; row < lines->recordCount(); ++row)
            amounts << lines->valueAt(row, lines->findField("AMT")).toDouble();
        sale->btnJieZhang->click();
    });
    click(board, 1, "lblNAME");

    EXPECT_EQ(s(caption), "前台销售，房台信息：大厅-A2");
    EXPECT_EQ(s(button), "保存");
    EXPECT_EQ(s(salesman), "李四");
    EXPECT_EQ(s(remark), "生日");
    EXPECT_EQ(s(client), "C1");
    EXPECT_EQ(amounts, QList<double>({6.0, 24.0})) << "stored prices, not the member's current ones";
    EXPECT_EQ(checkout.GetFloat("CostAmt"), 30.0);
    EXPECT_EQ(s(checkout.GetString("Title")), "【业务：前台销售，房台信息：大厅-A2 | 会员：张三】");
    // The line amounts, the total, the remark and the payment go in one call, and the room's ID
    // comes last, so one procedure has both the sale and the room it belongs to.
    EXPECT_EQ(s(calls("PRO_SAVECOSTGOODSAMT_ROOM").join("\n")),
        s(QStringList({"exec PRO_SAVECOSTGOODSAMT_ROOM  '<ID>', 'C1', 'S1', '-1', 'Y1', "
                       "' insert into T_L_COSTD(ID, MID, T_L_GOODS_ID, SCRPRICE, DISCRATE, QTY, PRICE, AMT, "
                       "T_L_YEWUYUAN_ID,T_L_YEWUYUAN_NAME) values(''<ID>'',''<ID>'',''G1'',3,1,2,3,6,'''','''') insert "
                       "into T_L_COSTD(ID, MID, T_L_GOODS_ID, SCRPRICE, DISCRATE, QTY, PRICE, AMT, "
                       "T_L_YEWUYUAN_ID,T_L_YEWUYUAN_NAME) values(''<ID>'',''<ID>'',''G2'',30,0.8,1,24,24,'''','''')', "
                       "30, '生日', 30, 30, 'R2'"})
                .join("\n")));
    EXPECT_EQ(waits, QStringList({"恭喜，消费成功！！"}));
    EXPECT_EQ(loads("PRO_USR_GET_T_L_ROOM_ONLINE"), 1)
        << "the room window closed whatever COSTNOTEXIT says, and the board reloaded";
}

// The parked bill of a room in use cannot be read: the window says so once, and 保存 and 结账
// refuse with the same text and send nothing, so the stored goods are not written over.
TEST_F(RoomCostScenarioTest, AnUnreadRoomBillIsNeitherSavedOverNorCheckedOut)
{
    // The bill's header and its goods lines are separate reads, and either failure alone must
    // block the window.
    const char *const reads[] = {
        "select * from T_L_COST_HANGUP where ID='L2'",
        "select * from T_L_COSTD_HANGUP where MID='L2'",
    };
    TfrmF_RoomCost *board = openBoard();
    ASSERT_TRUE(board);
    for (const char *read : reads) {
        SCOPED_TRACE(read);
        // Fails one read only. The next round starts with the other statement, and this one
        // answers from the fixture again.
        sql.on(QString::fromUtf8(read)).error(QStringLiteral("连接中断")).times(1);
        boxes.clear();
        // Taken before a button is pressed, to tell the message of the opening from those of the
        // two presses.
        QStringList atOpen;
        RunOnNextModal([&](QWidget *window) {
            auto *sale = qobject_cast<TfrmF_Sale *>(window);
            ASSERT_TRUE(sale);
            for (const auto &m : boxes.messages())
                atOpen << m.text;
            sale->btnSaveRoom->click();
            sale->btnJieZhang->click();
            // Neither refused button closes the window, so it is ended here with a cancel.
            sale->setModalResult(mrCancel);
        });
        click(board, 1, "lblNAME");
        EXPECT_EQ(atOpen, QStringList {ReadFailMsg});
        // One box from the opening, one from the save and one from the check-out.
        ASSERT_EQ(boxes.count(), 3);
        for (const auto &m : boxes.messages()) {
            EXPECT_EQ(m.text, ReadFailMsg);
            EXPECT_EQ(m.kind, platform::MessageKind::Error);
        }
        // The record is not cleared between the rounds, so in the second one these checks still
        // cover the first. The checkout must not open either: no money may be asked for a bill
        // whose goods are unknown.
        EXPECT_TRUE(calls("PRO_USR_ROOM_GOODSCOST").isEmpty());
        EXPECT_TRUE(calls("PRO_SAVECOSTGOODSAMT_ROOM").isEmpty());
        EXPECT_EQ(forms.count("TfrmF_CostCash_Sale"), 0);
    }
}

// A room check-out whose save fails after the checkout took Alipay money: the failure
// box names the payment, so the cashier does not take it again, and ErrorLog.txt has it
// with the server's text. Both room check-outs, refused and failed alike.
TEST_F(RoomCostScenarioTest, FailedRoomCheckOutNamesTheMobilePaymentTaken)
{
    TfrmF_RoomCost *board = openBoard();
    ASSERT_TRUE(board);
    // Replaces the cash checkout of SetUp. The same 3000 fen now arrive as Alipay money with a
    // trade number, which the failure message must repeat as 30.00 with that number.
    forms.onCreate(QStringLiteral("TfrmF_CostCash_Sale"), [this] {
        checkout = *Params;
        CheckoutResult r;
        r.ACTUALAMT = 3000;
        r.ALIPAYCOST = 3000;
        r.TRADENO = QStringLiteral("T2026121508000007");
        r.writeTo(*Params);
    });
    const QString paidLine = QStringLiteral(
        "顾客已付款：支付宝 30.00元，订单号：T2026121508000007。请勿重复收款，此笔款项可在支付记录中查到。");
    // Two check-outs, each with two ways to fail. A refusal is an answer of the procedure and
    // shows its text as a warning; a failed call shows the general read failure as an error, with
    // the server's own text kept for the log.
    const struct
    {
        const char *why;
        const char *procedure;
        bool timed; // the timed room's check-out, else the goods bill's
        bool refused; // the procedure's refusal, else a failed call
        const char *box; // the first line of the box
        platform::MessageKind kind;
    } cases[] = {
        {"goods bill refused", "PRO_SAVECOSTGOODSAMT_ROOM", false, true, "该房台已结账！",
            platform::MessageKind::Warning},
        {"goods bill failed", "PRO_SAVECOSTGOODSAMT_ROOM", false, false, "数据读取失败，请联系管理员！",
            platform::MessageKind::Error},
        {"timed bill refused", "PRO_SAVECOSTJS_ROOM", true, true, "该房台已结账！", platform::MessageKind::Warning},
        {"timed bill failed", "PRO_SAVECOSTJS_ROOM", true, false, "数据读取失败，请联系管理员！",
            platform::MessageKind::Error},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.why);
        // Emptied for each case, so the single line expected below belongs to this case.
        dir.writeFile(QStringLiteral("ErrorLog.txt"), QByteArray());
        // Later answers take the place of earlier ones: code 1 with a text is the procedure's
        // refusal, while error() makes the call itself fail.
        if (c.refused)
            RoomFixture::AnswerResult(sql, c.procedure, 1, "该房台已结账！");
        else
            sql.onPattern(QStringLiteral("^exec ") + QLatin1String(c.procedure) + QLatin1Char(' '))
                .error(QStringLiteral("事务死锁"));
        boxes.clear();
        RunOnNextModal([&](QWidget *window) {
            if (c.timed) {
                auto *timed = qobject_cast<TfrmF_JSCost_Room *>(window);
                ASSERT_TRUE(timed);
                timed->btnJieZhange->click();
                // After a failed save the window is closed by hand; otherwise the click that
                // opened it would not return.
                timed->reject();
            } else {
                auto *sale = qobject_cast<TfrmF_Sale *>(window);
                ASSERT_TRUE(sale);
                sale->btnJieZhang->click();
                sale->reject();
            }
        });
        // Row 3 is the room with a timed bill and row 1 the one with a goods bill.
        click(board, c.timed ? 3 : 1, c.timed ? "lblT_L_CLIENT_NAME" : "lblNAME");
        // The box of the failure, not the question that closing the window with the bill kept asks.
        QList<platform::MessageRequest> shown = boxes.messages();
        // Only questions at the end of the list are dropped, so the last box left is the one that
        // reported the failure.
        while (!shown.isEmpty() && shown.last().text.startsWith(QStringLiteral("上次结账未能确认是否已保存")))
            shown.removeLast();
        ASSERT_FALSE(shown.isEmpty());
        const auto failure = shown.last();
        EXPECT_EQ(failure.kind, c.kind);
        EXPECT_EQ(s(failure.text), s(QString::fromUtf8(c.box) + QLatin1Char('\n') + paidLine));
        // Filtering on the payment sentence finds the log entry; exactly one is wanted, so the
        // payment is recorded and not repeated. The entry must also carry the server's reason,
        // which a failed call's box leaves out.
        const QStringList lines = errorLog().split(QStringLiteral("\r\n")).filter(paidLine);
        ASSERT_EQ(lines.size(), 1) << s(errorLog());
        EXPECT_TRUE(lines[0].contains(c.refused ? QStringLiteral("该房台已结账！") : QStringLiteral("事务死锁")))
            << s(lines[0]);
        // waits keeps growing over the cases, so a success message in an earlier one would fail
        // here as well.
        EXPECT_TRUE(waits.filter(QStringLiteral("成功")).isEmpty()) << "no success shown";
    }
}

// The two other kinds of bill for the free room R1. The count bill is opened in its own window;
// the timed one first asks for the goods and the card, then is stored by a procedure.
TEST_F(RoomCostScenarioTest, AFreeRoomOpensACountOrATimedBill)
{
    TfrmF_RoomCost *board = openBoard();
    ASSERT_TRUE(board);
    Pkg count;
    forms.onCreate(QStringLiteral("TfrmF_CostJC"), [&] { count = *Params; });
    openFree(board, 0, 2);
    EXPECT_EQ(forms.count("TfrmF_CostJC"), 1);
    EXPECT_EQ(s(count.GetString("ModalType")), "JCCOST");
    EXPECT_EQ(s(count.GetString("RoomID")), "R1");
    EXPECT_EQ(count.GetInteger("RoomCostType"), 2);

    forms.onCreate(QStringLiteral("TfrmF_SelGoods_JS"), [] { Params->Insert("T_L_GOODS_JS_ID", "J1"); });
    forms.onCreate(QStringLiteral("TfrmF_CardInput"), [] { Params->Insert("T_L_CLIENT_ID", "C1"); });
    // Leaves out the loads caused by the count bill, so the one reload below is that of the timed
    // bill.
    sql.clearTexts();
    openFree(board, 0, 3);
    EXPECT_EQ(forms.count("TfrmF_CardInput"), 1);
    EXPECT_EQ(s(calls("PRO_USR_ROOM_JSCOST").join("\n")),
        s(QStringList({"exec PRO_USR_ROOM_JSCOST  '<ID>', 'C1', 'J1', 'R1'"}).join("\n")));
    EXPECT_EQ(loads("PRO_USR_GET_T_L_ROOM_ONLINE"), 1);

    // With the password option the card dialog asks the password too.
    AccOpt->Insert("JSCostPass", 1);
    forms.onCreate(QStringLiteral("TfrmF_CardInputPass"), [] { Params->Insert("T_L_CLIENT_ID", "C1"); });
    openFree(board, 0, 3);
    EXPECT_EQ(forms.count("TfrmF_CardInputPass"), 1);
}

// Row 3 holds the timed bill L4 of customer C1. Unlike a goods bill, whose check-out gets a new
// ID, it is settled under the ID it was started with.
TEST_F(RoomCostScenarioTest, ATimedRoomBillIsCheckedOutUnderItsOwnID)
{
    TfrmF_RoomCost *board = openBoard();
    ASSERT_TRUE(board);
    QString caption, cost, minutes;
    RunOnNextModal([&](QWidget *window) {
        auto *timed = qobject_cast<TfrmF_JSCost_Room *>(window);
        ASSERT_TRUE(timed);
        caption = timed->windowTitle();
        cost = timed->lblCOST->text();
        minutes = timed->lblTIMELENGTH->text();
        timed->btnJieZhange->click();
    });
    // Answers the closing success message, which here is a box to be confirmed and not the
    // self-closing one of the goods sale.
    boxes.script({MessageButton::Ok});
    click(board, 3, "lblT_L_CLIENT_NAME");

    EXPECT_EQ(s(caption), "计时消费明细，房台信息：包厢-V2");
    EXPECT_EQ(s(cost), "30.00");
    EXPECT_EQ(s(minutes), "60");
    EXPECT_EQ(s(checkout.GetString("CallType")), "JSXF");
    EXPECT_EQ(checkout.GetFloat("CostAmt"), 30.0);
    EXPECT_EQ(s(calls("PRO_SAVECOSTJS_ROOM").join("\n")),
        s(QStringList({"exec PRO_SAVECOSTJS_ROOM  'L4', 'C1', 'S1', '-1', 30, 30, 30"}).join("\n")));
    EXPECT_EQ(s(boxes.last().text), "恭喜，消费成功！");
}

TEST_F(RoomCostScenarioTest, ATimedRoomBillWhoseReadFailedIsReadAgainByItsCheckOut)
{
    TfrmF_RoomCost *board = openBoard();
    ASSERT_TRUE(board);
    // The opening's read and the first press's fail; the second press's answers.
    sql.on(QStringLiteral("select * from VIW_T_L_COST_JS_NOW_ROOM where ID='L4'"))
        .error(QStringLiteral("连接中断"))
        .times(2);
    QStringList saidAfterFirst;
    QStringList savedAfterFirst;
    RunOnNextModal([&](QWidget *window) {
        auto *timed = qobject_cast<TfrmF_JSCost_Room *>(window);
        ASSERT_TRUE(timed);
        timed->btnJieZhange->click();
        for (const platform::MessageRequest &m : boxes.messages())
            saidAfterFirst << m.text;
        // Taken between the two presses: after the second, the record would no longer show whether
        // the first had sent something.
        savedAfterFirst = calls("PRO_SAVECOSTJS_ROOM");
        // The successful second press may close and even delete the window. QPointer turns null on
        // deletion, so the fallback close does not touch a window that is gone.
        QPointer<TfrmF_JSCost_Room> open(timed);
        timed->btnJieZhange->click();
        if (open && open->isVisible())
            open->cxButton3->click();
    });
    // One answer for each box expected: the failed opening, the failed first press and the
    // success.
    boxes.script({MessageButton::Ok, MessageButton::Ok, MessageButton::Ok});
    click(board, 3, "lblT_L_CLIENT_NAME");
    EXPECT_EQ(saidAfterFirst,
        QStringList({QStringLiteral("数据读取失败，请联系管理员！"), QStringLiteral("数据读取失败，请联系管理员！")}));
    EXPECT_TRUE(savedAfterFirst.isEmpty());
    EXPECT_EQ(s(calls("PRO_SAVECOSTJS_ROOM").join("\n")),
        s(QStringList({"exec PRO_SAVECOSTJS_ROOM  'L4', 'C1', 'S1', '-1', 30, 30, 30"}).join("\n")));
    EXPECT_EQ(s(boxes.last().text), "恭喜，消费成功！");
}

// The charge is shown, handed to the checkout and saved as one figure: to the fen,
// halves away from zero, as every money display rounds.
TEST_F(RoomCostScenarioTest, TheTimedChargeShownIsTheChargeSettled)
{
    // The values ending in 5 are the ones that matter. 2.825 must give 2.83 and 3.365 must give
    // 3.37, where rounding halves to the even digit would give 2.82 and 3.36. The whole number
    // checks that the SQL gets 12 while the label shows 12.00.
    const struct
    {
        double cost;
        const char *shown;
        double due;
        const char *saved;
    } cases[] = {
        {12, "12.00", 12, "12"},
        {2.815, "2.82", 2.82, "2.82"},
        {2.825, "2.83", 2.83, "2.83"},
        {3.365, "3.37", 3.37, "3.37"},
        {12345.675, "12345.68", 12345.68, "12345.68"},
    };
    TfrmF_RoomCost *board = openBoard();
    ASSERT_TRUE(board);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.cost);
        // Replaces the bill's answer for this round; the window reads the charge when it opens, so
        // this must come before the click.
        sql.on(QStringLiteral("select * from VIW_T_L_COST_JS_NOW_ROOM where ID='L4'"))
            .rows({{"ID", FieldType::String}, {"T_L_CLIENT_ID", FieldType::String}, {"COST", FieldType::Float}},
                {{"L4", "C1", c.cost}});
        sql.clearTexts();
        QString shown;
        RunOnNextModal([&](QWidget *window) {
            auto *timed = qobject_cast<TfrmF_JSCost_Room *>(window);
            ASSERT_TRUE(timed);
            shown = timed->lblCOST->text();
            timed->btnJieZhange->click();
        });
        boxes.script({MessageButton::Ok});
        click(board, 3, "lblT_L_CLIENT_NAME");
        EXPECT_EQ(s(shown), c.shown);
        EXPECT_EQ(checkout.GetFloat("CostAmt"), c.due);
        const QStringList saved = calls("PRO_SAVECOSTJS_ROOM");
        ASSERT_EQ(saved.size(), 1);
        EXPECT_TRUE(saved[0].startsWith(
            QStringLiteral("exec PRO_SAVECOSTJS_ROOM  'L4', 'C1', 'S1', '-1', %1, ").arg(QLatin1String(c.saved))))
            << s(saved[0]);
    }
}

// A charge of zero stops the check-out before the checkout window opens, so neither a payment nor
// a procedure call may be recorded. The window stays open after the refusal and is closed with its
// own button.
TEST_F(RoomCostScenarioTest, ATimedBillWithNoChargeYetIsNotSettled)
{
    sql.on(QStringLiteral("select * from VIW_T_L_COST_JS_NOW_ROOM where ID='L4'"))
        .rows({{"ID", FieldType::String}, {"T_L_CLIENT_ID", FieldType::String}, {"COST", FieldType::Float}},
            {{"L4", "C1", 0.0}});
    TfrmF_RoomCost *board = openBoard();
    ASSERT_TRUE(board);
    RunOnNextModal([](QWidget *window) {
        auto *timed = qobject_cast<TfrmF_JSCost_Room *>(window);
        ASSERT_TRUE(timed);
        timed->btnJieZhange->click();
        timed->cxButton3->click();
    });
    boxes.script({MessageButton::Ok});
    click(board, 3, "lblNAME");
    EXPECT_EQ(s(boxes.last().text), "待结算金额必须大于0，不能出场，您可以右键取消进场！");
    EXPECT_EQ(forms.count("TfrmF_CostCash_Sale"), 0);
    EXPECT_TRUE(calls("PRO_SAVECOSTJS_ROOM").isEmpty());
}

TEST_F(RoomCostScenarioTest, EachLabelOpensWhatItsRoomAndBillTypeSay)
{
    TfrmF_RoomCost *board = openBoard();
    ASSERT_TRUE(board);
    // The rows stand for the states of a room: 0 free, 1 goods bill, 2 count bill, 3 timed bill, 4
    // a bill of a type the board does not know. A free room reacts on its state label, a room in
    // use on its other details but not on state or area.
    struct Case
    {
        const char *why;
        int row;
        const char *label;
        const char *opens; // empty: nothing
    } cases[] = {
        {"a free room's name", 0, "lblNAME", ""},
        {"a free room's area", 0, "lblT_L_AREA_NAME", ""},
        {"a goods bill's state", 1, "lblSTATUS", ""},
        {"a goods bill's area", 1, "lblT_L_AREA_NAME", ""},
        {"a goods bill's remark", 1, "lblREMARK", "TfrmF_Sale"},
        {"a goods bill's type", 1, "lblCOSTTYPE", "TfrmF_Sale"},
        {"a count bill's name", 2, "lblNAME", "TfrmF_CostJC"},
        {"a count bill's customer", 2, "lblT_L_CLIENT_NAME", "TfrmF_CostJC"},
        {"a timed bill's remark", 3, "lblREMARK", "TfrmF_JSCost_Room"},
        {"a bill of unknown type", 4, "lblNAME", ""},
        {"a bill of unknown type's customer", 4, "lblT_L_CLIENT_NAME", ""},
    };
    for (const Case &c : cases) {
        QString opened;
        RunOnNextModal(
            [&opened](QWidget *window) {
                opened = QString::fromLatin1(window->metaObject()->className());
                // Queued, so the window closes from its own event loop after the handler has
                // returned, not in the middle of it.
                QMetaObject::invokeMethod(window, "close", Qt::QueuedConnection);
            },
            300);
        click(board, c.row, c.label);
        // A case that opens nothing leaves its handler waiting. It is dropped here, or it would
        // catch the window of the next case.
        CancelModalWatchers();
        // The recorded stand-ins note their class; the real forms are named by their own.
        if (!forms.opened().isEmpty())
            opened = forms.opened().last();
        forms.clear();
        EXPECT_EQ(s(opened), c.opens) << c.why;
    }
}

// Whatever a board action opened, the room keys it handed over are gone once it is done, so
// that the next sale of the front desk is not taken for a bill of that room.
TEST_F(RoomCostScenarioTest, NoRoomKeysAreLeftForTheNextSale)
{
    TfrmF_RoomCost *board = openBoard();
    ASSERT_TRUE(board);
    const auto closingNext = [] {
        RunOnNextModal([](QWidget *window) { QMetaObject::invokeMethod(window, "close", Qt::QueuedConnection); }, 300);
    };
    struct Case
    {
        const char *why;
        std::function<void()> act;
    };
    const Case cases[] = {
        {"a timed bill looked at",
            [&] {
                closingNext();
                click(board, 3, "lblREMARK");
            }},
        {"a count bill continued", [&] { click(board, 2, "lblNAME"); }},
        {"a timed bill started on a free room", [&] { openFree(board, 0, 3); }},
        {"a count bill opened on a free room", [&] { openFree(board, 0, 2); }},
        {"a move of a bill left",
            [&] {
                // Record 1 of the open bills is selected first, as the move works on the selected
                // bill; the dialog is then closed without choosing a room.
                board->pList->qry->setRecNo(1);
                closingNext();
                board->btnChangeRoom->click();
            }},
    };
    for (const Case &c : cases) {
        c.act();
        CancelModalWatchers();
        // LINKID matters as much as RoomID: it names a stored bill, and the customer keys name
        // whose it is. A missing key and an empty one both read as "".
        for (const char *key : {"RoomID", "RoomName", "AreaName", "LINKID", "CostClientID", "CostJCClientID"})
            EXPECT_EQ(s(Params->GetString(QLatin1String(key))), "") << c.why << ": " << key;
    }
}

// Works on the second page, the list of open bills, where the buttons act on the selected record
// and not on a clicked panel.
TEST_F(RoomCostScenarioTest, TheOpenBillsPageOpensMovesAndVoidsABill)
{
    TfrmF_RoomCost *board = openBoard();
    ASSERT_TRUE(board);
    board->pgcMain->setCurrentIndex(1);
    board->pList->qry->setRecNo(1); // R4, a timed bill

    QString detail;
    RunOnNextModal([&](QWidget *window) {
        detail = QString::fromLatin1(window->metaObject()->className());
        window->close();
    });
    board->btnDetail->click();
    EXPECT_EQ(s(detail), "TfrmF_Sale") << "详情 opens the goods sale whatever the bill type";

    QString area, room, refusal;
    // The bill is selected anew, so the move does not depend on what closing the sale did to the
    // list.
    board->pList->qry->setRecNo(1);
    RunOnNextModal([&](QWidget *window) {
        auto *change = qobject_cast<TfrmF_ChangeRoom *>(window);
        ASSERT_TRUE(change);
        area = change->lblNowArea->text();
        room = change->lblNowRoom->text();
        // With an area that has no free room OK is refused and the dialog stays open, so the same
        // handler can go back to the first area and press OK again.
        change->cbxNewArea->setCurrentIndex(1); // no free room there
        change->btnOK->click();
        // Read at once, before the second OK can bring another box.
        refusal = boxes.last().text;
        change->cbxNewArea->setCurrentIndex(0);
        change->btnOK->click();
    });
    sql.clearTexts();
    board->btnChangeRoom->click();
    EXPECT_EQ(s(area), "包厢");
    EXPECT_EQ(s(room), "V2");
    EXPECT_EQ(s(refusal), "请选择新房台！");
    // value(0) gives an empty string when nothing was sent, so a missing call fails the comparison
    // instead of reading past the end. The bill's own room, R4, is passed along with the area.
    EXPECT_EQ(calls("PRO_USR_GET_T_L_ROOM_USEFUL").value(0), "exec PRO_USR_GET_T_L_ROOM_USEFUL  'AR1', 'R4'");
    // The old room comes first, then the new one: the customer of R4 moves to R1.
    EXPECT_EQ(s(calls("PRO_USR_ROOM_CHANGEROOM").join("\n")),
        s(QStringList({"exec PRO_USR_ROOM_CHANGEROOM  'R4', 'R1'"}).join("\n")));
    EXPECT_EQ(loads("PRO_USR_GET_T_L_ROOM_INUSE"), 1);
    EXPECT_EQ(s(board->pList->qry->valueAt(board->pList->qry->recNo(), 0).toString()), "R4")
        << "the refresh keeps the selected bill";

    sql.clearTexts();
    // The question is declined first, which must send nothing, and accepted afterwards. The
    // procedure expected once below is therefore that of the second press.
    boxes.script({MessageButton::No});
    board->btnDelete->click();
    EXPECT_TRUE(calls("PRO_USR_ROOM_DELETE").isEmpty());
    boxes.script({MessageButton::Yes});
    board->btnDelete->click();
    EXPECT_EQ(s(boxes.last().text), "确定作废此笔房台消费？");
    EXPECT_EQ(
        s(calls("PRO_USR_ROOM_DELETE").join("\n")), s(QStringList({"exec PRO_USR_ROOM_DELETE  'R4'"}).join("\n")));
    EXPECT_EQ(loads("PRO_USR_GET_T_L_ROOM_ONLINE"), 1);
}

TEST_F(RoomCostScenarioTest, TheBoardReloadsEveryMinuteKeepingTheSelectedRoom)
{
    TfrmF_RoomCost *board = openBoard();
    ASSERT_TRUE(board);
    // Row 2 is R3. The new answer puts it at the front, so after the reload the selection must be
    // found by the room and not by the row number.
    board->pData->qry->setRecNo(2);
    QList<QList<Value>> moved = RoomFixture::Rooms;
    moved.move(2, 0); // R3 is first now
    RoomFixture::AnswerRooms(sql, moved);
    // 59000 and 1000 milliseconds make the full minute: nothing may be sent after the first step,
    // and one load of each list after the second.
    clock.advance(59000);
    EXPECT_EQ(loads("PRO_USR_GET_T_L_ROOM_ONLINE"), 0);
    clock.advance(1000);
    EXPECT_EQ(loads("PRO_USR_GET_T_L_ROOM_ONLINE"), 1);
    EXPECT_EQ(loads("PRO_USR_GET_T_L_ROOM_INUSE"), 1);
    EXPECT_EQ(board->pData->qry->recNo(), 0);
    EXPECT_EQ(s(board->pData->qry->valueAt(0, 0).toString()), "R3");
    // The manual refresh loads at once, without waiting for the next minute.
    board->mnuRefresh->trigger();
    EXPECT_EQ(loads("PRO_USR_GET_T_L_ROOM_ONLINE"), 2);
}

// A plain test without the fixture, so it registers the sales forms itself and opens the dialog by
// name, as the board does. The result comes back in Params: 1 for the confirmed dialog and 1 for
// the goods bill, the preselected kind.
TEST(ChooseCostTypeTest, ConfirmedUntouchedItIsAGoodsBill)
{
    RegisterSalesForms();
    QString caption;
    RunOnNextModal([&caption](QWidget *dialog) {
        caption = dialog->windowTitle();
        qobject_cast<TfrmF_ChooseCostType *>(dialog)->btnOK->click();
    });
    ASSERT_TRUE(ShowModalByName(QStringLiteral("TfrmF_ChooseCostType")));
    EXPECT_EQ(s(caption), "请选择消费类型");
    EXPECT_EQ(Params->GetInteger("ModalResult"), 1);
    EXPECT_EQ(Params->GetInteger("RoomCostType"), 1);
}

TEST(ReservePeriodTest, PresetsGiveTheirFirstAndLastDay)
{
    // A Sunday is the hard case for weeks that run from Monday to Sunday: March 1 still belongs to
    // the week begun on February 23, and the next week starts the day after. Yesterday also
    // crosses into another month.
    const QDate sunday(2026, 3, 1);
    struct Case
    {
        const char *why;
        ReservePeriod period;
        QDate from, to;
    } cases[] = {
        {"today", ReservePeriod::Today, sunday, sunday},
        {"tomorrow", ReservePeriod::Tomorrow, {2026, 3, 2}, {2026, 3, 2}},
        {"yesterday", ReservePeriod::Yesterday, {2026, 2, 28}, {2026, 2, 28}},
        {"this week on a Sunday starts the Monday before", ReservePeriod::ThisWeek, {2026, 2, 23}, sunday},
        {"last week", ReservePeriod::LastWeek, {2026, 2, 16}, {2026, 2, 22}},
        {"next week", ReservePeriod::NextWeek, {2026, 3, 2}, {2026, 3, 8}},
        {"any date clears both", ReservePeriod::Any, {}, {}},
    };
    for (const Case &c : cases) {
        const ReserveDates got = ReservePeriodDates(c.period, sunday);
        EXPECT_EQ(got.from, c.from) << c.why;
        EXPECT_EQ(got.to, c.to) << c.why;
    }
    EXPECT_EQ(controls::PanelBoardGrid(QSize(1000, 700), QSize(200, 200), 10, 80), QSize(4, 3));
}

// The reservation board from the main window's tool bar, on the catalogued list.
class ReserveScenarioTest : public RoomCostScenarioTest
{
protected:
    void SetUp() override
    {
        RoomCostScenarioTest::SetUp();
        forms.add(QStringLiteral("TfrmBaseEdit"));
        // One row tells the caller that the list procedure exists.
        sql.on(QStringLiteral("select 1 from [sysobjects] where name='PRO_GET_T_L_RESERVER_LIST'"))
            .rows({{"COLUMN1", FieldType::Integer}}, {{1}});
        // Matches whatever filters are passed, and the same two rows come back. The filters are
        // therefore checked on the statement, not on the number of rows.
        sql.onPattern(QStringLiteral("^exec PRO_GET_T_L_RESERVER_LIST"))
            .rows({{"ID", FieldType::String}, {"T_L_RESERVE_TYPE_NAME", FieldType::WideString},
                      {"RESERVETIME", FieldType::WideString}, {"T_L_CLIENT_NAME", FieldType::WideString},
                      {"MOBILE", FieldType::String}, {"STATE", FieldType::WideString}},
                {{"Y1", QStringLiteral("包厢预定"), "2026-03-01 18:00", QStringLiteral("张三"), "13900000001",
                     QStringLiteral("预定成功")},
                    {"Y2", QStringLiteral("大厅预定"), "2026-03-01 19:30", QStringLiteral("李四"), "13900000002",
                        QStringLiteral("到店")}});
    }
    // Starts the main window and opens the board from its tool bar action; null when the action is
    // missing. The record is cleared before the trigger and not after it, as the first load is
    // itself checked by the test. It may be called once for a window, because it calls start().
    TfrmF_T_L_RESERVE *openReserve()
    {
        start();
        QString error;
        LoadSysSQLCatalog(error);
        auto *entry = main->findChild<QAction *>(QStringLiteral("btnYuYue"));
        if (!entry)
            return nullptr;
        sql.clearTexts();
        entry->trigger();
        return main->findChild<TfrmF_T_L_RESERVE *>();
    }
};

TEST_F(ReserveScenarioTest, FiltersAddEditAndDelete)
{
    TfrmF_T_L_RESERVE *board = openReserve();
    ASSERT_TRUE(board);
    // The board opens on today by default, so the expected dates come from the same system clock.
    // arg() fills both %1 marks, giving the same first and last day.
    const QString today = QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
    EXPECT_EQ(s(calls("PRO_GET_T_L_RESERVER_LIST").join("\n")),
        s(QStringLiteral("exec PRO_GET_T_L_RESERVER_LIST  '%1', '%1', '', ''").arg(today)));
    EXPECT_EQ(board->pData->qry->recordCount(), 2);
    // The date edits are open only for a custom period; with a preset the period decides the
    // dates.
    EXPECT_FALSE(board->edtFrom->isEnabled());

    sql.clearTexts();
    // No date limit sends both dates empty. The mobile number is sent as typed, in part, and the
    // matching is left to the procedure.
    board->cbxDate->setCurrentText(QStringLiteral("不限"));
    board->cbxState->setCurrentText(QStringLiteral("到店"));
    board->edtMobile->setText(QStringLiteral("139"));
    board->btnFind->click();
    EXPECT_EQ(
        s(calls("PRO_GET_T_L_RESERVER_LIST").join("\n")), "exec PRO_GET_T_L_RESERVER_LIST  '', '', '到店', '139'");
    board->cbxDate->setCurrentText(QStringLiteral("自定义日期"));
    EXPECT_TRUE(board->edtFrom->isEnabled());

    // Refilled each time the edit window opens: an empty SelID means a new record, and Y2 the one
    // picked for editing.
    Pkg edit;
    forms.onCreate(QStringLiteral("TfrmBaseEdit"), [&] { edit = *Params; });
    sql.clearTexts();
    board->btnNew->trigger();
    EXPECT_EQ(s(edit.GetString("ModName")), "T_L_RESERVE");
    EXPECT_EQ(s(edit.GetString("SelID")), "");
    EXPECT_EQ(calls("PRO_GET_T_L_RESERVER_LIST").size(), 1) << "refreshed after a save";

    // The panel in row 1 is Y2. Its rectangle is kept and clicked again before the delete, so that
    // Y2 is selected whatever the refresh after the edit did.
    const QRect second = board->grdData->labelRect(1, QStringLiteral("lblT_L_CLIENT_NAME"));
    QTest::mouseClick(board->grdData->viewport(), Qt::LeftButton, {}, second.center());
    board->btnEdit->trigger();
    EXPECT_EQ(s(edit.GetString("SelID")), "Y2");

    // No rows from the check means that nothing refers to the record, so the delete may go on.
    sql.on(QStringLiteral("EXEC PRO_CHECK_DEL 'T_L_RESERVE','Y2'")).rows({{"ID", FieldType::String}});
    QTest::mouseClick(board->grdData->viewport(), Qt::LeftButton, {}, second.center());
    sql.clearTexts();
    // Yes for the question, Ok for the success message after it.
    boxes.script({MessageButton::Yes, MessageButton::Ok});
    board->btnDelete->trigger();
    EXPECT_EQ(sql.plainTexts().filter(QStringLiteral("delete from T_L_RESERVE")),
        QStringList({"delete from T_L_RESERVE where ID='Y2'"}));
    EXPECT_EQ(s(boxes.last().text), "数据删除成功！");

    // A user without the delete right is refused before anything is asked.
    AppInfo->Insert("UserID", "U1");
    // The right is listed in T_L_PRI but not granted to U1 in T_L_USERPRI, so the user is refused.
    // The user is changed only here, since the steps above need the rights of the one signed in.
    sql.on(QStringLiteral("select * from T_L_PRI where PRI='T_L_RESERVE_DELETE'"))
        .rows({{"PRI", FieldType::String}}, {{"T_L_RESERVE_DELETE"}});
    sql.on(QStringLiteral("select * from T_L_USERPRI where USERID='U1' and PRI='T_L_RESERVE_DELETE'"))
        .rows({{"PRI", FieldType::String}});
    boxes.script({MessageButton::Ok});
    board->btnDelete->trigger();
    EXPECT_EQ(s(boxes.last().text), "您无权限执行此操作！");
}

// Screenshots on request under a real display:
// TESMAR_SCREENSHOT=/tmp/rooms QT_QPA_PLATFORM=xcb xvfb-run -a -s "-screen 0 1400x900x24" ...
TEST_F(ReserveScenarioTest, ScreenshotWhenAsked)
{
    const QString target = qEnvironmentVariable("TESMAR_SCREENSHOT");
    if (target.isEmpty())
        GTEST_SKIP() << "TESMAR_SCREENSHOT not set";
    TfrmF_RoomCost *board = openBoard();
    ASSERT_TRUE(board);
    main->resize(1300, 860);
    QTest::qWait(300);
    board->grab().save(target + QStringLiteral("-board.png"));
    // The sale opened by the click below is pictured from inside its own handler, while it is
    // modal, and then closed so that the click can return.
    RunOnNextModal([&](QWidget *window) {
        window->resize(1100, 700);
        QTest::qWait(300);
        window->grab().save(target + QStringLiteral("-sale.png"));
        window->close();
    });
    click(board, 1, "lblNAME");
    CancelModalWatchers();
    // Triggered directly instead of through openReserve(), which would start the main window a
    // second time.
    auto *entry = main->findChild<QAction *>(QStringLiteral("btnYuYue"));
    ASSERT_TRUE(entry);
    entry->trigger();
    auto *reserve = main->findChild<TfrmF_T_L_RESERVE *>();
    ASSERT_TRUE(reserve);
    QTest::qWait(300);
    reserve->grab().save(target + QStringLiteral("-reserve.png"));
}

} // namespace
