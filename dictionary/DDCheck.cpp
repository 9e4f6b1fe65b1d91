/*
 * Applies a module's data dictionary, the rows of pDD->qry, to its dataset pData->qry.
 * BuildFieldsFromDD turns dictionary rows into fields and calls AddLookupFields for columns that
 * refer to another module. Before a save, the CheckNotNull and CheckNotRepeat pairs walk the same
 * rows; the plain versions read the dataset's current record, the Tree versions the text in the
 * form's editors. CanDeleteRecord asks the database whether a row may go. Refusal texts travel
 * through the global LastErrMsg, and the duplicate and delete queries replace whatever QryPkg->qry
 * held.
 */
#include "dictionary/DDCheck.h"

#include "controls/FieldLink.h"
#include "dictionary/DDPackage.h"
#include "foundation/AppVar.h"
#include "foundation/SqlText.h"

#include <QLineEdit>
#include <QWidget>

using platform::FieldDef;
using platform::FieldType;
using platform::MemDataSet;
using platform::Value;

namespace {

const QString DataSetError = QStringLiteral("数据集错误！");
const QString QueryError = QStringLiteral("查询数据错误，请联系管理员！");

QString text(MemDataSet *ds, int row, const char *field)
{
    return ds->valueAt(row, ds->findField(QLatin1String(field))).toString();
}

int number(MemDataSet *ds, int row, const char *field)
{
    return int(ds->valueAt(row, ds->findField(QLatin1String(field))).toInt());
}

// Normalised so that the comparisons with upper-case literals such as "INT" also match a stored "
// int ".
QString typeOf(MemDataSet *dd, int row)
{
    return text(dd, row, "TYPE").trimmed().toUpper();
}

bool isTextType(const QString &type)
{
    return type.contains(QLatin1String("STR"));
}

QString quotedLabel(const QString &lbl, const char *tail)
{
    return QStringLiteral("“") + lbl + QStringLiteral("”") + QString::fromUtf8(tail);
}

// The callers treat a closed set differently: the required-value checks pass, while the duplicate
// checks refuse with DataSetError.
bool isOpen(DBPkg *pData)
{
    return pData && pData->qry && pData->qry->isActive() && pData->pDD && pData->pDD->qry
        && pData->pDD->qry->isActive();
}

// Gives the focus to every enabled control of Form named after the column as stored.
void focusColumn(QWidget *Form, const QString &col)
{
    if (!Form)
        return;
    const QString key = col.trimmed();
    for (QWidget *w : Form->findChildren<QWidget *>()) {
        const QString name = w->objectName();
        // Control names are a three-letter prefix plus the column, so "edtCODE" stands for CODE.
        // Names starting with "lbl" are skipped because a caption can share the rest of its name
        // with the editor.
        if (name.size() < 3 || name.left(3).compare(QLatin1String("lbl"), Qt::CaseInsensitive) == 0)
            continue;
        // The loop goes on after a match, so with several matching controls the last one to accept
        // the focus keeps it.
        if (name.mid(3).trimmed().toUpper() == key && w->isEnabled())
            w->setFocus();
    }
}

// A FieldLink that is a direct child of the control decides the field; the dynamic property
// DataField is the fallback. An unbound control yields an empty string.
QString boundField(QWidget *w)
{
    for (auto *link : w->findChildren<controls::FieldLink *>(QString(), Qt::FindDirectChildrenOnly)) {
        if (!link->fieldName().isEmpty())
            return link->fieldName();
    }
    return w->property("DataField").toString();
}

// The refusal text of a required value, empty when the value passes.
QString requiredRefusal(const QString &type, bool hasFk, const QString &lbl, const Value &value, bool fromEditor)
{
    // Editor text that is not a number converts to 0 and is refused like an empty one. For a
    // foreign key, 0 means nothing was chosen, hence the different wording.
    if (type == QLatin1String("INT")) {
        const qint64 n = fromEditor ? value.toString().trimmed().toLongLong() : value.toInt();
        if (n == 0)
            return quotedLabel(lbl, hasFk ? "不允许为空！" : "不允许为0！");
    } else if (type == QLatin1String("FLOAT")) {
        // Applies to dataset values: 0 and -1 are refused, 0.5 passes. Editor text of this type is
        // not examined here.
        if (!fromEditor && value.toDouble() <= 0)
            return quotedLabel(lbl, "不允许小于等于0！");
    } else if (type == QLatin1String("DT")) {
        const bool empty
            = fromEditor ? value.toString().trimmed().isEmpty() : (!value.hasValue() || !value.toDateTime().isValid());
        if (empty)
            return quotedLabel(lbl, "不允许为空！");
    } else if (isTextType(type)) {
        // The text is not trimmed, so a single space counts as filled. Types with no branch here,
        // such as BOOL and IMG, pass.
        if (value.toString().isEmpty())
            return quotedLabel(lbl, "不允许为空！");
    }
    return {};
}

// One unique-value query; true when the value is already used (or the query failed,
// with LastErrMsg set).
bool isDuplicate(const QString &table, const QString &col, const QString &value, bool IsNew, const QString &ownID,
    const QString &lbl)
{
    // Table and column cannot be quoted as values, so both must pass the name check before they
    // are joined into the statement.
    if (!CheckSqlName(table) || !CheckSqlName(col)) {
        LastErrMsg = QueryError;
        return true;
    }
    QString statement = QStringLiteral("select 1 from ") + table + QStringLiteral(" where ") + col + QLatin1Char('=')
        + QuotedStr(value);
    // An edited row already holds its own value in the table; without this condition, saving it
    // unchanged would report a duplicate of itself.
    if (!IsNew)
        statement += QStringLiteral(" and ID<>") + QuotedStr(ownID);
    // The database's text goes into a local variable, so the user sees the general QueryError
    // instead.
    QString err;
    if (!QryPkg->DBSQL(statement, err)) {
        LastErrMsg = QueryError;
        return true;
    }
    if (QryPkg->qry->recordCount() > 0) {
        LastErrMsg = quotedLabel(lbl, "不允许重复！");
        return true;
    }
    return false;
}

// The "STR(n)" length: the text from the fifth character up to the last one, 20 when
// that is not a number.
int textSize(const QString &type)
{
    bool ok = false;
    // "STR(50)" has 7 characters, so 2 are taken from index 4, giving 50. A bare "STR" leaves
    // nothing to convert and falls back to 20.
    const int size = type.mid(4, type.size() - 5).toInt(&ok);
    return ok ? size : 20;
}

// The type of a lookup field by dictionary TYPE; false for a type without one.
bool lookupFieldType(const QString &type, FieldType *out, int *size)
{
    *size = 0;
    // These types differ from those BuildFieldsFromDD gives the module's own columns: DT is
    // DateTime here but TimeStamp there, and text is String rather than WideString. IMG has no
    // match, so picture columns of a foreign module add no lookup field.
    if (type == QLatin1String("INT"))
        *out = FieldType::Integer;
    else if (type == QLatin1String("BOOL"))
        *out = FieldType::SmallInt;
    else if (type == QLatin1String("FLOAT"))
        *out = FieldType::Bcd;
    else if (type == QLatin1String("DT"))
        *out = FieldType::DateTime;
    else if (isTextType(type)) {
        *out = FieldType::String;
        *size = textSize(type);
    } else
        return false;
    return true;
}

// Null when the bound control is not a line edit as well as when none is found; the Tree checks
// then skip the column.
QLineEdit *treeEditor(QWidget *Form, const QString &col)
{
    return qobject_cast<QLineEdit *>(FindControlByField(Form, col));
}

} // namespace

// Works in two passes: the first only collects fields, labels and row numbers, the second changes
// the dataset. Lookup fields come last because setFields installs the base list they extend. The
// function does not reopen the dataset, so loading rows is the caller's next step.
void BuildFieldsFromDD(DBPkg *pData, QObject *, bool AddSel)
{
    if (!pData || !pData->pDD || !pData->qry)
        return;
    MemDataSet *dd = pData->pDD->qry;
    QList<FieldDef> fields;
    QList<QPair<QString, QString>> labels;
    QList<int> hidden; // dictionary rows whose field is not shown
    QList<int> foreign; // dictionary rows that add lookup fields
    for (int row = 0; dd->isActive() && row < dd->recordCount(); ++row) {
        const QString type = typeOf(dd, row);
        const QString col = text(dd, row, "COL");
        FieldDef def {col, FieldType::Integer, 0};
        if (type == QLatin1String("INT") || type == QLatin1String("BOOL"))
            def.type = FieldType::Integer;
        else if (type == QLatin1String("FLOAT"))
            def.type = FieldType::Bcd;
        else if (type == QLatin1String("DT"))
            def.type = FieldType::TimeStamp;
        else if (type == QLatin1String("IMG"))
            def.type = FieldType::Blob;
        else if (isTextType(type)) {
            def.type = FieldType::WideString;
            def.size = textSize(type);
        } else
            continue;
        fields.append(def);
        labels.append({col, text(dd, row, "LBL")});
        // The raw key of a foreign column is hidden, since the lookup fields added below show
        // readable values in its place.
        const bool hasFk = !text(dd, row, "FKMOD").trimmed().isEmpty();
        if (number(dd, row, "ISSYS") != 0 || number(dd, row, "HIDE") != 0 || hasFk)
            hidden.append(row);
        if (hasFk && (type == QLatin1String("INT") || isTextType(type)))
            foreign.append(row);
    }
    if (AddSel)
        fields.append({QStringLiteral("SEL"), FieldType::Integer, 0});
    MemDataSet *data = pData->qry;
    // The order matters: old attributes are cleared before the hidden flags are set, otherwise
    // those flags would be lost again.
    data->close();
    data->setFields(fields);
    data->clearFieldAttributes();
    for (int row : std::as_const(hidden))
        data->setFieldVisible(text(dd, row, "COL"), false);
    if (pData->ds) {
        for (const auto &l : labels)
            pData->ds->setDisplayLabel(l.first, l.second);
    }
    for (int row : std::as_const(foreign)) {
        // Without the foreign package the column simply gets no lookup fields; its key field stays
        // in the dataset, hidden.
        DBPkg *pFK = OpenFKPkg(text(dd, row, "FKMOD").trimmed());
        if (!pFK)
            continue;
        // AddLookupFields reads the foreign key's settings from the dictionary's current record,
        // so the cursor must stand on this row before the call.
        dd->setRecNo(row);
        AddLookupFields(pFK, data, pData->pDD, pData->ds);
    }
    dd->first();
}

// Expects pOwnerDD to be positioned on the foreign key's row. It walks the foreign module's own
// dictionary and adds one lookup field to DataSet for each row marked by ISCMB, matching the
// owner's column against the key field in pFK->qry.
void AddLookupFields(DBPkg *pFK, MemDataSet *DataSet, DBPkg *pOwnerDD, platform::DataSource *Labels)
{
    if (!DataSet || !pFK || !pFK->pDD || !pFK->pDD->qry || !pOwnerDD || !pOwnerDD->qry)
        return;
    MemDataSet *owner = pOwnerDD->qry;
    QString key = owner->value(QStringLiteral("FKKEYFIELD")).toString().trimmed();
    if (key.isEmpty())
        key = QStringLiteral("ID");
    const QString keyCol = owner->value(QStringLiteral("COL")).toString();
    const QString ownerLbl = owner->value(QStringLiteral("LBL")).toString();
    // The raw key is hidden for every foreign column, so visibility of the lookup fields follows
    // the owner's ISSYS and HIDE flags instead.
    const bool ownerShown
        = owner->value(QStringLiteral("ISSYS")).toInt() == 0 && owner->value(QStringLiteral("HIDE")).toInt() == 0;
    DataSet->close();
    MemDataSet *fd = pFK->pDD->qry;
    QStringList shown; // the fields of ISCMB 2 rows
    for (int row = 0; fd->isActive() && row < fd->recordCount(); ++row) {
        // Zero or less adds no field; 1 adds a hidden one; higher values add one that is shown if
        // the owner column is. Only 2 counts for the caption rule at the end.
        const int isCmb = number(fd, row, "ISCMB");
        FieldType type = FieldType::String;
        int size = 0;
        if (isCmb <= 0 || !lookupFieldType(typeOf(fd, row), &type, &size))
            continue;
        const QString col = text(fd, row, "COL");
        // Column CUSTID with a foreign row of MOD CUST and COL NAME gives "CUSTID_CUST_NAME".
        // Starting with the owner's column keeps two keys into the same module apart.
        const QString name = keyCol + QLatin1Char('_') + text(fd, row, "MOD") + QLatin1Char('_') + col;
        if (!DataSet->addLookupField({name, type, size, keyCol, pFK->qry, key, col}))
            continue;
        DataSet->setFieldVisible(name, ownerShown && isCmb != 1);
        if (Labels)
            Labels->setDisplayLabel(name, ownerLbl + text(fd, row, "LBL"));
        if (isCmb == 2)
            shown.append(name);
    }
    // Captions normally join the owner's label and the foreign one. With a single ISCMB 2 field
    // the owner's label is enough; with two or more, the longer form tells them apart.
    if (Labels && shown.size() == 1)
        Labels->setDisplayLabel(shown.first(), ownerLbl);
}

// Stops at the first refused column in dictionary order, so one message is reported at a time and
// the focus goes to that column.
bool CheckNotNull(DBPkg *pData, QWidget *Form)
{
    if (!isOpen(pData))
        return true;
    MemDataSet *dd = pData->pDD->qry;
    for (int row = 0; row < dd->recordCount(); ++row) {
        if (number(dd, row, "ISNOTNULL") != 1)
            continue;
        const QString col = text(dd, row, "COL");
        const QString refusal = requiredRefusal(typeOf(dd, row), !text(dd, row, "FKMOD").trimmed().isEmpty(),
            text(dd, row, "LBL"), pData->qry->value(col), false);
        if (!refusal.isEmpty()) {
            LastErrMsg = refusal;
            focusColumn(Form, col);
            return false;
        }
    }
    return true;
}

bool CheckNotRepeat(DBPkg *pData, bool IsNew, QWidget *Form)
{
    if (!isOpen(pData)) {
        LastErrMsg = DataSetError;
        return false;
    }
    MemDataSet *dd = pData->pDD->qry;
    // The table name comes from MOD of the first dictionary row and is used for all columns. An
    // empty dictionary leaves it empty, but then the loop below runs no query.
    const QString table = dd->recordCount() > 0 ? text(dd, 0, "MOD") : QString();
    for (int row = 0; row < dd->recordCount(); ++row) {
        if (number(dd, row, "ISNOTREPEAT") != 1)
            continue;
        const QString col = text(dd, row, "COL");
        const QString value = pData->qry->value(col).toString();
        // Empty values may repeat; whether a column may be empty is decided by ISNOTNULL in
        // CheckNotNull.
        if (value.isEmpty())
            continue;
        if (isDuplicate(
                table, col, value, IsNew, pData->qry->value(QStringLiteral("ID")).toString(), text(dd, row, "LBL"))) {
            focusColumn(Form, col);
            return false;
        }
    }
    return true;
}

// Judges what is typed in the editors, which need not have reached the dataset yet. A required
// column without a line edit on the form is skipped, not refused.
bool CheckNotNullTree(DBPkg *pData, QWidget *Form)
{
    if (!isOpen(pData))
        return true;
    MemDataSet *dd = pData->pDD->qry;
    for (int row = 0; row < dd->recordCount(); ++row) {
        if (number(dd, row, "ISNOTNULL") != 1)
            continue;
        QLineEdit *editor = treeEditor(Form, text(dd, row, "COL"));
        if (!editor)
            continue;
        const QString refusal = requiredRefusal(typeOf(dd, row), !text(dd, row, "FKMOD").trimmed().isEmpty(),
            text(dd, row, "LBL"), Value(editor->text()), true);
        if (!refusal.isEmpty()) {
            LastErrMsg = refusal;
            editor->setFocus();
            return false;
        }
    }
    return true;
}

// The values come from the editors, but the ID that excludes the row itself comes from the
// dataset. When IsNew is false, the dataset must therefore still stand on the row being edited.
bool CheckNotRepeatTree(DBPkg *pData, bool IsNew, QWidget *Form)
{
    if (!isOpen(pData)) {
        LastErrMsg = DataSetError;
        return false;
    }
    MemDataSet *dd = pData->pDD->qry;
    const QString table = dd->recordCount() > 0 ? text(dd, 0, "MOD") : QString();
    for (int row = 0; row < dd->recordCount(); ++row) {
        if (number(dd, row, "ISNOTREPEAT") != 1)
            continue;
        const QString col = text(dd, row, "COL");
        QLineEdit *editor = treeEditor(Form, col);
        if (!editor || editor->text().isEmpty())
            continue;
        if (isDuplicate(table, col, editor->text(), IsNew, pData->qry->value(QStringLiteral("ID")).toString(),
                text(dd, row, "LBL"))) {
            editor->setFocus();
            return false;
        }
    }
    return true;
}

QWidget *FindControlByField(QWidget *Form, const QString &FieldName)
{
    if (!Form)
        return nullptr;
    const QString key = FieldName.trimmed().toUpper();
    for (QWidget *w : Form->findChildren<QWidget *>()) {
        // Unbound controls report an empty field name, so without the test for an empty key a
        // blank FieldName would return the first of them.
        if (boundField(w).trimmed().toUpper() == key && !key.isEmpty())
            return w;
    }
    return nullptr;
}

// True means the deletion may go ahead. A failed query gives false as well, so an unreachable
// database blocks the deletion rather than allowing it.
bool CanDeleteRecord(const QString &ModName, const QString &ID)
{
    if (ModName.isEmpty() || ID.isEmpty())
        return false;
    // Negative IDs mark built-in rows: "-1" is refused here. An ID that is not a number converts
    // to 0 and goes on to the database check.
    if (ID.trimmed().toInt() < 0) {
        LastErrMsg = QStringLiteral("系统默认数据不允许删除！");
        return false;
    }
    if (!CheckSqlName(ModName))
        return false;
    // A module can bring its own check as a view with this name; if the view does not exist, the
    // general procedure PRO_CHECK_DEL is run with the module and the ID.
    const QString view = QStringLiteral("VIW_DELETE_") + ModName;
    if (!QryPkg->DBSQL(QStringLiteral("select [name] from [sysobjects] where [type] = 'v' and NAME=") + QuotedStr(view),
            LastErrMsg))
        return false;
    const QString statement = QryPkg->qry->recordCount() > 0
        ? QStringLiteral("select * from ") + view + QStringLiteral(" where ID=") + QuotedStr(ID)
        : QStringLiteral("EXEC PRO_CHECK_DEL ") + QuotedStr(ModName) + QLatin1Char(',') + QuotedStr(ID);
    if (!QryPkg->DBSQL(statement, LastErrMsg))
        return false;
    // Either way, each returned row stands for an obstacle, so only an empty result permits the
    // deletion.
    return QryPkg->qry->recordCount() == 0;
}
