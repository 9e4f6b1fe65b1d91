#pragma once

#include "foundation/BaseFormStyle.h"

class QLabel;
class QPushButton;

// "关于": the banner picture (Banner.jpg beside the program, when there), the company
// and product names and the web address of Config.ini [Corp]; the address opens in the
// browser when clicked. OK closes with 1.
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
};

// The address the web label opens: http(s) only (a bare host gets "http://"), so a
// setting cannot make the label run a program or open a local file; empty otherwise.
QString AboutWebUrl(const QString &webAddr);
