#pragma once

#include "foundation/BaseFormStyle.h"

#include <QRect>

class DBPkg;
class QPushButton;
class QWidget;

namespace controls {
class LineEdit;
class MemoEdit;
} // namespace controls

namespace platform {
class WindowMessageEvent;
}

// The small pop-up in the lower right corner of the screen that the main window opens
// when a call comes in or goes out: the caller's member data, the hang-up of an outgoing
// call and the way to the full call window. Reads Params bCallIn, bCallOut and
// CallNumber; the main window tells it the talk has begun (UM_TALKBEGIN) and closes it
// when the call ends. It frees itself when closed.
class TfrmF_CallHint : public TfrmBaseFormStyle
{
    Q_OBJECT

public:
    explicit TfrmF_CallHint(QWidget *parent = nullptr);
    ~TfrmF_CallHint() override;

    qint64 hApp = 0; // the task bar's window (none here: its height comes from the screen)
    QRect rcApp; // the task bar's rectangle
    int SWidth = 0; // the task bar's height
    DBPkg *pData = nullptr;
    DBPkg *pDD = nullptr; // the labels' layout (VIW_T_L_CLIENT_CALL), cached, not owned

    QWidget *pnlClient = nullptr;
    controls::LineEdit *edtNAME = nullptr;
    controls::LineEdit *edtCODE = nullptr;
    controls::MemoEdit *mmoREMARK = nullptr;
    controls::LineEdit *edtT_L_SHOP_NAME = nullptr;
    controls::LineEdit *edtT_L_CLIENTTYPE_NAME = nullptr;
    controls::LineEdit *edtT_L_CLIENTLEVEL_NAME = nullptr;
    controls::LineEdit *edtSEX = nullptr;
    QPushButton *btnAccept = nullptr;
    QPushButton *btnSeeDetail = nullptr;
    QPushButton *btnHangUp = nullptr;

    void FormShow();
    void OnTalkBegin();
    void btnSeeDetailClick();
    void btnHangUpClick();

protected:
    bool event(QEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void buildWindow();
    void placeOnScreen();
    bool m_shown = false;
};
