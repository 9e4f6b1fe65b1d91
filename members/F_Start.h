#pragma once

#include "foundation/BaseFormStyle.h"
#include "members/OpeningBalanceText.h"

#include <array>

class DBPkg;
class QPushButton;
class QTabWidget;
class QWidget;

namespace controls {
class ButtonEdit;
class GridView;
} // namespace controls

// "会员期初": the members' opening balances of stored value, count goods and points, one
// page each (points only where the database has T_L_STARTJF), with their editors, the
// workbook imports and the exports. A page of the main window's tab area.
class TfrmF_Start : public TfrmBaseFormStyle
{
    Q_OBJECT

public:
    explicit TfrmF_Start(QWidget *parent = nullptr);
    ~TfrmF_Start() override;

    QTabWidget *pgcMain = nullptr;
    DBPkg *pAMT = nullptr;
    DBPkg *pJC = nullptr;
    DBPkg *pJF = nullptr;
    controls::ButtonEdit *edtTL_CLIENT_ID1 = nullptr;
    controls::ButtonEdit *edtTL_CLIENT_ID2 = nullptr;
    controls::ButtonEdit *edtTL_CLIENT_ID3 = nullptr;
    controls::ButtonEdit *edtT_L_GOODS_JC_ID = nullptr;

    // The page of a kind: its widget, grid, data, member box and buttons.
    struct Page
    {
        QWidget *tab = nullptr;
        controls::GridView *grid = nullptr;
        DBPkg *data = nullptr;
        controls::ButtonEdit *client = nullptr;
        QPushButton *btnNew = nullptr;
        QPushButton *btnEdit = nullptr;
        QPushButton *btnDelete = nullptr;
        QPushButton *btnFind = nullptr;
        bool present = true;
    };
    const Page &page(OpeningKind kind) const { return m_pages[int(kind)]; }
    QPushButton *barButton(const QString &objectName) const;

    void Refresh(OpeningKind kind);
    void NewRow(OpeningKind kind);
    void EditRow(OpeningKind kind);
    void DeleteRow(OpeningKind kind);
    void Import(OpeningKind kind);
    void Export(OpeningKind kind);

    void FormClose(QObject *sender, bool &freeOnClose) override;

private:
    void buildPage(OpeningKind kind);
    QWidget *buildBar();
    bool hasRow(OpeningKind kind) const;

    std::array<Page, 3> m_pages;
};
