#pragma once

#include "members/StartImportForm.h"

// "期初余额导入": the members' opening stored-value balances from a workbook.
class TfrmF_StartImport : public TfrmStartImport
{
    Q_OBJECT

public:
    explicit TfrmF_StartImport(QWidget *parent = nullptr);
};
