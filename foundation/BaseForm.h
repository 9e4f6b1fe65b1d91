#pragma once

#include <QDialog>

// The first base of the program's windows: only the shared window resource
// (caption, client size 657 x 412, font "宋体" 9 pt). TfrmBaseFormStyle builds on it.
class TfrmBaseForm : public QDialog
{
    Q_OBJECT

public:
    explicit TfrmBaseForm(QWidget *parent = nullptr);
};
