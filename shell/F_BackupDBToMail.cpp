/*
 * Builds a two-page settings form on top of TfrmF_OPT: one page for the mail account, one for the
 * backup schedule. The constructor creates both pages first and then wires their controls, so the
 * connections depend on mailPage and schedulePage having run. EnableControls derives from the
 * check box and the radio buttons which schedule fields can be edited. The test mail works from
 * what is typed in the form, while OK goes through the inherited btnOKClick and then notifies the
 * main window.
 */
#include "shell/F_BackupDBToMail.h"

#include "foundation/FormOpen.h"
#include "foundation/LogFile.h"
#include "foundation/MessageBoxes.h"
#include "platform/FormRegistry.h"
#include "platform/ProgramDir.h"
#include "platform/SmtpMail.h"
#include "platform/WindowMessages.h"
#include "shell/MailBackup.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDesktopServices>
#include <QFile>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTimeEdit>
#include <QUrl>
#include <QVBoxLayout>

namespace {

// Hands the widget back with its own type, so a control can be created, named and assigned to its
// member in one expression.
template <class T> T *named(T *widget, const char *name)
{
    widget->setObjectName(QLatin1String(name));
    return widget;
}

} // namespace

TfrmF_BackupDBToMail::TfrmF_BackupDBToMail(QWidget *parent)
    : TfrmF_OPT(parent)
{
    setObjectName(QStringLiteral("frmF_BackupDBToMail"));
    setWindowTitle(QStringLiteral("邮箱备份数据库设定"));
    pgc1 = named(new QTabWidget(pnl1), "pgc1");
    auto *layout = new QVBoxLayout(pnl1);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(pgc1);
    pgc1->addTab(mailPage(), QStringLiteral("邮箱信息设定"));
    pgc1->addTab(schedulePage(), QStringLiteral("备份计划设定"));
    pgc1->setCurrentIndex(0);

    // Drops whatever connects the button's click to this form, because btnOKMailClick calls
    // btnOKClick itself and a connection left from the base form would run it a second time. This
    // must come before the next connect, which it would otherwise remove as well.
    disconnect(btnOK, &QPushButton::clicked, this, nullptr);
    connect(btnOK, &QPushButton::clicked, this, &TfrmF_BackupDBToMail::btnOKMailClick);
    connect(btnTest, &QPushButton::clicked, this, &TfrmF_BackupDBToMail::btnTestClick);
    connect(btn1, &QPushButton::clicked, this, [] {
        const QString guide = platform::ProgramFile(QStringLiteral("邮件发送说明.doc"));
        if (QFile::exists(guide))
            QDesktopServices::openUrl(QUrl::fromLocalFile(guide));
    });
    connect(edtSENDMAIL, &QLineEdit::editingFinished, this, &TfrmF_BackupDBToMail::edtSENDMAILExit);
    // The casts give check box and radio buttons one common type, which the braced list needs.
    // Changing the frequency toggles two radio buttons, so EnableControls runs twice; that does no
    // harm, as it reads the whole state afresh.
    for (QAbstractButton *b : {static_cast<QAbstractButton *>(chkAUTOBACKUP), static_cast<QAbstractButton *>(radMonth),
             static_cast<QAbstractButton *>(radWeek), static_cast<QAbstractButton *>(radDay)})
        connect(b, &QAbstractButton::toggled, this, &TfrmF_BackupDBToMail::EnableControls);
    // No toggled signal has arrived yet, so the initial state is worked out by hand.
    EnableControls();
    setFixedSize(sizeHint().expandedTo(QSize(460, 300)));
}

QWidget *TfrmF_BackupDBToMail::mailPage()
{
    auto *page = new QWidget(pgc1);
    edtSENDMAIL = named(new QLineEdit(page), "edtSENDMAIL");
    edtSENDPASSWORD = named(new QLineEdit(page), "edtSENDPASSWORD");
    edtSENDPASSWORD->setEchoMode(QLineEdit::Password);
    cbxSMTP = named(new QComboBox(page), "cbxSMTP");
    cbxSMTP->setEditable(true);
    cbxSMTP->addItems(PresetSmtpHosts());
    // Adding items to an empty combo box selects the first one; this and the next line clear it,
    // so that no server appears chosen before the user or a preset sets one.
    cbxSMTP->setCurrentIndex(-1);
    cbxSMTP->setEditText(QString());
    edtACCEPT = named(new QLineEdit(page), "edtACCEPT");
    btnTest = named(new QPushButton(QStringLiteral("发送测试"), page), "btnTest");
    btn1 = named(new QPushButton(QStringLiteral("查看配置说明"), page), "btn1");
    auto *grid = new QGridLayout(page);
    const std::pair<const char *, QWidget *> rows[] = {
        {"发件人邮箱：", edtSENDMAIL},
        {"发件人邮箱密码：", edtSENDPASSWORD},
        {"SMTP服务器：", cbxSMTP},
        {"收件人邮箱：", edtACCEPT},
    };
    // The counter runs on past the table: the four fields take rows 0 to 3, the buttons row 4, and
    // row 5 stays empty and takes the spare height.
    int row = 0;
    for (const auto &[caption, control] : rows) {
        control->setMinimumWidth(260);
        grid->addWidget(new QLabel(QString::fromUtf8(caption), page), row, 0, Qt::AlignRight);
        grid->addWidget(control, row++, 1);
    }
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(btnTest);
    buttons->addWidget(btn1);
    buttons->addStretch(1);
    grid->addLayout(buttons, row++, 1);
    grid->setRowStretch(row, 1);
    return page;
}

QWidget *TfrmF_BackupDBToMail::schedulePage()
{
    auto *page = new QWidget(pgc1);
    chkAUTOBACKUP = named(new QCheckBox(QStringLiteral("启用自动备份"), page), "chkAUTOBACKUP");
    // The three radio buttons share this group box as parent, which makes them mutually exclusive
    // without a button group.
    auto *group = named(new QGroupBox(QStringLiteral("频次设定"), page), "grpFrequency");
    grpFrequency = group;
    radMonth = named(new QRadioButton(QStringLiteral("每月备份"), group), "radMonth");
    radWeek = named(new QRadioButton(QStringLiteral("每周备份"), group), "radWeek");
    radDay = named(new QRadioButton(QStringLiteral("每日备份"), group), "radDay");
    cbxMONTHDAY = named(new QComboBox(group), "cbxMONTHDAY");
    // Stops at 28, the last day that every month has, so a monthly backup never falls on a day
    // missing in February.
    for (int day = 1; day <= 28; ++day)
        cbxMONTHDAY->addItem(QString::number(day));
    cbxMONTHDAY->setCurrentText(QStringLiteral("15"));
    static const std::pair<const char *, const char *> days[] = {{"chkONE", "周一"}, {"chkTWO", "周二"},
        {"chkTHREE", "周三"}, {"chkFOUR", "周四"}, {"chkFIVE", "周五"}, {"chkSIX", "周六"}, {"chkSEVEN", "周日"}};
    auto *frequency = new QGridLayout(group);
    frequency->addWidget(radMonth, 0, 0);
    auto *month = new QHBoxLayout;
    month->addWidget(new QLabel(QStringLiteral("每月的"), group));
    month->addWidget(cbxMONTHDAY);
    month->addWidget(new QLabel(QStringLiteral("号"), group));
    month->addStretch(1);
    frequency->addLayout(month, 0, 1);
    frequency->addWidget(radWeek, 1, 0);
    auto *week = new QHBoxLayout;
    // The boxes are appended Monday first, so index 0 of weekDays is Monday and index 6 is Sunday.
    for (const auto &[name, caption] : days) {
        weekDays << named(new QCheckBox(QString::fromUtf8(caption), group), name);
        week->addWidget(weekDays.last());
    }
    frequency->addLayout(week, 1, 1);
    frequency->addWidget(radDay, 2, 0);
    tmeHOUR = named(new QTimeEdit(page), "tmeHOUR");
    tmeHOUR->setDisplayFormat(QStringLiteral("HH:mm"));
    chkZIP = named(new QCheckBox(QStringLiteral("启用压缩备份"), page), "chkZIP");
    chkZIP->setToolTip(QStringLiteral("建议启用，压缩后减少存储空间，便于邮箱附件存储"));
    auto *time = new QHBoxLayout;
    time->addWidget(new QLabel(QStringLiteral("时间为："), page));
    time->addWidget(tmeHOUR);
    time->addStretch(1);
    auto *layout = new QVBoxLayout(page);
    layout->addWidget(chkAUTOBACKUP);
    layout->addWidget(group);
    layout->addLayout(time);
    layout->addWidget(chkZIP);
    layout->addStretch(1);
    return page;
}

// Brings the enabled state in line with what the controls hold at the time of the call and turns
// back to the mail page.
void TfrmF_BackupDBToMail::SetNotNull()
{
    EnableControls();
    pgc1->setCurrentIndex(0);
}

// The day boxes and the day of the month look only at their own radio button. With automatic
// backup off and weekly chosen, the day boxes are set enabled here yet stay grey, because Qt keeps
// the children of a disabled group box disabled. The time and the zip box lie outside that group
// and need their own calls.
void TfrmF_BackupDBToMail::EnableControls()
{
    const bool on = chkAUTOBACKUP->isChecked();
    grpFrequency->setEnabled(on);
    tmeHOUR->setEnabled(on);
    chkZIP->setEnabled(on);
    for (QCheckBox *day : weekDays)
        day->setEnabled(radWeek->isChecked());
    cbxMONTHDAY->setEnabled(radMonth->isChecked());
}

// Looks up a server for the sender's address. A match replaces the current server, even one typed
// by hand; without a match the field is left as it is.
void TfrmF_BackupDBToMail::edtSENDMAILExit()
{
    const QString host = PresetSmtpHost(edtSENDMAIL->text());
    if (!host.isEmpty())
        cbxSMTP->setEditText(host);
}

// Checks the four required fields from top to bottom and stops at the first empty one, putting the
// focus there. The values come from the controls, so an account can be tried before it is saved.
// The password is not trimmed, since spaces can be part of it.
void TfrmF_BackupDBToMail::btnTestClick()
{
    const struct
    {
        QWidget *box;
        QString text;
        const char *missing;
    } required[] = {
        {edtSENDMAIL, edtSENDMAIL->text().trimmed(), "请输入发件人邮箱！"},
        {edtSENDPASSWORD, edtSENDPASSWORD->text(), "请输入发件人邮箱密码！"},
        {cbxSMTP, cbxSMTP->currentText().trimmed(), "请输入SMTP服务器！"},
        {edtACCEPT, edtACCEPT->text().trimmed(), "请输入收件人邮箱！"},
    };
    for (const auto &r : required) {
        if (r.text.isEmpty()) {
            ShowWarn(QString::fromUtf8(r.missing), QStringLiteral("提示"));
            r.box->setFocus();
            return;
        }
    }
    platform::MailMessage message;
    message.from = edtSENDMAIL->text().trimmed();
    message.to = platform::MailAddresses(edtACCEPT->text());
    message.subject = QStringLiteral("来自Tesmar的测试邮件");
    message.body = QStringLiteral("如果你看到以下内容，说明测试是成功的。");
    const QString devLocal = platform::ProgramFile(QStringLiteral("DevLocal.ini"));
    if (QFile::exists(devLocal))
        message.attachment = devLocal;
    // The two texts have different readers: error is shown to the user, detail goes to the log and
    // only when there is one.
    QString error;
    QString detail;
    if (platform::SendMail(
            MailAccount(cbxSMTP->currentText(), message.from, edtSENDPASSWORD->text()), message, &error, &detail)) {
        ShowInfo(QStringLiteral("恭喜，测试邮件发送成功!"), QStringLiteral("提示"));
        return;
    }
    if (!detail.isEmpty())
        AddLogLine(ErrorLogFile, QStringLiteral("测试邮件发送失败：") + detail);
    ShowError(QStringLiteral("测试邮件发送失败，原因是：") + error, QStringLiteral("错误"));
}

// The message goes out only when btnOKClick returns true, so a save that did not go through leaves
// the main window alone.
void TfrmF_BackupDBToMail::btnOKMailClick()
{
    if (btnOKClick())
        platform::SendMessage(platform::HandleOf(platform::MainWindow()), platform::UM_MAINCMD, 2);
}
