/*
 * Fills combo boxes from query rows and translates between an item's shown text and the code kept
 * as its item data. The fill functions run their SQL on the shared QryPkg or QryPkg2 and read the
 * rows from that package's dataset; the remaining functions work on the items alone.
 */
#include "foundation/ComboUtils.h"

#include "foundation/AppVar.h"

#include <QComboBox>
#include <QSignalBlocker>
#include <QVariant>

namespace {

// Runs sql on pkg and hands each row's values of the two fields to add, in row order.
// A failed select adds nothing (LastErrMsg holds the database's text).
template <typename Add>
void forEachRow(DBPkg *pkg, const QString &sql, const QString &codeField, const QString &textField, Add add)
{
    if (!pkg || !pkg->DBSQL(sql, LastErrMsg))
        return;
    platform::MemDataSet *rows = pkg->GetDS();
    const platform::Field code = rows->fieldByName(codeField);
    const platform::Field text = rows->fieldByName(textField);
    for (rows->first(); !rows->eof(); rows->next())
        add(text.asString(), code.asString());
}

void fillCoded(DBPkg *pkg, const QString &sql, const QString &codeField, const QString &textField, bool addEmpty,
    int selectAfter, QComboBox *combo)
{
    if (!combo)
        return;
    {
        const QSignalBlocker blocker(combo);
        combo->clear();
        if (addEmpty)
            combo->addItem(QString(), QString());
        forEachRow(pkg, sql, codeField, textField,
            [combo](const QString &text, const QString &code) { combo->addItem(text, code); });
        // Qt selects the first item added to an empty combo. Resetting to -1 while signals are
        // blocked makes the selection below a real change, so listeners hear of it once; going
        // from 0 to 0 would emit nothing.
        combo->setCurrentIndex(-1);
    }
    // With no items, 0 < 0 is false and the index stays -1.
    combo->setCurrentIndex(selectAfter < combo->count() ? selectAfter : -1);
}

} // namespace

void FillDBComboBySQL(const QString &sql, const QString &fieldName, QComboBox *combo)
{
    if (!combo)
        return;
    // Blocks signals until the function returns, so the refill and the restored text go
    // unannounced.
    const QSignalBlocker blocker(combo);
    const QString shown = combo->currentText();
    combo->clear();
    forEachRow(
        QryPkg, sql, fieldName, fieldName, [combo](const QString &text, const QString &) { combo->addItem(text); });
    combo->setCurrentIndex(-1);
    if (combo->isEditable())
        combo->setEditText(shown);
}

void FillComboBySQL(
    const QString &sql, const QString &codeField, const QString &textField, bool addEmpty, QComboBox *combo)
{
    fillCoded(QryPkg, sql, codeField, textField, addEmpty, 0, combo);
}

void FillComboBySQL2(const QString &sql, const QString &codeField, const QString &textField, QComboBox *combo)
{
    fillCoded(QryPkg2, sql, codeField, textField, false, -1, combo);
}

void AddComboItem(QComboBox *combo, const QString &text, const QString &code)
{
    if (combo)
        combo->addItem(text, code);
}

QString ComboItemCode(const QComboBox *combo, int index)
{
    if (!combo || index < 0 || index >= combo->count())
        return {};
    return combo->itemData(index).toString();
}

void GetComboCode(const QComboBox *combo, QString &code)
{
    // With nothing selected the index is -1 and the code comes back empty.
    code = combo ? ComboItemCode(combo, combo->currentIndex()) : QString();
}

void GetComboCodeAt(const QComboBox *combo, QString &code)
{
    GetComboCode(combo, code);
}

void SelectComboCode(QComboBox *combo, const QString &code)
{
    if (!combo)
        return;
    // The first match wins, and without one the selection stays. Items without a code match an
    // empty code.
    for (int i = 0; i < combo->count(); ++i) {
        if (ComboItemCode(combo, i).compare(code, Qt::CaseInsensitive) == 0) {
            combo->setCurrentIndex(i);
            return;
        }
    }
}
