#pragma once

#include "foundation/BaseFormStyle.h"

class DBPkg;
class QAction;
class QLineEdit;
class QPushButton;

namespace platform {
class MemDataSet;
}
namespace controls {
class DataTreeList;
class GridView;
} // namespace controls

// "选择商品": picks goods for a commission template. The ticked goods types of the tree
// and the code, name (or phonetic initials) and spec boxes filter the goods list; goods
// move into the chosen list, each once. "插入商品(&I)" leaves Params GoodsString, the
// chosen IDs in the chosen list's order joined by ",", with ModalResult 1.
class TfrmF_SelGoods : public TfrmBaseFormStyle
{
    Q_OBJECT

public:
    explicit TfrmF_SelGoods(QWidget *parent = nullptr);
    ~TfrmF_SelGoods() override;

    DBPkg *pGoods = nullptr; // the goods found

    controls::DataTreeList *lstTree = nullptr;
    platform::MemDataSet *dxm1 = nullptr; // the goods types: SEL, ID, CODE, PID, NAME
    QLineEdit *edtCode = nullptr;
    QLineEdit *edtName = nullptr;
    QLineEdit *edtSpec = nullptr;
    QPushButton *btnFind = nullptr;
    controls::GridView *grdGoods = nullptr;
    QPushButton *btnAllR = nullptr;
    QPushButton *btnRight = nullptr;
    QPushButton *btnSelSome = nullptr;
    QLineEdit *edtCount = nullptr;
    controls::GridView *grdSel = nullptr;
    platform::MemDataSet *dxmSel = nullptr; // the chosen goods: CODE, NAME, SPEC, UNIT, ID
    QAction *mnuDelete = nullptr;
    QAction *mnuDeleteAll = nullptr;
    QPushButton *btnInsert = nullptr;
    QPushButton *btnExit = nullptr;

    void btnFindClick();
    void btnRightClick();
    void btnAllRClick();
    void btnSelSomeClick();
    void mnuDeleteClick();
    void mnuDeleteAllClick();
    void btnInsertClick();

    void FormKeyDown(QObject *sender, int &Key, Qt::KeyboardModifiers Shift) override;

private:
    void loadTypes();
    void treeSelChanged();
    void addToSel(int goodsRow);
    QWidget *buildMiddle();

    bool m_treeBusy = false;
    bool m_treeChangePending = false;
};
