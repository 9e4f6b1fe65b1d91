#pragma once

#include "tests/support/KeptWalk.h"

#include <QList>
#include <QString>

class FormRecorder;
class SqlDouble;

// The counter windows that book a transaction, one row each as the kept-bill walk drives them
// (KeptBillWalkTest.cpp); the outage sweep drives the same rows.
namespace kept_bill_walk {

const QList<kept_walk::Window> &windows();
// The member the card dialog reads next (the walk's rows set it before they open the dialog).
QString &cardDialogMember();

// The dialogs the windows open, stood in for; the card dialog too when cardDialog.
void StandIns(FormRecorder &forms, bool cardDialog);
// What the counter windows read (before the link opens) and the operator signed in (after).
void ScriptCounter(SqlDouble &sql);
void SignInCounter();

} // namespace kept_bill_walk
