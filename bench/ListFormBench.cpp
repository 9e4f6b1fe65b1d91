// Opening the generic list of a module of 100,000 and 1,000,000 rows x 30 columns against
// the SQL double, from the menu's page opening (ShowFormInTab) to the first paint of its
// grid, beside loading the same rows alone (the list's select into a DBPkg); and finding
// again in the open list with an empty find panel, to the grid's next paint.
// Targets: the opening within 3x of the load; at 1,000,000 rows within 2 s of CPU.
#include "controls/GridView.h"
#include "dictionary/DDPackage.h"
#include "dictionary/DictionaryForms.h"
#include "foundation/AppVar.h"
#include "foundation/FormOpen.h"
#include "tests/support/DictionaryFixture.h"
#include "tests/support/SqlDouble.h"
#include "tests/support/TempProgramDir.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>

#include <benchmark/benchmark.h>

#include <memory>

using platform::FieldDef;
using platform::FieldType;
using platform::Value;

namespace {

constexpr int kColumns = 30;
const QString kModule = QStringLiteral("T_L_BIG");
const QString kSelect = QStringLiteral("select * from T_L_BIG where 1=1  order by C01");

FieldType typeOf(int column)
{
    static const FieldType types[] = {FieldType::WideString, FieldType::Integer, FieldType::Float, FieldType::DateTime};
    return types[column % 4];
}

const char *ddType(int column)
{
    static const char *types[] = {"STR(40)", "INT", "FLOAT", "DT"};
    return types[column % 4];
}

Value valueOf(int row, int column)
{
    switch (typeOf(column)) {
    case FieldType::Integer:
        return row * 7 + column;
    case FieldType::Float:
        return (row % 100000) / 100.0;
    case FieldType::DateTime:
        return QDateTime(QDate(2020, 1, 1).addDays(row % 2000), QTime(9, 0));
    default:
        return QStringLiteral("会员%1-%2").arg(row).arg(column);
    }
}

QString name(int column)
{
    return QStringLiteral("C%1").arg(column + 1, 2, 10, QLatin1Char('0'));
}

// The shared objects on a double that knows the module, its 30 visible columns and its rows.
struct Fixture
{
    explicit Fixture(int rowCount)
        : rows(rowCount)
    {
        InitGlobalObjects();
        DictionaryFixture::setDictionaryNames(AppInfo);
        AppInfo->Insert(QStringLiteral("UserID"), QStringLiteral("-1"));
        sql.on(QStringLiteral("select * from T_DD_MOD_TABLE"))
            .rows({{"MOD", FieldType::WideString, 0}, {"LBL", FieldType::WideString, 0},
                      {"ORDERBY", FieldType::WideString, 0}},
                {{kModule, "大表", "order by C01"}});
        QList<FieldDef> colFields;
        for (const char *f : {"ID", "MOD", "COL", "LBL", "TYPE", "FKMOD"})
            colFields.append({f, FieldType::WideString, 0});
        for (const char *f : {"SEQ", "ISSYS", "ISCMB", "SUMTYPE"})
            colFields.append({f, FieldType::Integer, 0});
        QList<FieldDef> styleFields;
        for (const char *f : {"ID", "MOD", "COL", "LBL"})
            styleFields.append({f, FieldType::WideString, 0});
        for (const char *f : {"WIDTH", "HIDE", "SEQ", "FIX", "FINDFIELD"})
            styleFields.append({f, FieldType::Integer, 0});
        QList<QList<Value>> cols, styles;
        QList<FieldDef> rowFields;
        for (int c = 0; c < kColumns; ++c) {
            cols.append({name(c), kModule, name(c), name(c), ddType(c), "", c + 1, 0, 0, c % 4 == 2 ? 1 : 0});
            styles.append({name(c), kModule, name(c), name(c), 80, 0, c + 1, 0, 0});
            rowFields.append({name(c), typeOf(c), typeOf(c) == FieldType::WideString ? 40 : 0});
        }
        sql.on(DictionaryFixture::ColumnsSQL(kModule)).rows(colFields, cols);
        sql.on(DictionaryFixture::StyleSQL(kModule)).rows(styleFields, styles);
        QList<QList<Value>> data;
        data.reserve(rows);
        for (int r = 0; r < rows; ++r) {
            QList<Value> row;
            row.reserve(kColumns);
            for (int c = 0; c < kColumns; ++c)
                row.append(valueOf(r, c));
            data.append(row);
        }
        sql.on(kSelect).rows(rowFields, data);
        SqlDouble::connect(SQLConn);
        LoadDDMod();
        RegisterDictionaryForms();
    }

    int rows;
    TempProgramDir home;
    SqlDouble sql;
};

// One size at a time: the rows of the other size are let go first. Released at the end of
// main, while the application and the driver registry the double joined still exist.
std::unique_ptr<Fixture> current;

Fixture &fixture(int rows)
{
    if (!current || current->rows != rows) {
        current.reset();
        current = std::make_unique<Fixture>(rows);
    }
    return *current;
}

// Notes the first paint of a widget.
class PaintSeen : public QObject
{
public:
    bool seen = false;
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            seen = true;
        return false;
    }
};

// The shown window whose tabs the list opens in, as the main window's page area.
struct ListHost
{
    ListHost()
    {
        window.resize(1200, 700);
        pages->resize(window.size());
        window.show();
        QApplication::processEvents();
    }
    QWidget window;
    QTabWidget *pages = new QTabWidget(&window);
};

void BM_LoadRowsAlone(benchmark::State &state)
{
    fixture(int(state.range(0)));
    for (auto _ : state) {
        DBPkg pkg;
        pkg.SetConn(SQLConn);
        QString error;
        if (!pkg.DBSQL(kSelect, error))
            state.SkipWithError(qPrintable(error));
        benchmark::DoNotOptimize(pkg.qry->recordCount());
    }
}
BENCHMARK(BM_LoadRowsAlone)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_OpenListToFirstPaint(benchmark::State &state)
{
    const int rows = int(state.range(0));
    fixture(rows);
    ListHost host;
    QTabWidget *pages = host.pages;
    for (auto _ : state) {
        Params->Insert(QStringLiteral("ModName"), kModule);
        PaintSeen paint;
        if (!ShowFormInTab(QStringLiteral("TfrmBaseList"), kModule, &host.window, pages)) {
            state.SkipWithError("the list did not open");
            break;
        }
        auto *grid = pages->currentWidget()->findChild<controls::GridView *>(QStringLiteral("grdData"));
        grid->table()->viewport()->installEventFilter(&paint);
        while (!paint.seen)
            QApplication::processEvents();
        state.PauseTiming();
        if (grid->dataSet()->recordCount() != rows)
            state.SkipWithError("the list does not hold every row");
        delete pages->currentWidget();
        QApplication::processEvents();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_OpenListToFirstPaint)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(3);

// Finding again with the find panel empty, as after clearing it: the list's select runs
// again and the grid paints the fresh rows.
void BM_FindAgainToRepaint(benchmark::State &state)
{
    const int rows = int(state.range(0));
    fixture(rows);
    ListHost host;
    QTabWidget *pages = host.pages;
    Params->Insert(QStringLiteral("ModName"), kModule);
    if (!ShowFormInTab(QStringLiteral("TfrmBaseList"), kModule, &host.window, pages)) {
        state.SkipWithError("the list did not open");
        return;
    }
    QWidget *form = pages->currentWidget();
    auto *grid = form->findChild<controls::GridView *>(QStringLiteral("grdData"));
    auto *find = form->findChild<QPushButton *>(QStringLiteral("btnFind"));
    QApplication::processEvents();
    for (auto _ : state) {
        PaintSeen paint;
        grid->table()->viewport()->installEventFilter(&paint);
        find->click();
        while (!paint.seen)
            QApplication::processEvents();
        state.PauseTiming();
        grid->table()->viewport()->removeEventFilter(&paint);
        if (grid->dataSet()->recordCount() != rows)
            state.SkipWithError("the list does not hold every row");
        state.ResumeTiming();
    }
    delete form;
    QApplication::processEvents();
}
BENCHMARK(BM_FindAgainToRepaint)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    current.reset();
    return 0;
}
