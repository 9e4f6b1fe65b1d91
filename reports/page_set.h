#pragma once

#include <QDialog>

class QPushButton;
class QSpinBox;

// "页面设置" in pixels: the page size the surface uses when no printer is installed.
// Starts at 0 x 0; OK stores both numbers in LastPageWidth and LastPageHeight.
class Tpageset : public QDialog
{
public:
    explicit Tpageset(QWidget *parent = nullptr);

    int pageWidth() const;
    int pageHeight() const;
    void setPageSize(int width, int height);

    // Runs the dialog; true when OK stored the size.
    static bool Execute(QWidget *parent);

    QSpinBox *MEPageWidth = nullptr;
    QSpinBox *MEPageHeight = nullptr;
    QPushButton *btnOk = nullptr;
    QPushButton *btnCancel = nullptr;

private:
    void btnOkClick();
};
