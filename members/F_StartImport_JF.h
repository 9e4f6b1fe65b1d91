#pragma once

#include "members/StartImportForm.h"

// "期初积分导入": the members' opening points from a workbook.
class TfrmF_StartImport_JF : public TfrmStartImport
{
    Q_OBJECT

public:
    explicit TfrmF_StartImport_JF(QWidget *parent = nullptr);
};
