#pragma once

#include "foundation/BaseFormStyle.h"

class QLabel;
class QTimer;

// The small stay-on-top hint pop-up at the screen's bottom right, above the task bar:
// the text and caption of Params HintText and HintCaption. With Params AutoClose 1 it
// closes itself after HintTime seconds; otherwise it stays until closed by hand. A new
// one each time, not modal.
class TfrmF_FormHint : public TfrmBaseFormStyle
{
    Q_OBJECT

public:
    explicit TfrmF_FormHint(QWidget *parent = nullptr);

    QLabel *pnlText = nullptr;
    QTimer *tmrClose = nullptr;
    int SWidth = 0; // the height of the task bar (the panels the screen keeps free at its bottom)

protected:
    void showEvent(QShowEvent *event) override;
};
