#include "reports/VoucherDesign.h"

#include "reports/ParvelReport.h"
#include "reports/ReportCell.h"

#include <QCloseEvent>

DesignerCommandState DesignerCommandsFor(const TReportCell *)
{
    return {};
}
int ParseViewScale(const QString &)
{
    return 100;
}
int PointSizeOfHeight(int, int)
{
    return 0;
}
int FontSizeItemNumber(const QString &)
{
    return 0;
}
QString DesignerSettingsFile()
{
    return {};
}
DesignerSettings ReadDesignerSettings()
{
    return {};
}
QString DesignerPageSizeText(int, int)
{
    return {};
}

TVoucherDesignfrm::TVoucherDesignfrm(QWidget *parent, ReportPrinter *printer)
    : QDialog(parent)
    , m_printer(printer)
{
    ParvelReport1 = new TParvelReport(this, printer);
    VoucherDesignfrm = this;
}
TVoucherDesignfrm::~TVoucherDesignfrm()
{
    if (VoucherDesignfrm == this)
        VoucherDesignfrm = nullptr;
}
bool TVoucherDesignfrm::LoadTemplateBytes(const QByteArray &, QString *)
{
    return false;
}
QByteArray TVoucherDesignfrm::TemplateBytes() const
{
    return {};
}
bool TVoucherDesignfrm::Editing() const
{
    return ParvelReport1->Editing();
}
void TVoucherDesignfrm::ClearFieldList() { }
void TVoucherDesignfrm::AddField(const QString &, const QString &, bool) { }
void TVoucherDesignfrm::ClearVarList() { }
void TVoucherDesignfrm::AddVar(const QString &, const QString &) { }
int TVoucherDesignfrm::ShowModal()
{
    return exec();
}
TReportCell *TVoucherDesignfrm::currentCell()
{
    return CurrentCell;
}
TReportCell *TVoucherDesignfrm::lastSelectedCell()
{
    return LastSelectedCell;
}
bool TVoucherDesignfrm::RequireCurrentCell()
{
    return CurrentCell != nullptr;
}
bool TVoucherDesignfrm::ImportTemplate(const QString &)
{
    return false;
}
bool TVoucherDesignfrm::ExportTemplate(const QString &)
{
    return false;
}
bool TVoucherDesignfrm::LoadPicture(const QString &)
{
    return false;
}
void TVoucherDesignfrm::SBAddVarClick(bool) { }
void TVoucherDesignfrm::ParvelReport1MouseMove(const QPoint &) { }
void TVoucherDesignfrm::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
}
void TVoucherDesignfrm::closeEvent(QCloseEvent *e)
{
    QDialog::closeEvent(e);
}
void TVoucherDesignfrm::keyPressEvent(QKeyEvent *e)
{
    QDialog::keyPressEvent(e);
}
void TVoucherDesignfrm::resizeEvent(QResizeEvent *e)
{
    QDialog::resizeEvent(e);
}
bool TVoucherDesignfrm::eventFilter(QObject *w, QEvent *e)
{
    return QDialog::eventFilter(w, e);
}

void TVoucherDesignfrm::SetFont() { }
void TVoucherDesignfrm::SBCellColorClick() { }
void TVoucherDesignfrm::sbSaveClick() { }
void TVoucherDesignfrm::mnuImportTempClick() { }
void TVoucherDesignfrm::mnuExportTempClick() { }
void TVoucherDesignfrm::TBpageSetClick() { }
void TVoucherDesignfrm::TbpageproSetClick() { }
void TVoucherDesignfrm::TbprintClick() { }
void TVoucherDesignfrm::muRefreshClick() { }
void TVoucherDesignfrm::TbInserLineClick() { }
void TVoucherDesignfrm::TbAppendLineClick() { }
void TVoucherDesignfrm::TbDeleteLineClick() { }
void TVoucherDesignfrm::CopySourceClick() { }
void TVoucherDesignfrm::N45Click() { }
void TVoucherDesignfrm::N52Click() { }
void TVoucherDesignfrm::PMBandPrintPerportyClick() { }
void TVoucherDesignfrm::N43Click() { }
void TVoucherDesignfrm::SBInsertCellClick() { }
void TVoucherDesignfrm::SpAppendCellClick() { }
void TVoucherDesignfrm::SBDeleteCellClick() { }
void TVoucherDesignfrm::SBVAsunderClick() { }
void TVoucherDesignfrm::SBHasunderClick() { }
void TVoucherDesignfrm::SBUnionCellClick() { }
void TVoucherDesignfrm::SBCellClick() { }
void TVoucherDesignfrm::SBDiganoalClick() { }
void TVoucherDesignfrm::SPSnapClick() { }
void TVoucherDesignfrm::SBAllSetClick() { }
void TVoucherDesignfrm::SBAddFieldClick() { }
void TVoucherDesignfrm::SBCaculateClick() { }
void TVoucherDesignfrm::BarCodeSpeedButtonClick() { }
void TVoucherDesignfrm::BitmapSpeedButtonClick() { }
void TVoucherDesignfrm::NullRadioButtonMouseDown() { }
void TVoucherDesignfrm::TextRadioButtonMouseDown() { }
void TVoucherDesignfrm::MoneyRBMouseDown() { }
void TVoucherDesignfrm::MoneyTitleRBMouseDown() { }
void TVoucherDesignfrm::CBBandPropertyClick() { }
void TVoucherDesignfrm::left1Click() { }
void TVoucherDesignfrm::fontboxChange() { }
void TVoucherDesignfrm::ViewComboBoxChange() { }
void TVoucherDesignfrm::mToolBarClick() { }
void TVoucherDesignfrm::mArrBarClick() { }
void TVoucherDesignfrm::mStauBarClick() { }
void TVoucherDesignfrm::buildMenus() { }
void TVoucherDesignfrm::buildToolBars() { }
void TVoucherDesignfrm::buildAttributeBar() { }
void TVoucherDesignfrm::buildStatusBar() { }
void TVoucherDesignfrm::FormShow() { }
void TVoucherDesignfrm::ScrollBox1Resize() { }
void TVoucherDesignfrm::applyScale(bool) { }
void TVoucherDesignfrm::setStatusText(int, const QString &) { }
void TVoucherDesignfrm::followCurrentCell(TReportCell *) { }
bool TVoucherDesignfrm::confirmClose()
{
    return true;
}
