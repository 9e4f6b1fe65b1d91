/*
 * Builds the period list, period count and end date box that the count-card forms share, and keeps
 * the date in step with the other two. A change of either control runs one rule, which reads both
 * afresh and writes the date box.
 */
#include "members/ExpiryControls.h"

#include "controls/DateEdit.h"
#include "dictionary/BaseEditRules.h"

#include <QComboBox>
#include <QDate>
#include <QSpinBox>

ExpiryControls AddExpiryControls(QWidget *parent, const char *endDateName, bool permanentFirst)
{
    ExpiryControls c;
    c.cbxENDTYPE = new QComboBox(parent);
    c.cbxENDTYPE->setObjectName(QStringLiteral("cbxENDTYPE"));
    c.cbxENDTYPE->addItems({QStringLiteral("永久"), QStringLiteral("年"), QStringLiteral("月"), QStringLiteral("周"),
        QStringLiteral("天")});
    c.cbxENDTYPE->setCurrentIndex(permanentFirst ? 0 : -1);
    c.edtDATEQTY = new QSpinBox(parent);
    c.edtDATEQTY->setObjectName(QStringLiteral("edtDATEQTY"));
    c.edtDATEQTY->setRange(0, 9999);
    c.endDate = new controls::DateEdit(parent);
    c.endDate->setObjectName(QLatin1String(endDateName));
    c.endDate->setDateOnly(true);
    c.endDate->clearValue();
    // The lambda copies the struct of pointers, so it stays usable after this function returns. It
    // is connected only after the start values are set, so setting them does not run the rule, and
    // it asks for today's date at each change.
    const auto apply = [c] { ApplyExpiryRule(c, QDate::currentDate()); };
    QObject::connect(c.cbxENDTYPE, &QComboBox::currentIndexChanged, parent, apply);
    QObject::connect(c.edtDATEQTY, &QSpinBox::valueChanged, parent, apply);
    return c;
}

void ApplyExpiryRule(const ExpiryControls &c, const QDate &today)
{
    // The member levels' rule also knows an empty type (no expiry): here an unchosen
    // period leaves the date alone.
    if (c.cbxENDTYPE->currentIndex() < 0)
        return;
    const auto end = LevelEndDate(c.cbxENDTYPE->currentText(), c.edtDATEQTY->value(), today, {});
    if (end)
        c.endDate->setValue(*end);
}
