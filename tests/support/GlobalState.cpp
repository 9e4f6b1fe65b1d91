#include "tests/support/GlobalState.h"

#include "foundation/AppError.h"
#include "foundation/AppVar.h"
#include "foundation/ClientGetServerMethord.h"
#include "foundation/DBProbe.h"
#include "payments/PayRecord.h"
#include "platform/FormRegistry.h"
#include "platform/MessagePresenter.h"
#include "platform/ProgramDir.h"
#include "reports/Formula.h"
#include "reports/ParvelReport.h"
#include "tests/support/ModalDriver.h"

#include <QApplication>
#include <QPointer>
#include <QTimer>
#include <QWidget>

namespace {

template <typename T> void release(T *&object)
{
    delete object;
    object = nullptr;
}

// ownsColumns: each entry's data package holds a column package of its own (the foreign-key
// lookups), freed with it.
void releaseCache(FKDBPkgList *&list, bool ownsColumns = false)
{
    if (list) {
        for (const FKDBPkg &entry : *list) {
            if (ownsColumns && entry.pData)
                delete entry.pData->pDD;
            delete entry.pData;
        }
    }
    release(list);
}

void closeWindows()
{
    // A window may free others as it goes: hold them weakly.
    QList<QPointer<QWidget>> windows;
    for (QWidget *w : QApplication::topLevelWidgets())
        windows.append(w);
    for (const QPointer<QWidget> &w : windows)
        delete w.data();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// A case that ended the program (QApplication::exit, or its last window closed) leaves
// the request standing: every later dialog's exec() would return at once. Running the
// application's loop once clears it.
void clearQuitRequest()
{
    QTimer::singleShot(0, qApp, &QCoreApplication::quit);
    QCoreApplication::exec();
}

} // namespace

void ResetGlobalState()
{
    CancelModalWatchers();
    closeWindows();
    platform::SetMainWindow(nullptr);
    platform::SetMessagePresenter(nullptr);
    SetAppErrorHandler({});

    release(ServerProxy);
    releaseCache(FKPkgList, true);
    for (FKDBPkgList **list : {&DDColPkgList, &ListFindPkgList, &BaseEditPkgList, &StylePkgList})
        releaseCache(*list);
    for (DBPkg **pkg : {&QryPkg, &LogPkg, &QryPkg2, &SysSQLPkg, &TimerPkg, &ModPkg, &PrintMasterPkg, &PrintDetailPkg})
        release(*pkg);
    if (SQLConn)
        SQLConn->close();
    release(SQLConn);
    ForgetProbes();
    for (Pkg **bag : {&AppInfo, &Params, &AccOpt, &SysSQLArgs})
        release(*bag);
    LastErrMsg.clear();
    ForgetUnmarkedRefunds();

    // The report designer's shared selection and last page size.
    CurrentCell = nullptr;
    LastSelectedCell = nullptr;
    LastPageWidth = 0;
    LastPageHeight = 0;
    NoPrinter = false;
    FormulaAccepted = true;

    platform::ResetProgramDir();
    clearQuitRequest();
}
