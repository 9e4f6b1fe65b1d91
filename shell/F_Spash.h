#pragma once

#include <QDialog>

class QLabel;
class QTimer;

// The splash picture before the sign-in: splash.jpg beside the program, 500 x 300,
// without border, centred; it fades in over 2.5 seconds and closes itself (result 1)
// at the first tick of its one-second timer after the fade.
class TfrmF_Spash : public QDialog
{
    Q_OBJECT

public:
    explicit TfrmF_Spash(QWidget *parent = nullptr);

    static constexpr int FadeMs = 2500;

    QLabel *imgSplash = nullptr;
    QTimer *tmrSplash = nullptr;

protected:
    void showEvent(QShowEvent *event) override;

private:
    bool m_faded = false;
};
