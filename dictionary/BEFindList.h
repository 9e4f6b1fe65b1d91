#pragma once

#include "foundation/BaseFormStyle.h"
#include "foundation/DBPackage.h"

#include <QObject>
#include <QPoint>
#include <QSize>
#include <QString>

#include <functional>

class QCheckBox;
class QDialog;
class QGroupBox;
class QPushButton;
class QVBoxLayout;
class QWidget;

namespace controls {
class GridView;
}

// HasRight for the signed-in employee; a refusal shows "您无权限执行此操作！".
bool HasRightOrWarn(const QString &Right);

// Whether Params AddSQL names a select of its own: empty and "0" mean none.
bool LookupSQLGiven(const QString &AddSQL);

// A button of the lookup forms' panels (Enter never presses it by default).
QPushButton *NewLookupButton(QWidget *parent, const char *name, const QString &text);

// Makes form a pop-up of that size without a caption bar, with a thin border and a sizing
// grip; its controls go into the layout answered.
QVBoxLayout *LookupPopupLayout(QDialog *form, const QSize &size);

// Where a pop-up lookup opens: its top-left corner at (left, top), just below the calling
// editor, unless it would reach the task bar; then it opens above the editor (top - form
// height - 20). It is kept inside the screen's width and never left of 0. The form keeps
// its size.
QPoint PlaceLookupForm(const QSize &screen, int taskbarHeight, const QSize &form, int top, int left);

// Moves a window placed by PlaceLookupForm on the screen it opens on; the task bar is what
// the screen's available area leaves free below it.
void MoveLookupForm(QWidget *form, int top, int left);

// Lets a window without a caption bar be dragged by one of its panels: a left press on the
// panel starts the window system's move (a manual move where the platform has none) once
// enabled() answers true.
class PanelDrag : public QObject
{
public:
    PanelDrag(QWidget *window, std::function<bool()> enabled);
    void watch(QWidget *panel);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *m_window;
    std::function<bool()> m_enabled;
    QPoint m_grab;
    bool m_manual = false;
};

// The pop-up list that opens under a lookup editor: the caller puts SelModName, SelFormTop,
// SelFormLeft, SelID and optionally AddSQL, NotFilter and HideClear into Params and opens
// it by class name; on result 1 it reads bClear, else SelID and SelName. HideClear and
// NotFilter apply to one opening only: every close resets them.
class TfrmBEFindList : public TfrmBaseFormStyle
{
    Q_OBJECT
public:
    explicit TfrmBEFindList(QWidget *parent = nullptr);

    DBPkg *pData = nullptr;
    QString ModName;
    QString ViwName;
    bool bShow = false;

    QGroupBox *pnlTop = nullptr;
    QPushButton *btnFind = nullptr;
    controls::GridView *grdData = nullptr;
    QWidget *pnl1 = nullptr;
    QCheckBox *chkClear = nullptr;
    QPushButton *btnNew = nullptr;
    QPushButton *btnEdit = nullptr;
    QPushButton *btnRefresh = nullptr;
    QPushButton *btnOK = nullptr;
    QPushButton *btnCancel = nullptr;

    void btnFindClick();
    virtual void btnOKClick();
    void btnNewClick();
    void btnEditClick();
    void btnRefreshClick();

    // The select of a find with the panel's current values.
    QString FindSQL();

    void FormClose(QObject *sender, bool &freeOnClose) override;
    void FormKeyDown(QObject *sender, int &Key, Qt::KeyboardModifiers Shift) override;

protected:
    // multi: the rows carry the tick column SEL and the goods and area shop filters do
    // not apply.
    TfrmBEFindList(QWidget *parent, bool multi);
    void showEvent(QShowEvent *event) override;
    // A double click on the grid chooses its row.
    virtual void gridDoubleClicked() { btnOKClick(); }
    // "select * from " + ViwName + " where 1=1 ", with the tick column
    // "select 0 AS SEL,* from ..."; empty when ViwName is no plain SQL name.
    QString selectHead() const;

private:
    void build();
    void create();
    QString creationSQL();
    void runSelect(const QString &sql);
    void openEditForm();
    void styleKey(int key);

    bool m_multi = false;
    bool m_placed = false;
};
