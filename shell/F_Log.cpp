/*
 * Shows the operation log in a read-only grid that can be cleared or exported. The constructor
 * builds a small in-memory set of kind names, the tool bar and the grid, and loads the rows last,
 * so the grid has been filled before the window is first shown. The grid displays what pData
 * holds, while the delete runs through the shared QryPkg; LoadLog() has to follow a clear to bring
 * the grid in line with the table.
 */
#include "shell/F_Log.h"

#include "controls/GridView.h"
#include "controls/IconCell.h"
#include "controls/ToolBarButtons.h"
#include "dictionary/GridViewExport.h"
#include "foundation/AppVar.h"
#include "foundation/DBPackage.h"
#include "foundation/FormControls.h"
#include "foundation/MessageBoxes.h"

#include <QPainter>
#include <QPainterPath>
#include <QTableView>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

using controls::EditorKind;
using controls::GridColumn;
using controls::PaintedIcon;
using platform::FieldType;
using platform::Value;

namespace {

// The kinds of log rows as the grid names them.
void fillLogTypes(platform::MemDataSet *types)
{
    types->setFields({{QStringLiteral("ID"), FieldType::Integer}, {QStringLiteral("NAME"), FieldType::WideString}});
    types->open();
    // The ids 1, 2 and 3 are also the keys of the icon delegate set in the constructor. A new kind
    // needs a row here for its name and an entry there for its mark.
    const struct
    {
        int id;
        const char *name;
    } rows[] = {{1, "登陆系统"}, {2, "退出系统"}, {3, "修改系统信息"}};
    for (const auto &r : rows)
        types->appendLoaded({Value(r.id), Value(QString::fromUtf8(r.name))});
}

// The marks of the three kinds: a green arrow into a door (sign-in), a red arrow out of
// it (sign-out), a blue pencil (a change).
QIcon doorIcon(bool in)
{
    return PaintedIcon([in](QPainter &painter) {
        painter.setPen(QPen(QColor(0x70, 0x70, 0x70), 1.6));
        painter.drawPolyline(QPolygonF({QPointF(9, 2), QPointF(14, 2), QPointF(14, 14), QPointF(9, 14)}));
        const QColor colour = in ? QColor(0x2e, 0x9e, 0x44) : QColor(0xd0, 0x30, 0x30);
        painter.setPen(QPen(colour, 2.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        // In: the arrow points at the door; out: it leaves it.
        const qreal from = in ? 1.5 : 11, to = in ? 11 : 1.5, head = in ? -3.5 : 3.5;
        // The head offset points back along the shaft. Sign-in runs from x 1.5 to 11 with the ends
        // of the head at 7.5; sign-out runs from 11 to 1.5 with them at 5.
        painter.drawLine(QPointF(from, 8), QPointF(to, 8));
        painter.drawPolyline(QPolygonF({QPointF(to + head, 4.5), QPointF(to, 8), QPointF(to + head, 11.5)}));
    });
}

QIcon pencilIcon()
{
    return PaintedIcon([](QPainter &painter) {
        QPainterPath pencil;
        pencil.moveTo(2, 14);
        pencil.lineTo(3, 10.5);
        pencil.lineTo(11, 2.5);
        pencil.lineTo(13.5, 5);
        pencil.lineTo(5.5, 13);
        pencil.closeSubpath();
        painter.setPen(QPen(QColor(0x1f, 0x4f, 0x9f), 1));
        painter.setBrush(QColor(0x3a, 0x7b, 0xd5));
        painter.drawPath(pencil);
    });
}

GridColumn column(const char *field, const char *caption, int width)
{
    GridColumn c;
    // Field names must be plain Latin-1 text, while captions are read as UTF-8 because they hold
    // Chinese.
    c.fieldName = QLatin1String(field);
    c.caption = QString::fromUtf8(caption);
    c.width = width;
    c.readOnly = true;
    return c;
}

} // namespace

TfrmF_Log::TfrmF_Log(QWidget *parent)
    : TfrmBaseFormStyle(parent)
{
    setWindowTitle(QStringLiteral("系统日志"));
    pData = new DBPkg(this);
    pData->SetConn(SQLConn);
    m_logTypes = new platform::MemDataSet(this);
    fillLogTypes(m_logTypes);

    auto *bar = new QToolBar(this);
    bar->setObjectName(QStringLiteral("barTools"));
    btnClear = controls::AddBarButton(bar, "btnClear", "清空日志[&C]");
    btnEXPORT = controls::AddBarButton(bar, "btnEXPORT", "导出[&E]");
    btnClose = controls::AddBarButton(bar, "btnClose", "退出[&Q]");

    grdData = new controls::GridView(this);
    grdData->setObjectName(QStringLiteral("grdData"));
    grdData->setReadOnly(true);
    GridColumn type = column("LOGTYPE", "日志类型", 110);
    // LOGTYPE holds a number; the lookup through m_logTypes gives it a name. The column stays
    // read-only, as column() made it.
    type.editor = EditorKind::Lookup;
    type.lookupSet = m_logTypes;
    grdData->addColumn(type);
    GridColumn time = column("CREATEDATE", "操作时间", 150);
    time.editor = EditorKind::DateTime;
    grdData->addColumn(time);
    grdData->addColumn(column("EMPLOYNAME", "操作员", 100));
    grdData->addColumn(column("DESCRIPTION", "操作说明", 400));
    grdData->setDataSource(pData->ds);
    // Each kind is shown with its mark left of its name; another kind shows its text alone.
    grdData->table()->setItemDelegateForColumn(grdData->findColumn(QStringLiteral("LOGTYPE")),
        new controls::ValueIconDelegate({{QStringLiteral("1"), doorIcon(true)}, {QStringLiteral("2"), doorIcon(false)},
                                            {QStringLiteral("3"), pencilIcon()}},
            grdData->table()));

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(bar);
    // The stretch of 1 gives the grid all the height the tool bar leaves.
    layout->addWidget(grdData, 1);
    resize(800, 500);

    connect(btnClear, &QToolButton::clicked, this, &TfrmF_Log::btnClearClick);
    connect(btnEXPORT, &QToolButton::clicked, this, &TfrmF_Log::btnEXPORTClick);
    connect(btnClose, &QToolButton::clicked, this, [this] { close(); });

    InitFormControls(this);
    LoadLog();
}

void TfrmF_Log::LoadLog()
{
    // This must be a named local: it lives until the query below has returned, where a temporary
    // would be gone before the query began.
    const QueryTimeoutNotice notice;
    pData->DBSQL(QStringLiteral("select * from VIW_T_L_LOG order by CREATEDATE DESC"), LastErrMsg);
}

void TfrmF_Log::btnClearClick()
{
    if (!AskOkCancel(QStringLiteral("确定要清空所有日志信息？"), TipCaption))
        return;
    // A failure has already gone to the error log; the list stays as it was.
    if (!QryPkg->doSQL(QStringLiteral("delete from T_L_LOG"), LastErrMsg))
        return;
    // Reloading comes before the message, so the list behind the message box is already the new
    // one.
    LoadLog();
    ShowInfo(QStringLiteral("日志清除成功！"), TipCaption);
}

void TfrmF_Log::btnEXPORTClick()
{
    ExportGrid(GridViewExport(grdData), windowTitle());
}
