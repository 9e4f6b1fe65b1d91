#pragma once

#include "foundation/BaseFormStyle.h"

class DBPkg;
class QToolButton;

namespace controls {
class GridView;
}
namespace platform {
class MemDataSet;
}

// The operation log (T_L_LOG through VIW_T_L_LOG), newest first: export it, clear it.
class TfrmF_Log : public TfrmBaseFormStyle
{
    Q_OBJECT

public:
    explicit TfrmF_Log(QWidget *parent = nullptr);

    controls::GridView *grdData = nullptr;
    QToolButton *btnClear = nullptr;
    QToolButton *btnEXPORT = nullptr;
    QToolButton *btnClose = nullptr;
    DBPkg *pData = nullptr;

    void btnClearClick();
    void btnEXPORTClick();
    // Reads the log anew.
    void LoadLog();

private:
    platform::MemDataSet *m_logTypes = nullptr;
};
