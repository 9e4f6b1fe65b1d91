#pragma once

#include "foundation/BaseFormStyle.h"
#include "foundation/DBPackage.h"

#include <QDate>
#include <QMap>
#include <QString>

#include <optional>

class QComboBox;
class QLineEdit;
class QPushButton;
class QTabWidget;

namespace controls {
class DateEdit;
class GridView;
class NumberEdit;
} // namespace controls

// The filled conditions of the member search; an empty text, a missing number, a null
// date and choice 0 ("不限") mean "no condition".
struct SuperFindConditions
{
    QMap<QString, QString> texts; // by column: CODE, NAME, PHONE, MOBILE, EMAIL, CARDNO, ADDRESS, REMARK
    QString typeId, levelId, shopId;
    int sex = 0; // 1 男, 2 女
    int expired = 0; // 1 已到期, 2 未到期
    int returned = 0; // 1 已退卡, 2 未退卡
    int stopped = 0; // 1 已停用, 2 未停用
    std::optional<qint64> age1, age2, birthdayDays, amt1, amt2, jf1, jf2, costTimes1, costTimes2, costAmt1, costAmt2,
        endDays, noCostDays;
    QDate lastLink1, lastLink2, lastCost1, lastCost2, created1, created2;
};

// The where-fragment of the conditions (each part starts with " and "; empty = every
// member). Texts are quoted, dates ISO literals; the windows that depend on today
// (birthdays, expiry, days without purchase) are written against the database's clock,
// so a saved search keeps meaning "from today".
QString SuperFindSQL(const SuperFindConditions &c);

// "高级搜索": composes the member conditions and hands the fragment back in Params
// SuperSQL (result 1); keeps the user's own saved searches in T_L_SUPERFIND.
class TfrmF_SuperFind : public TfrmBaseFormStyle
{
    Q_OBJECT

public:
    explicit TfrmF_SuperFind(QWidget *parent = nullptr);

    DBPkg *pData = nullptr;

    QTabWidget *pgcMain = nullptr;
    QLineEdit *edtCODE = nullptr, *edtNAME = nullptr, *edtMOBILE = nullptr, *edtPHONE = nullptr, *edtEMAIL = nullptr,
              *edtCARDNO = nullptr, *edtADDRESS = nullptr, *edtREMARK = nullptr;
    QComboBox *cbxTYPE = nullptr, *cbxLEVEL = nullptr, *cbxT_L_SHOP = nullptr, *cbxSEX = nullptr, *cbxEND = nullptr,
              *cbxBACK = nullptr, *cbxSTOP = nullptr;
    controls::NumberEdit *edtAGE1 = nullptr, *edtAGE2 = nullptr, *edtBIRTHDAY = nullptr, *edtAMT1 = nullptr,
                         *edtAMT2 = nullptr, *edtJF1 = nullptr, *edtJF2 = nullptr, *edtCOSTTIME1 = nullptr,
                         *edtCOSTTIME2 = nullptr, *edtCOSTAMT1 = nullptr, *edtCOSTAMT2 = nullptr, *edtENDDATE = nullptr,
                         *edtNOCOST = nullptr;
    controls::DateEdit *edtLASTLINKTIME1 = nullptr, *edtLASTLINKTIME2 = nullptr, *edtLASTCOST1 = nullptr,
                       *edtLASTCOST2 = nullptr, *edtCREATEDATE1 = nullptr, *edtCREATEDATE2 = nullptr;
    QPushButton *btnReadCard = nullptr, *btnOK = nullptr, *btnReset = nullptr, *btnCancel = nullptr;
    controls::GridView *grdFilter = nullptr;
    QPushButton *btnFind = nullptr, *btnDel = nullptr;

    SuperFindConditions Conditions() const;
    QString GetSQL() const;
    void Clear();

    void btnReadCardClick();
    void btnOKClick();
    void btnFindClick();
    void btnDelClick();

private:
    QWidget *makeConditionsPage();
    QWidget *makeSavedPage();
    void loadSaved();
};
