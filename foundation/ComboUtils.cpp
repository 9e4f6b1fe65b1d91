#include "foundation/ComboUtils.h"

#include <QComboBox>
#include <QVariant>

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
    for (int i = 0; i < combo->count(); ++i) {
        if (ComboItemCode(combo, i).compare(code, Qt::CaseInsensitive) == 0) {
            combo->setCurrentIndex(i);
            return;
        }
    }
}
