#pragma once

#include "platform/FieldValue.h"

#include <QString>

class DBPkg;
class QWidget;
class TMycxDBLookupEdit;

// The editing of a member's T_L_CLIENT row shared by the windows that show one with the
// editors of the member module's edit layout (the member record, the call window).

// A field of the record's current row; null when the set is closed, empty or lacks it.
platform::Value RecordValue(DBPkg *pData, const QString &name);
// Sets a field of the current row, putting the row into edit mode first.
bool SetRecordValue(DBPkg *pData, const QString &name, const platform::Value &value);

// The lookup button of a generated lookup edit (only an enabled, writable one): the
// module of the edit's hint chosen through the tree lookup for a module of BASE "TREE",
// the lookup list otherwise; confirmed, the field takes Params SelID, or NULL with
// Params bClear.
void ChooseRecordLookup(TMycxDBLookupEdit *Sender, DBPkg *pData);

// What the editors of Form hold goes into the record, the row is posted, then the
// required and unique fields are checked (a new row has no ID of its own to leave out).
// False with the refusal in LastErrMsg.
bool CheckRecordSave(QWidget *Form, DBPkg *pData, bool isNew);

// Stamps CREATEDATE and CREATEUSER where empty and saves the row into T_L_CLIENT. Saved:
// "恭喜，数据保存成功" when announce is set, the cached lookups read again and operation
// log type 3 with the caption and the member's name. A failure goes to ErrorLog.txt and
// the error box "数据保存失败，请联系管理员". True when saved.
bool StoreMemberRecord(DBPkg *pData, const QString &caption, bool announce);
