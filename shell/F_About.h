#pragma once

#include "foundation/BaseFormStyle.h"

class QLabel;
class QPushButton;
class QTimer;

// "关于": the banner picture (Banner.jpg beside the program, when there) with rings of
// water running over it while the box shows, the company and product names and the web
// address of Config.ini [Corp]; the address opens in the browser when clicked. OK closes
// with 1.
class TfrmF_About : public TfrmBaseFormStyle
{
    Q_OBJECT

public:
    explicit TfrmF_About(QWidget *parent = nullptr);

    QLabel *imgBanner = nullptr;
    QLabel *lblCorpName = nullptr;
    QLabel *lblProductName = nullptr;
    QLabel *lblLink = nullptr;
    QLabel *lblWeb = nullptr;
    QPushButton *btnOK = nullptr;
    // Moves the ripples on; it runs only while the box shows.
    QTimer *tmrRipple = nullptr;

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
};

// The address the web label opens: http(s) only (a bare host gets "http://"), so a
// setting cannot make the label run a program or open a local file; empty otherwise.
QString AboutWebUrl(const QString &webAddr);
