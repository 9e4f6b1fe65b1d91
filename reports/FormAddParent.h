#pragma once

#include <QDialog>

#include <functional>

class QBoxLayout;
class QButtonGroup;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QPushButton;
class TParvelReport;

// What the content dialogs need of the designer window that opens them.
struct DesignerLink
{
    TParvelReport *surface = nullptr;
    // The alignment buttons of the attribute bar that are down.
    bool left1 = false;
    bool right1 = false;
    bool top1 = false;
    bool medium1 = false;
    // The designer's font command for the current cell; without one the dialogs run
    // the font dialog on the current cell themselves.
    std::function<void()> fontCommand;
};

// A group of three radio buttons with an index, as the content dialogs show alignment.
struct AlignRadioGroup
{
    QGroupBox *box = nullptr;
    QButtonGroup *buttons = nullptr;

    QGroupBox *build(QWidget *parent, const char *name, const QString &caption, const QStringList &items);
    int index() const;
    void setIndex(int index);
    // The alignment OK applies: the index when 1 or 2, else 0.
    int alignment() const;
};

// "添加单元格内容": the base of the variable and data-field dialogs. The "字体" and "颜色"
// buttons act at once, on the current and on the selected cell.
class TFrmAddParent : public QDialog
{
public:
    explicit TFrmAddParent(const DesignerLink &link, QWidget *parent = nullptr);

    // Horizontal and vertical alignment as OK applies them: the index when 1 or 2, else 0.
    int horzAlign() const;
    int vertAlign() const;
    // SetCellAlign with the two values above.
    void applyAlignment() const;

    QGroupBox *dataGroup = nullptr;
    QComboBox *ComboBox1 = nullptr;
    QLineEdit *Edit1 = nullptr;
    QCheckBox *IsCapitalization = nullptr;
    AlignRadioGroup RdAlign;
    AlignRadioGroup Rdsplace;
    QPushButton *btnFont = nullptr;
    QPushButton *btnColor = nullptr;
    QPushButton *btnOK = nullptr;
    QPushButton *btnCancel = nullptr;

protected:
    DesignerLink m_link;
};

// The alignment the content dialogs start with, from the attribute bar's buttons:
// RdAlign 0 with left1 down, 2 with right1 down, else 1; Rdsplace 0 with top1, 1 with
// medium1, else 2.
int StartHorzIndex(const DesignerLink &link);
int StartVertIndex(const DesignerLink &link);

// The two groups "水平对齐" and "垂直对齐" side by side, set to where the designer's buttons stand.
QBoxLayout *BuildAlignGroups(QWidget *parent, AlignRadioGroup &horz, AlignRadioGroup &vert, const DesignerLink &link);

// The "字体" and "颜色" commands of the content dialogs: the font of the current cell,
// the colours of the selected cell ("请选择单元格!!!" without one).
void RunDesignerFont(const DesignerLink &link, QWidget *parent);
void RunDesignerColor(const DesignerLink &link, QWidget *parent);
