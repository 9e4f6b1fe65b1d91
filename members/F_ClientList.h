#pragma once

#include "dictionary/BaseList.h"

class QAction;
class QMenu;
class QToolButton;

// The member list: the module list of T_L_CLIENT with the shop restriction on every
// select, the box that shows stopped and returned members, an optional empty start
// (option NotClientAll), filter entries and saved searches in a drop-down, the advanced
// search, stopping and re-enabling members, SMS to the chosen members and dialling.
// Editing opens the module's edit form with the member in Params ClientSelID.
class TfrmF_ClientList : public TfrmBaseList
{
    Q_OBJECT

public:
    explicit TfrmF_ClientList(QWidget *parent = nullptr);

    QToolButton *btnSMS = nullptr;
    QToolButton *btnStop = nullptr;
    QToolButton *btnUnlock = nullptr;
    QToolButton *btnFilter = nullptr;
    QToolButton *btnSuperFind = nullptr;
    QToolButton *btnMore = nullptr;
    QMenu *pmuFliter = nullptr;
    QMenu *pmClient = nullptr;
    QAction *mnuSMS = nullptr;
    QAction *mnuCall = nullptr;

    QString MakeQueryString() override;

    void MakeFilterMenu();
    void mnuClick(QAction *entry);
    void btnSuperFindClick();
    void btnClientEditClick();
    void btnClientNewClick();
    void SetStop(bool stop);
    void btnSMSClick();
    void mnuCallClick();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void buildClientButtons();
    bool permitted(const QString &right);
    bool hasMembers();
    QString memberValue(const QString &field);
    // Runs a select into the list and hides the rows of other shops; false when it failed.
    bool loadList(const QString &sql);
    void refreshAfterChange();

    bool m_openEmpty = false;
};
