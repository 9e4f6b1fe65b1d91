#pragma once

#include "foundation/BaseFormStyle.h"

class DBPkg;
class QAction;
class QShowEvent;
class QToolBar;
class QToolButton;

namespace controls {
class GridView;
}

// "电子券管理": the coupon types with their issue and use counts (VIW_T_L_COUPON_TYPE),
// newest first; new and edit through TfrmF_T_L_COUPON_TYPE, enable, stop, delete, send
// (TfrmF_SendCoupon with Params CouponID), export and the grid style. Only 刷新 and the
// enable, stop and delete commands reload the list.
class TfrmF_CouponList : public TfrmBaseFormStyle
{
    Q_OBJECT

public:
    explicit TfrmF_CouponList(QWidget *parent = nullptr);
    ~TfrmF_CouponList() override;

    inline static const QString ModName = QStringLiteral("VIW_T_L_COUPON_TYPE");

    DBPkg *pData = nullptr;
    QToolBar *barTool = nullptr;
    QToolButton *btnNew = nullptr;
    QToolButton *btnEdit = nullptr;
    QToolButton *btnStart = nullptr;
    QToolButton *btnStop = nullptr;
    QToolButton *btnDelete = nullptr;
    QToolButton *btnSend = nullptr;
    QToolButton *btnExport = nullptr;
    QToolButton *btnStyle = nullptr;
    QAction *btnSaveStyle = nullptr;
    QAction *btnSetStyle = nullptr;
    QToolButton *btnRefresh = nullptr;
    controls::GridView *grdData = nullptr;

    void LoadData();
    void btnNewClick();
    void btnEditClick();
    void btnStartStopClick(bool start);
    void btnDeleteClick();
    void btnSendClick();
    void btnExportClick();
    void btnSaveStyleClick();
    void btnSetStyleClick();

    void FormClose(QObject *sender, bool &freeOnClose) override;

protected:
    void showEvent(QShowEvent *event) override;

private:
    bool hasRow() const;
    QString rowText(const char *field) const;
    bool allowed(const QString &suffix) const;
    bool m_shown = false;
};
