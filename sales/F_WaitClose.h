#pragma once

#include "foundation/BaseFormStyle.h"

class QLabel;
class QTimer;

// "提示": a borderless box that shows one message in large letters and closes itself
// after the account option CloseTimeLength seconds (absent or 0: one second), so that
// a busy counter need not click messages away. Opened modally by class name.
//
// Params in: WaitMsg (the text; empty shows the count-down "操作成功，窗口将于N秒后关闭"),
// MsgColor ("green" for a success message, else red). Both are emptied on close.
class TfrmF_WaitClose : public TfrmBaseFormStyle
{
    Q_OBJECT

public:
    explicit TfrmF_WaitClose(QWidget *parent = nullptr);

    QLabel *lblInfo = nullptr;
    QTimer *tmrClose = nullptr; // one tick a second
    int TimeLength = 1; // seconds left

    // One tick: a second less, the text shown again, the box closed at 0 or below.
    void tmrCloseTimer();

    void FormClose(QObject *sender, bool &freeOnClose) override;

private:
    void ShowInfo();
};
