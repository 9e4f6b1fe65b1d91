/*
 * Fills a list from a select with its signals held back, then chooses the first item with signals
 * on, so that listeners get one change for the finished list.
 */
#include "members/CodeNameCombo.h"

#include "foundation/AppVar.h"
#include "foundation/ComboUtils.h"
#include "foundation/DBPackage.h"

#include <QComboBox>

bool FillCodeNameCombo(QComboBox *combo, const QString &sql, bool *failed)
{
    const bool blocked = combo->blockSignals(true);
    combo->clear();
    QString error;
    const bool read = QryPkg->DBSQL(sql, error);
    if (failed)
        *failed = !read;
    if (read) {
        platform::MemDataSet *rows = QryPkg->qry;
        for (int row = 0; row < rows->recordCount(); ++row) {
            const auto cell
                = [&](const char *f) { return rows->valueAt(row, rows->findField(QLatin1String(f))).toString(); };
            const QString code = cell("CODE");
            AddComboItem(combo,
                code.isEmpty() ? cell("NAME") : QStringLiteral("[") + code + QStringLiteral("]") + cell("NAME"),
                cell("ID"));
        }
    }
    // Qt selects the first item by itself when it is added to an empty list. Without this reset,
    // choosing index 0 below would change nothing and raise no signal.
    combo->setCurrentIndex(-1);
    // Restores the earlier state, so a caller that had blocked the signals itself keeps them
    // blocked.
    combo->blockSignals(blocked);
    if (combo->count() == 0)
        return false;
    combo->setCurrentIndex(0);
    return true;
}
