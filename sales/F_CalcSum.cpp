/*
 * Shows a cashier the figures of the shift since the last handover, stores the handover, and
 * lists, prints or cancels earlier ones. The constructor does the reading in a fixed order: the
 * latest handover and the server's time set m_window, then the detail pages, the history and the
 * totals are read for it. The number edits hold the figures from then on; values() collects them
 * for Recompute and for the stored handover. m_loaded guards the rest: if the window or the totals
 * could not be read, the handover button stays disabled and the form closes itself after being
 * shown. Most queries share QryPkg, so each result must be used up before the next query.
 */
#include "sales/F_CalcSum.h"

#include "controls/GridView.h"
#include "controls/NumberEdit.h"
#include "dictionary/GridStyle.h"
#include "foundation/AppVar.h"
#include "foundation/BagKeys.h"
#include "foundation/DBPackage.h"
#include "foundation/FormControls.h"
#include "foundation/MessageBoxes.h"
#include "foundation/OpLog.h"
#include "foundation/OrderedID.h"
#include "foundation/Rights.h"
#include "foundation/SqlText.h"
#include "platform/MessagePresenter.h"

#include <QDateTime>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace {

const QString PrintView = QStringLiteral("VIW_PRINT_JB");
const QString TimeFormat = QStringLiteral("yyyy-MM-dd hh:mm:ss");
const QString MoneyFormat = QStringLiteral("￥#,##0.00");

QString userId()
{
    return AppInfo->GetString(BagKey::UserID);
}

// A date-time column as the shift window's text; a text column as it stands.
QString timeText(const platform::Value &value)
{
    // The text goes down to whole seconds, so any fraction of a second in a date-time value is
    // dropped.
    const QVariant v = value.toVariant();
    if (v.metaType().id() == QMetaType::QDateTime)
        return v.toDateTime().toString(TimeFormat);
    return value.toString();
}

qint64 figureValue(const ShiftFigure &figure, const platform::Value &value)
{
    // Money is counted in whole fen, so 12.34 becomes 1234 and sums stay exact; other figures are
    // rounded to the nearest whole number. showFigure makes the way back.
    if (figure.money)
        return VariantToFen(value.toVariant());
    return qRound64(value.toVariant().toDouble());
}

void showFigure(controls::NumberEdit *e, bool money, qint64 value)
{
    e->setValue(money ? platform::Value(FenToYuan(value)) : platform::Value(value));
}

} // namespace

TfrmF_CalcSum::TfrmF_CalcSum(QWidget *parent)
    : TfrmBaseFormStyle(parent)
{
    setObjectName(QStringLiteral("frmF_CalcSum"));
    setWindowTitle(QStringLiteral("交班统计"));
    resize(860, 560);

    lblDBTime = new QLabel(this);
    lblDBTime->setObjectName(QStringLiteral("lblDBTime"));
    lblJBEmploy = new QLabel(this);
    lblJBEmploy->setObjectName(QStringLiteral("lblJBEmploy"));
    auto *top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("交班时间段："), this));
    top->addWidget(lblDBTime);
    top->addSpacing(30);
    top->addWidget(new QLabel(QStringLiteral("交班人："), this));
    top->addWidget(lblJBEmploy);
    top->addStretch(1);

    pgcMain = new QTabWidget(this);
    pgcMain->setObjectName(QStringLiteral("pgcMain"));
    pgcMain->addTab(buildTotalsPage(), QStringLiteral("交班数据"));
    // Each select ends in an open where 1=1, because loadDetails appends the shift filter and the
    // sort order to it.
    const DetailPage pages[] = {
        {"新增会员", "RPT_SUM_CLIENT", "SELECT * FROM VIW_T_L_CLIENT where 1=1 "},
        {"充值明细", "RPT_SUM_CHARGE", "SELECT * FROM RPT_T_L_CHARGE where 1=1 "},
        {"消费明细", "RPT_SUM_COST", "SELECT * FROM RPT_T_L_COST where 1=1 "},
        {"挂失/换卡明细", "RPT_SUM_CHANGECARD", "SELECT * FROM T_L_CHANGERECORD where 1=1 "},
        {"退卡明细", "RPT_SUM_BACK", "SELECT * FROM  T_L_BACK where 1=1 "},
        {"账务明细", "RPT_SUM_CASH", "SELECT * FROM  VIW_CASH_DETAIL where 1=1 "},
    };
    for (const DetailPage &page : pages)
        addDetailPage(page);

    auto *history = new QWidget(pgcMain);
    auto *historyLayout = new QVBoxLayout(history);
    grdHistory = new controls::GridView(history);
    grdHistory->setObjectName(QStringLiteral("grdHistory"));
    grdHistory->setReadOnly(true);
    grdHistory->setIndicatorWidth(30);
    btnDelete = new QPushButton(QStringLiteral("取消选中交班"), history);
    btnDelete->setObjectName(QStringLiteral("btnDelete"));
    btnPrint = new QPushButton(QStringLiteral("打印交班数据"), history);
    btnPrint->setObjectName(QStringLiteral("btnPrint"));
    auto *historyButtons = new QHBoxLayout;
    historyButtons->addStretch(1);
    historyButtons->addWidget(btnDelete);
    historyButtons->addWidget(btnPrint);
    historyLayout->addWidget(grdHistory, 1);
    historyLayout->addLayout(historyButtons);
    pgcMain->addTab(history, QStringLiteral("历史交班明细"));

    btnJB = new QPushButton(QStringLiteral("确定交班[&O]"), this);
    btnJB->setObjectName(QStringLiteral("btnJB"));
    btnCancel = new QPushButton(QStringLiteral("取消交班[&C]"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    auto *bottom = new QHBoxLayout;
    bottom->addStretch(1);
    bottom->addWidget(btnJB);
    bottom->addWidget(btnCancel);
    // An auto-default button in a dialog can be pressed by Enter, so finishing an amount with that
    // key could otherwise start a handover.
    for (QPushButton *b : {btnJB, btnCancel, btnDelete, btnPrint})
        b->setAutoDefault(false);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(pgcMain, 1);
    layout->addLayout(bottom);

    InitFormControls(this);
    SetupBillPrint(this, m_print, m_rptPrint);
    m_history = CreateGridPkg(this, QStringLiteral("VIW_T_L_JBSUM"), grdHistory);

    connect(btnJB, &QPushButton::clicked, this, &TfrmF_CalcSum::btnJBClick);
    connect(btnCancel, &QPushButton::clicked, this, [this] { setModalResult(mrCancel); });
    connect(btnDelete, &QPushButton::clicked, this, &TfrmF_CalcSum::btnDeleteClick);
    connect(btnPrint, &QPushButton::clicked, this, &TfrmF_CalcSum::btnPrintClick);

    // Must be set before readLatestHandover, which looks for this user's last handover.
    m_window.userId = userId();
    lblJBEmploy->setText(AppInfo->GetString(QStringLiteral("UserName")));
    // A failed read is no shift: totals from 2000 or of nothing must not be handed over.
    m_loaded = readLatestHandover();
    if (m_loaded) {
        lblDBTime->setText(
            (m_window.isFirst() ? QStringLiteral("系统启用") : m_window.start) + QStringLiteral("--") + m_window.end);
        {
            // The details' and the history's grids: one notice for their selects.
            const QueryTimeoutNotice notice;
            loadDetails();
            loadHistory();
            // Remembers whether the notice has already told the user of a timeout, so that
            // showEvent does not add a second error box.
            for (const auto &detail : m_details)
                m_timeOutTold = m_timeOutTold || QueryTimeoutNotice::speaksFor(detail.first->LastFailure());
            m_timeOutTold = m_timeOutTold || QueryTimeoutNotice::speaksFor(m_history->LastFailure());
        }
        // Needs the window set above and can turn m_loaded false again: details alone are not
        // enough to hand over.
        m_loaded = readTotals();
    }
    // The first pass totals the figures just read. UPLOAD is then preset to the full amount, and
    // the second pass brings the computed edits in line with it.
    Recompute();
    showFigure(edit("UPLOAD"), true, ShiftAllAmt(values()));
    Recompute();
    pgcMain->setCurrentIndex(0);
    btnJB->setEnabled(m_loaded);
}

TfrmF_CalcSum::~TfrmF_CalcSum()
{
    // The packages are deleted by hand while their grids still exist; the grids are child widgets
    // and go later, in the base class destructor.
    for (const auto &detail : m_details)
        delete detail.first;
    delete m_history;
}

QWidget *TfrmF_CalcSum::buildTotalsPage()
{
    auto *page = new QWidget(this);
    auto *pageLayout = new QHBoxLayout(page);
    QGridLayout *panels[2];
    const char *captions[2] = {"当班营业额", "其它营业额"};
    int rows[2] = {0, 0};
    for (int p = 0; p < 2; ++p) {
        auto *box = new QGroupBox(QString::fromUtf8(captions[p]), page);
        box->setObjectName(p == 0 ? QStringLiteral("pnlAmt") : QStringLiteral("pnlOther"));
        panels[p] = new QGridLayout(box);
        pageLayout->addWidget(box, 1);
    }
    // The list from ShiftFigures drives the page: each entry gets an edit, stored in m_edits under
    // its name. The other methods find the figures by that name, so an entry added there appears
    // here and in values() without further code.
    for (const ShiftFigure &figure : ShiftFigures()) {
        auto *e = new controls::NumberEdit(page);
        const QString name = QLatin1String(figure.name);
        e->setObjectName(QStringLiteral("edt") + name);
        e->setDisplayFormat(figure.money ? MoneyFormat : QStringLiteral("0"));
        e->setIntegerOnly(!figure.money);
        e->setValue(0.0);
        // Only these two amounts are entered by hand, and each edit of them recalculates the
        // totals. The others are read-only.
        const bool typed = name == QLatin1String("OTHERIN") || name == QLatin1String("UPLOAD");
        e->setReadOnly(!typed);
        if (typed)
            connect(e, &controls::NumberEdit::valueEdited, this, &TfrmF_CalcSum::Recompute);
        QGridLayout *grid = panels[figure.panel];
        // Rows are counted separately for each panel. In the second panel, index 5 lands in grid
        // row 2 with its label in column 2 and its edit in column 3; fifteen figures fill eight
        // rows.
        const int row = rows[figure.panel]++;
        // The second panel holds fifteen figures: two columns keep it as tall as the first.
        const int column = figure.panel == 1 ? (row % 2) * 2 : 0;
        const int gridRow = figure.panel == 1 ? row / 2 : row;
        auto *label = new QLabel(QString::fromUtf8(figure.caption), page);
        label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        grid->addWidget(label, gridRow, column);
        grid->addWidget(e, gridRow, column + 1);
        m_edits.insert(name, e);
    }
    // An empty stretching row below the last figure takes the spare height and keeps the figures
    // together at the top.
    for (QGridLayout *grid : panels)
        grid->setRowStretch(grid->rowCount(), 1);
    return page;
}

void TfrmF_CalcSum::addDetailPage(const DetailPage &page)
{
    auto *grid = new controls::GridView(pgcMain);
    grid->setObjectName(QStringLiteral("grd") + QLatin1String(page.module));
    grid->setReadOnly(true);
    grid->setIndicatorWidth(30);
    pgcMain->addTab(grid, QString::fromUtf8(page.caption));
    // The select is only stored here; loadDetails runs it once the shift window is known.
    m_details.append({CreateGridPkg(this, QLatin1String(page.module), grid), QString::fromUtf8(page.select)});
}

controls::NumberEdit *TfrmF_CalcSum::edit(const char *name) const
{
    // A name that ShiftFigures does not hold gives a null pointer, and showFigure uses its edit
    // unchecked, so the names passed here must match that list exactly.
    return m_edits.value(QLatin1String(name));
}

ShiftValues TfrmF_CalcSum::values() const
{
    ShiftValues v;
    for (const ShiftFigure &figure : ShiftFigures()) {
        const QString name = QLatin1String(figure.name);
        v.insert(name, figureValue(figure, m_edits.value(name)->shownValue()));
    }
    return v;
}

void TfrmF_CalcSum::Recompute()
{
    // The new ALLAMT is put back into v because v was read before the edit changed; without that,
    // ShiftNewLast would work with the previous total.
    ShiftValues v = values();
    const Fen all = ShiftAllAmt(v);
    showFigure(edit("ALLAMT"), true, all);
    v.insert(QStringLiteral("ALLAMT"), all);
    showFigure(edit("NEWLAST"), true, ShiftNewLast(v));
}

bool TfrmF_CalcSum::readLatestHandover()
{
    // The last handover's end becomes this shift's start, and its NEWLAST the opening LASTAMT. A
    // user without one is no failure: the start keeps its initial value and LASTAMT stays 0.
    if (!QryPkg->DBSQL(LatestHandoverSQL(m_window.userId), LastErrMsg))
        return false;
    if (QryPkg->IsNotNull()) {
        QryPkg->qry->first();
        m_window.start = timeText(QryPkg->qry->value(QStringLiteral("ENDDATE")));
        showFigure(edit("LASTAMT"), true, VariantToFen(QryPkg->qry->value(QStringLiteral("NEWLAST")).toVariant()));
    }
    // The end is the database server's time, not this computer's, so a wrong local clock cannot
    // shift the window. It reuses QryPkg, so the handover row must have been read by now.
    if (!QryPkg->DBSQL(QStringLiteral("select getdate()"), LastErrMsg) || QryPkg->IsNull())
        return false;
    QryPkg->qry->first();
    m_window.end = timeText(QryPkg->qry->value(0));
    return !m_window.end.isEmpty();
}

bool TfrmF_CalcSum::readTotals()
{
    if (!QryPkg->DBSQL(CalcSumSQL(m_window), LastErrMsg) || QryPkg->IsNull())
        return false;
    platform::MemDataSet *ds = QryPkg->qry;
    ds->first();
    // Columns are matched by name, so their order in the select does not matter. A figure that is
    // not marked computed, or has no column, keeps what its edit already shows.
    for (const ShiftFigure &figure : ShiftFigures()) {
        const int column = ds->findField(QLatin1String(figure.name));
        if (figure.computed && column >= 0)
            showFigure(edit(figure.name), figure.money, figureValue(figure, ds->value(column)));
    }
    return true;
}

void TfrmF_CalcSum::loadDetails()
{
    const QueryTimeoutNotice notice;
    // The pages are filtered by the same window as the totals, so their rows belong to the shift
    // being counted.
    const QString filter = ShiftFilter(m_window) + QStringLiteral(" ORDER BY CREATEDATE");
    // Errors end in this local text: a page that fails to load does not block the handover, and
    // LastErrMsg keeps its content.
    QString error;
    for (const auto &detail : m_details)
        detail.first->DBSQL(detail.second + filter, error);
}

void TfrmF_CalcSum::loadHistory()
{
    const QueryTimeoutNotice notice;
    QString error;
    m_history->DBSQL(HandoverHistorySQL(IsSuperUser(), m_window.userId), error);
}

void TfrmF_CalcSum::showEvent(QShowEvent *event)
{
    TfrmBaseFormStyle::showEvent(event);
    // A window can be shown more than once; the failure is reported and the form closed only the
    // first time.
    if (m_shown)
        return;
    m_shown = true;
    if (!m_loaded) {
        // Once the window is up, so that the box has it as its owner.
        QTimer::singleShot(0, this, [this] {
            if (!m_timeOutTold)
                ShowError(ReadFailMsg, ErrorCaption);
            setModalResult(mrCancel);
        });
    }
}

bool TfrmF_CalcSum::movedAfterCount()
{
    // One row from one of the statements is enough to count as movement. A statement that fails
    // counts too, since it cannot show that nothing happened.
    for (const QString &sql : MovementAfterCountSQL(m_window)) {
        if (!QryPkg->DBSQL(sql, LastErrMsg) || QryPkg->IsNotNull())
            return true;
    }
    return false;
}

void TfrmF_CalcSum::btnJBClick()
{
    if (!m_loaded)
        return;
    // A handover whose answer was lost may have been stored all the same, and would fail the
    // movement check below: it is looked up first, and stored, when it must, under its own ID.
    if (!m_kept.pressGoesOn([this](const QString &id) { afterHandover(id, false); }))
        return;
    // The figures were read when the form opened and end at m_window.end. Storing them after a
    // later transaction would hand over totals that are already out of date, so the user has to
    // reopen the form.
    if (movedAfterCount()) {
        ShowWarn(QStringLiteral("交班统计后有交易发生，如需交班，请重新打开此窗体进行交班！"), TipCaption);
        return;
    }
    if (!AskOkCancel(QStringLiteral("确定交班数据无误并进行交班操作？")))
        return;
    QString fresh;
    NewOrderedID(fresh);
    // An ID kept from an unanswered attempt is used before the fresh one, so a retry cannot store
    // the same shift under two IDs. It is empty only when nothing was kept and NewOrderedID gave
    // none.
    const QString id = m_kept.idOr(fresh);
    if (id.isEmpty()) {
        ShowError(LastErrMsg, ErrorCaption);
        return;
    }
    // The edits are read at this moment, so the amounts typed by hand are stored as they stand
    // after the confirmation.
    const QString sql = JbSumSQL(id, AppInfo->GetString(BagKey::T_L_SHOP_ID), m_window, values());
    if (!QryPkg->doSQL(sql, LastErrMsg)) {
        // An error does not prove that nothing was stored, so the ID is kept and the next press
        // looks it up first.
        m_kept.keep(id);
        ShowError(LastErrMsg, ErrorCaption);
        return;
    }
    m_kept.drop();
    afterHandover(id, true);
}

void TfrmF_CalcSum::afterHandover(const QString &id, bool announce)
{
    // Disabled first, so that the button cannot be pressed again while the message or the printing
    // is under way. The lookup of a kept ID also ends here, without the success message.
    btnJB->setEnabled(false);
    if (announce)
        ShowInfo(QStringLiteral("交班成功！"), TipCaption);
    AutoPrintBill(id, PrintView, m_rptPrint, m_print, slipPrinter);
    setModalResult(mrOk);
}

QString TfrmF_CalcSum::historyText(const QString &field)
{
    // Without a current row the result is empty, which the delete and print buttons take as
    // nothing selected. Dates come out in the format of the shift window, ready to be quoted in
    // SQL.
    platform::MemDataSet *ds = m_history->GetDS();
    if (!ds->isActive() || ds->isEmpty() || ds->recNo() < 0)
        return {};
    return timeText(ds->fieldByName(field).value());
}

void TfrmF_CalcSum::btnDeleteClick()
{
    if (!HasRight(userId(), QStringLiteral("CancelJB"))) {
        ShowWarn(QString::fromUtf8(NoOperationRightMsg), TipCaption);
        return;
    }
    const QString id = historyText(QStringLiteral("ID"));
    if (id.isEmpty())
        return;
    // A later handover starts from this one's end and remaining amount, so only the last of a user
    // may go. If one user handed over at 08:00 and 16:00, the 08:00 row finds the other and is
    // refused. The comparison includes equal times, so the row itself must be excluded by ID. It
    // uses the row's own creator, who need not be the user at the screen.
    const QString later = QStringLiteral("select 1 from T_L_JBSUM where EndDate>=")
        + QuotedStr(historyText(QStringLiteral("EndDate"))) + QStringLiteral(" and CREATEUSER=")
        + QuotedStr(historyText(QStringLiteral("CREATEUSER"))) + QStringLiteral(" and ID<>") + QuotedStr(id);
    // An unreadable answer is no proof that this is the newest handover.
    if (!QryPkg->DBSQL(later, LastErrMsg) || QryPkg->IsNotNull()) {
        ShowWarn(QStringLiteral("只能取消末次交班数据！"), TipCaption);
        return;
    }
    platform::MessageRequest question;
    question.kind = platform::MessageKind::Warning;
    question.caption = TipCaption;
    question.text = QStringLiteral("确定要执行此操作？");
    question.buttons = platform::OkCancel;
    // Cancel is the default, so a hasty Enter does not delete the handover.
    question.defaultButton = platform::MessageButton::Cancel;
    if (platform::PresentMessage(question) != platform::MessageButton::Ok)
        return;
    // Read while the row is still in the list, for the log entry written after the delete.
    const QString createDate = historyText(QStringLiteral("CREATEDATE"));
    if (!QryPkg->doSQL(QStringLiteral("delete from T_L_JBSUM where ID=") + QuotedStr(id), LastErrMsg)) {
        ShowError(QStringLiteral("操作失败，请联系管理员！"), ErrorCaption);
        return;
    }
    AddOpLog(3, QStringLiteral("取消末次交班数据，交班时间为【") + createDate + QStringLiteral("】"));
    ShowInfo(QStringLiteral("取消交班成功！"), TipCaption);
    // Reads the list again so that the cancelled handover disappears from the grid.
    loadHistory();
}

void TfrmF_CalcSum::btnPrintClick()
{
    // Uses the same view and report as the slip printed after a handover, but opens a preview.
    const QString id = historyText(QStringLiteral("ID"));
    if (!id.isEmpty())
        PreviewBill(id, PrintView, m_rptPrint, m_print, this);
}
