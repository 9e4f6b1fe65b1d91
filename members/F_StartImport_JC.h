#pragma once

#include "members/StartImportForm.h"

// "期初计次余额导入": the members' opening count balances from a workbook.
class TfrmF_StartImport_JC : public TfrmStartImport
{
    Q_OBJECT

public:
    explicit TfrmF_StartImport_JC(QWidget *parent = nullptr);
};
