#pragma once

#include "reports/LogFont.h"
#include "reports/ReportTypes.h"

#include <QByteArray>
#include <QDialog>
#include <QString>

class QAction;
class QComboBox;
class QGroupBox;
class QMenu;
class QMenuBar;
class QRadioButton;
class QScrollArea;
class QStatusBar;
class QToolBar;
class QToolButton;
class QWidget;
class ReportPrinter;
struct DesignerLink;
class TParvelReport;
class TReportCell;

// Which of the designer's cell commands the current cell allows; the attribute bar
// follows it on every mouse move.
struct DesignerCommandState
{
    bool dataField = false; // a data field can be placed: the row is a group or content band
    bool formula = false; // a formula can be placed: a footer, summary or content band
    bool vSplit = false; // the cell owns merged cells that can be released
    friend bool operator==(const DesignerCommandState &, const DesignerCommandState &) = default;
};
DesignerCommandState DesignerCommandsFor(const TReportCell *current);

// The scale the view box asks for: its leading number, 100 when that is not in 1 to 200.
int ParseViewScale(const QString &text);
// The point size of a font height at a vertical resolution, both divisions truncating.
int PointSizeOfHeight(int fontHeight, int devicecap);
// The leading decimal number of a size item ("14 五号" gives 14); 0 without one.
int FontSizeItemNumber(const QString &item);

// The designer's view switches, read from its settings file when the window shows
// and never written back; a missing key reads as on.
struct DesignerSettings
{
    bool fonts = true; // the attribute bar
    bool toolBar = true; // the cell-operations tool bar
    bool statusBar = true;
};
// ParvelReport.ini in the user's configuration folder for this program.
QString DesignerSettingsFile();
DesignerSettings ReadDesignerSettings();

// The text of the status bar's file panel: "[无文件名] 页面尺寸:" + width + "(W)X" + height + "(H)".
QString DesignerPageSizeText(int width, int height);

// The report designer window "报表格式设计": menus, tool bars, the attribute bar and
// the status bar around one design surface. Every editing command is a call into the
// surface or into one of the designer dialogs; the window decides which commands need
// a cell, keeps the attribute bar in line with the cell under the mouse, and hands a
// finished template to the main window (printtmpfile.rpt and UM_SAVEPRINTTEMPLATE).
class TVoucherDesignfrm : public QDialog
{
    Q_OBJECT

public:
    // printer: what the surface reads its paper from and prints on; the system's when null.
    explicit TVoucherDesignfrm(QWidget *parent = nullptr, ReportPrinter *printer = nullptr);
    ~TVoucherDesignfrm() override;

    // Loads a template (the bytes of T_F_PRINT.data) into the surface; false with the
    // reason, the surface unchanged, when they are not a template.
    bool LoadTemplateBytes(const QByteArray &bytes, QString *errorText = nullptr);
    // The template as the surface holds it now, in the file format.
    QByteArray TemplateBytes() const;
    // The bytes the last Save wrote to printtmpfile.rpt (empty before a Save).
    QByteArray SavedBytes() const { return m_savedBytes; }
    // Unsaved changes on the surface.
    bool Editing() const;

    // The designer's field and variable lists (owned by the surface).
    void ClearFieldList();
    void AddField(const QString &Display, const QString &Name, bool ValueOrText = false);
    void ClearVarList();
    void AddVar(const QString &Display, const QString &Name);

    // Shows the window modally; the result is the dialog's.
    int ShowModal();

    // The two cells the commands act on (shared with the dialogs).
    static TReportCell *currentCell();
    static TReportCell *lastSelectedCell();

    // Shows "您没有选择单元格..." and answers false when there is no current cell.
    bool RequireCurrentCell();

    // Font dialog for the current cell (also the "字体" buttons of the dialogs): starts
    // from the font of the cell last added to the selection; OK applies the font.
    void SetFont();
    // The colour command: the colour dialog for the selected cell.
    void SBCellColorClick();

    // Command handlers.
    void sbSaveClick();
    void mnuImportTempClick();
    void mnuExportTempClick();
    // Import and export with the file already chosen (the file dialogs give it).
    bool ImportTemplate(const QString &fileName);
    bool ExportTemplate(const QString &fileName);
    void TBpageSetClick();
    void TbpageproSetClick();
    void TbprintClick();
    void muExitClick();
    void muRefreshClick();
    void TbInserLineClick();
    void TbAppendLineClick();
    void TbDeleteLineClick();
    void CopySourceClick();
    void N45Click(); // paste row
    void N52Click(); // paste cell
    void PMBandPrintPerportyClick();
    void N43Click(); // equal widths
    void SBInsertCellClick();
    void SpAppendCellClick();
    void SBDeleteCellClick();
    void SBVAsunderClick();
    void SBHasunderClick();
    void SBUnionCellClick();
    void SBCellClick();
    void SBDiganoalClick();
    void SPSnapClick();
    void SBAllSetClick();
    // sysVars: the system-variable command ("AddSys") rather than the variable one.
    void SBAddVarClick(bool sysVars);
    void SBAddFieldClick();
    void SBCaculateClick();
    void BarCodeSpeedButtonClick();
    void BitmapSpeedButtonClick();
    // Loads a picture file into the selected cell (the file dialog gives the name).
    bool LoadPicture(const QString &fileName);
    void NullRadioButtonMouseDown();
    void TextRadioButtonMouseDown();
    void MoneyRBMouseDown();
    void MoneyTitleRBMouseDown();
    void CBBandPropertyClick();
    void left1Click();
    void fontboxChange();
    void ViewComboBoxChange();
    void mToolBarClick();
    void mArrBarClick();
    void mStauBarClick();

    // The text of a status bar panel (0 font, 1 mouse position, 2 file and page size, 3 view hint).
    QString statusText(int panel) const;

    // Brings the attribute bar and the command enabling in line with the current cell.
    void ParvelReport1MouseMove(const QPoint &point);

    // Components, named as the design names them (also their object names).
    TParvelReport *ParvelReport1 = nullptr;
    QScrollArea *ScrollBox1 = nullptr;
    QMenuBar *MainMenu1 = nullptr;
    QMenu *PopupMenu1 = nullptr;
    QWidget *ControlBarTool = nullptr;
    QToolBar *ToolBarList = nullptr;
    QToolBar *ToolBarReportSet = nullptr;
    QWidget *pnlArrBar = nullptr;
    QComboBox *fontbox = nullptr;
    QComboBox *fontsize = nullptr;
    QComboBox *CBBandProperty = nullptr;
    QComboBox *ViewComboBox = nullptr;
    QToolButton *bold = nullptr;
    QToolButton *italic = nullptr;
    QToolButton *underline = nullptr;
    QToolButton *left1 = nullptr;
    QToolButton *center1 = nullptr;
    QToolButton *right1 = nullptr;
    QToolButton *top1 = nullptr;
    QToolButton *medium1 = nullptr;
    QToolButton *bottom1 = nullptr;
    QRadioButton *CalculatorRadioButton = nullptr;
    QRadioButton *VarRadioButton = nullptr;
    QRadioButton *DetailRadioButton = nullptr;
    QRadioButton *MasterRadioButton = nullptr;
    QRadioButton *NullRadioButton = nullptr;
    QRadioButton *BarCodeRadioButton = nullptr;
    QRadioButton *MoneyRB = nullptr;
    QRadioButton *MoneyTitleRB = nullptr;
    QRadioButton *TextRadioButton = nullptr;
    QStatusBar *StatusBar1 = nullptr;

public:
    // Esc, the close box and the close command ask first when the template is changed.
    void reject() override;

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildMenus();
    void buildToolBars();
    void buildAttributeBar();
    void buildStatusBar();
    void FormShow();
    void ScrollBox1Resize();
    void applyScale(bool withHint);
    void setStatusText(int panel, const QString &text);
    void followCurrentCell(TReportCell *cell);
    bool confirmClose();
    TReportCell *selectedCell() const;
    DesignerLink dialogLink();
    void addVarCommand();
    void addSysCommand();
    void setCurrentCellType(TCellType type);

    ReportPrinter *m_printer = nullptr;
    QByteArray m_savedBytes;
    int Devicecap = 96;
    bool MouseCheck = false;
    bool m_shown = false;
    bool m_syncingBar = false;
    QList<QAction *> m_dataFieldActions;
    QList<QAction *> m_formulaActions;
    QList<QAction *> m_vSplitActions;
    QAction *m_toolBarAction = nullptr;
    QAction *m_arrBarAction = nullptr;
    QAction *m_statusBarAction = nullptr;
    QList<class QLabel *> m_statusPanels;
};

// The designer window that is open (the dialogs reach the surface through it), or null.
inline TVoucherDesignfrm *VoucherDesignfrm = nullptr;
