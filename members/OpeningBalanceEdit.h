#pragma once

#include "foundation/BaseFormStyle.h"
#include "members/OpeningBalanceText.h"

class QPushButton;

namespace controls {
class ButtonEdit;
class NumberEdit;
} // namespace controls

// What sets one opening-balance editor apart from the others.
struct OpeningEditSetup
{
    OpeningKind kind;
    const char *caption;
    const char *formName;
    const char *valueName; // the value box's name
    const char *valueCaption; // "期初金额："
    const char *valueKey; // the Params key of the value: AMT, Times, JF
};

// The editor of one member's opening balance: new (Params bEdit 0) or the member's row
// (bEdit 1, member and value handed over in Params, the member fixed). Saving replaces
// the member's row; a value of 0 removes it.
class TfrmOpeningBalanceEdit : public TfrmBaseFormStyle
{
    Q_OBJECT

public:
    ~TfrmOpeningBalanceEdit() override;

    controls::ButtonEdit *edtT_L_CLIENT_ID = nullptr;
    controls::ButtonEdit *edtT_L_GOODS_JC_ID = nullptr; // the count page only
    controls::NumberEdit *edtValue = nullptr;
    QPushButton *btnOK = nullptr;
    QPushButton *btnCancel = nullptr;

    // The value as saved: fen for stored value, whole uses or points (rounded up); 0 for
    // an empty box. False for a figure that cannot be read or lies beyond the money bound.
    bool readValue(qint64 *value) const;
    void btnOKClick();

protected:
    TfrmOpeningBalanceEdit(const OpeningEditSetup &setup, QWidget *parent);

private:
    void buildControls();
    void fillFromParams();

    OpeningEditSetup m_setup;
};
