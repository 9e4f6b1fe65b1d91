#pragma once

#include "controls/PictureView.h"
#include "foundation/BaseFormStyle.h"

class QToolButton;

// "图片预览": a picture of a database field shown maximized, with fit modes and zoom
// steps. The calling form creates it with itself as owner, binds imgPIC to its data set
// and field, shows it modally and frees it; it is not opened by name.
class TfrmF_ImgView : public TfrmBaseFormStyle
{
    Q_OBJECT

public:
    explicit TfrmF_ImgView(QWidget *parent = nullptr);

    // A picture file to show instead of the field (imgPic_NoDB); no caller sets it yet.
    QString PicPath;

    controls::PictureView *imgPIC = nullptr;
    controls::PictureView *imgPic_NoDB = nullptr;
    QToolButton *btnNormal = nullptr;
    QToolButton *btnFit = nullptr;
    QToolButton *btnSF = nullptr;
    QToolButton *btnDBLSF = nullptr;
    QToolButton *btnB = nullptr;
    QToolButton *btnS = nullptr;
    QToolButton *btnExit = nullptr;

    void SetFitMode(controls::PictureView::FitMode mode);
    void ZoomIn();
    void ZoomOut();

    void FormKeyDown(QObject *sender, int &Key, Qt::KeyboardModifiers Shift) override;

protected:
    void showEvent(QShowEvent *event) override;

private:
    QToolButton *addButton(const QString &name, const QString &text);
};
