#pragma once

#include "dictionary/BaseEdit.h"
#include "foundation/AppVar.h"
#include "tests/dictionary/DictionaryTestBase.h"

#include <QPointer>

// Modules of their own for the edit-form tests, answered by the SQL double on top of the
// shared dictionary fixture:
//   T_L_AREA    defaults of every kind (ID "X", REMARK "PARAM:shopname", QTY 5, PRICE 2.5,
//               OPENDATE "DATE"), a pair MOBILE / TEL that must differ, a lookup column
//               into the tree module T_L_GOODSTYPE, ADDR without a layout row, REMARK NOTCOPY;
//               the existing row A1
//   T_L_CLIENT  the member record: level, end date, card numbers
class BaseEditTestBase : public DictionaryTestBase
{
protected:
    struct Col
    {
        const char *col;
        const char *lbl;
        const char *type;
        const char *defVal = "";
        const char *p1 = "";
        const char *fkMod = "";
        int notNull = 0;
    };
    struct Cell
    {
        const char *col;
        const char *lbl;
        const char *control;
        int x, y;
        const char *property = "";
    };

    void SetUp() override;

    void moduleTable(int areaNotEdit);
    void module(const QString &mod, const QList<Col> &cols, const QList<Cell> &layout,
        const QList<platform::FieldDef> &fields, const QList<QList<platform::Value>> &existing);

    // A form as ShowModalByName makes it, not shown.
    TfrmBaseEdit *open(const QString &mod, const QString &selId = QString());

    platform::Value value(TfrmBaseEdit *form, const char *field) const;
    void set(TfrmBaseEdit *form, const char *field, const platform::Value &v) const;
    // The insert and update statements sent, in order, but those of the operation log.
    QStringList writes() const;

    static QList<platform::FieldDef> areaFields();
    static QList<platform::Value> areaRow();
};
