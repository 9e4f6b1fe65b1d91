#pragma once

#include <QString>

class Pkg;
class QWidget;

// A check or saving call of the catalogue (RunSysSQLCheck) with the boxes left to the
// caller: what it came to, the row's ERRMSG (the refusal, or the notice of a success)
// and the control a refusal names. A failed call or no row is Failed, with the reason
// in LastErrMsg. Runs on QryPkg.
struct SysSQLCheck
{
    enum Kind { Done, Failed, Refused };
    Kind kind = Failed;
    QString message;
    QString control;
};
SysSQLCheck RunSysSQLChecked(const Pkg &Args);
// Moves the focus to the enabled control of Form of that name, as a refusal does.
void FocusSysSQLControl(QWidget *Form, const QString &control);
