#pragma once

#include "foundation/BaseForm.h"

#include <QString>

class QCheckBox;
class QGroupBox;
class QLineEdit;
class QPushButton;

namespace controls {
class GridView;
}

// What the one-column style dialog writes: the style row (inserted when exists is
// false, else updated) and the dictionary captions of key (the bound field of a lookup
// column, else the column), as one text in one transaction.
QString SetStyleBatch(const QString &module, const QString &col, const QString &key, const QString &label, int width,
    int seq, bool hide, bool exists, bool lookup);

// The refusal of the dialog's entries, empty when they pass; *focus gets the index of the
// box to focus (0 label, 1 width, 2 order).
QString SetStyleRefusal(const QString &label, const QString &width, const QString &seq, int *focus);

// "修改显示样式": caption, width, order and hidden flag of the column focused in the
// calling grid. Reads Params ModName, SelectedFieldName, SelectedFKFieldName and
// grdAddress (the calling grid view as an integer).
class TfrmSetStyle : public TfrmBaseForm
{
    Q_OBJECT
public:
    explicit TfrmSetStyle(QWidget *parent = nullptr);

    controls::GridView *grd = nullptr;
    QString ModName;
    QString SelectedFieldName;

    QGroupBox *pnlStyle = nullptr;
    QLineEdit *edtCOL = nullptr;
    QLineEdit *edtLBL = nullptr;
    QLineEdit *edtWIDTH = nullptr;
    QLineEdit *edtSEQ = nullptr;
    QCheckBox *chkHide = nullptr;
    QPushButton *btnOK = nullptr;
    QPushButton *btnCANCEL = nullptr;

    void InitShow();
    void btnOKClick();

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void SaveShow();
    QString m_fkField;
    bool m_shown = false;
};
