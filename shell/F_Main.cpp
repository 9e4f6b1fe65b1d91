#include "shell/F_Main.h"

TfrmF_Main::TfrmF_Main(QWidget *parent)
    : TfrmBaseFormStyle(parent)
{
}
