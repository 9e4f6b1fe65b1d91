#pragma once

#include "dictionary/F_OPT.h"

// "公司资料设置": the company data of T_F_CORP (Params ModName), which the print templates
// offer as report variables. The options form loads and saves it; nothing of its own.
class TfrmF_Corp : public TfrmF_OPT
{
    Q_OBJECT

public:
    explicit TfrmF_Corp(QWidget *parent = nullptr);
};
