#pragma once

#include "foundation/BaseFormStyle.h"

// The program's main window: the only window made at start-up and the frame of all
// work between sign-in and exit.
class TfrmF_Main : public TfrmBaseFormStyle
{
    Q_OBJECT

public:
    explicit TfrmF_Main(QWidget *parent = nullptr);
};
