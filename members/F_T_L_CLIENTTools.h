#pragma once

#include <QList>
#include <QString>

// What the member record needs that is no widget: the table of member operations its
// tool bar opens, and the texts of its selects.

// One member operation of the record's tool bar. The button checks the right (none when
// empty), refuses a card-only operation while option CardReadOnly is 1 (those must start
// at their own form with a card swipe), then hands the member to the form through its
// preset key: the member's ID, or its card number for the card change.
struct ClientTool
{
    const char *button;
    const char *caption;
    const char *right;
    bool cardOnly;
    const char *presetKey;
    const char *formClass;
    bool presetIsCode = false;
};

const QList<ClientTool> &ClientTools();

// "select * from View where T_L_CLIENT_ID='id' order by OrderField DESC"; empty when
// View or OrderField is not a plain SQL name.
QString ClientHistorySql(const QString &view, const QString &clientId, const QString &orderField);
