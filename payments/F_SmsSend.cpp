/*
 * Sends one text to a list of phone numbers, either typed or handed over on the first tab, or
 * taken from ticked members on the second. The constructor builds the controls; the first show
 * creates the member package, loads the stock phrases and fills in numbers passed through Params.
 * btnOKClick checks the input, asks for confirmation and sends to one recipient at a time, with a
 * pause before each item. It then reports the totals and offers the log. The pause keeps handling
 * events, so the window is disabled during the run.
 */
#include "payments/F_SmsSend.h"

#include "controls/ButtonEdit.h"
#include "controls/DateEdit.h"
#include "controls/GridView.h"
#include "dictionary/GridStyle.h"
#include "dictionary/LookupSelect.h"
#include "foundation/AppVar.h"
#include "foundation/FormOpen.h"
#include "foundation/MessageBoxes.h"
#include "foundation/ShopLookups.h"
#include "foundation/SqlText.h"
#include "payments/SmsMemberPage.h"
#include "payments/SmsSend.h"
#include "platform/GbkCodec.h"
#include "platform/MessagePresenter.h"
#include "platform/ProgramDir.h"

#include <QAction>
#include <QApplication>
#include <QDateTime>
#include <QEventLoop>
#include <QFile>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QStatusBar>
#include <QStringDecoder>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace {

const QString kSmsMobile = QStringLiteral("SmsMobile");
// Milliseconds waited before each item of a run: 10 typed numbers take at least 5 seconds.
const int kPauseMs = 500;

// The text of a file beside the program, read as UTF-8 when it is valid UTF-8, else as GBK
// (the files are usually written with the system's editor); empty when it is absent.
QString ProgramTextFile(const QString &fileName)
{
    QFile file(platform::ProgramFile(fileName));
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    const QByteArray bytes = file.readAll();
    QStringDecoder utf8(QStringDecoder::Utf8);
    // Declaring this as QString makes the decoding happen here. With auto it would be put off, and
    // hasError below would be asked before any byte had been read.
    const QString text = utf8(bytes);
    return utf8.hasError() ? platform::FromGbk(bytes) : text;
}

// Waits in a nested event loop instead of sleeping, so the progress bar repaints during a run.
// Other events are handled as well, so callers must guard against being entered again; btnOKClick
// does so by disabling the form.
void WaitPumping(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

QPlainTextEdit *smsMemo(QWidget *parent, const char *name, bool readOnly)
{
    auto *memo = new QPlainTextEdit(parent);
    memo->setObjectName(QLatin1String(name));
    memo->setReadOnly(readOnly);
    return memo;
}

} // namespace

TfrmF_SmsSend::TfrmF_SmsSend(QWidget *parent)
    : TfrmBaseFormStyle(parent)
{
    setObjectName(QStringLiteral("frmF_SmsSend"));
    setWindowTitle(QStringLiteral("发送短信"));
    // The wait is held in a member that btnOKClick calls, so it can be replaced without touching
    // the send loop.
    Pause = WaitPumping;

    pgcMain = new QTabWidget(this);
    pgcMain->setObjectName(QStringLiteral("pgcMain"));

    tab1 = new QWidget;
    tab1->setObjectName(QStringLiteral("tab1"));
    mmoNum = smsMemo(tab1, "mmoNum", false);
    mmoInfo = smsMemo(tab1, "mmoInfo", true);
    auto *page1 = new QHBoxLayout(tab1);
    page1->addWidget(mmoNum, 1);
    page1->addWidget(mmoInfo, 1);
    pgcMain->addTab(tab1, QStringLiteral("导入发送"));

    tab2 = new QWidget;
    tab2->setObjectName(QStringLiteral("tab2"));
    // The page gets a function rather than the pointer itself, because pData is still null here
    // and is only set in FormShow.
    m_members.build(tab2, this, [this] { return pData; });
    // These members point to the same widgets the page has just built, so they can only be copied
    // after build. Both names act on one control.
    edtT_L_YEWUYUAN = m_members.edtT_L_YEWUYUAN;
    edtT_L_CLIENTLEVEL = m_members.edtT_L_CLIENTLEVEL;
    edtT_L_SHOP = m_members.edtT_L_SHOP;
    edtCode = m_members.edtCode;
    edtName = m_members.edtName;
    edtMOBILE = m_members.edtMOBILE;
    edtBirthday = m_members.edtBirthday;
    edtEndDate = m_members.edtEndDate;
    btnFind = m_members.btnFind;
    grdData = m_members.grdData;
    pmSel = m_members.pmSel;
    pgcMain->addTab(tab2, QStringLiteral("会员发送"));

    mmoSms = smsMemo(this, "mmoSms", false);
    mmoSms->setToolTip(QStringLiteral("右键选择常用短语"));
    mmoSms->setPlaceholderText(QStringLiteral("右键选择常用短语"));
    pmPhrase = new QMenu(this);
    pmPhrase->setObjectName(QStringLiteral("pmPhrase"));
    mmoSms->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(mmoSms, &QWidget::customContextMenuRequested, this,
        [this](const QPoint &at) { pmPhrase->popup(mmoSms->mapToGlobal(at)); });
    lblCount = new QLabel(QStringLiteral("已输入字数：0"), this);
    lblCount->setObjectName(QStringLiteral("lblCount"));
    // Counts UTF-16 units, line breaks included, so a character outside the basic plane, such as
    // most emoji, counts as two.
    connect(mmoSms, &QPlainTextEdit::textChanged, this,
        [this] { lblCount->setText(QStringLiteral("已输入字数：") + QString::number(mmoSms->toPlainText().size())); });
    mmoSend = smsMemo(this, "mmoSend", true);
    mmoSend->setPlainText(QStringLiteral("短信内容为70个字符，超过70个字符的算多条短信\n。"));

    rdb1 = new QRadioButton(QStringLiteral("立即发送"), this);
    rdb1->setObjectName(QStringLiteral("rdb1"));
    rdb1->setChecked(true);
    rdb2 = new QRadioButton(QStringLiteral("定时发送"), this);
    rdb2->setObjectName(QStringLiteral("rdb2"));
    edtDate = new controls::DateEdit(this, true);
    edtDate->setObjectName(QStringLiteral("edtDate"));
    edtDate->setEnabled(false);
    // Each switch to timed sending puts the current time in the field, replacing an earlier entry.
    // Switching back only disables the field, and btnOKClick then ignores its value.
    connect(rdb2, &QRadioButton::toggled, this, [this](bool on) {
        edtDate->setEnabled(on);
        if (on)
            edtDate->setValue(platform::Value(QDateTime::currentDateTime()));
    });
    btnOK = new QPushButton(QStringLiteral("确定(&0)"), this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnCancel = new QPushButton(QStringLiteral("取消(&C)"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    pro1 = new QProgressBar(this);
    pro1->setObjectName(QStringLiteral("pro1"));
    pro1->setValue(0);
    auto *status = new QStatusBar(this);
    status->addWidget(pro1, 1);

    auto *text = new QHBoxLayout;
    auto *typed = new QVBoxLayout;
    typed->addWidget(mmoSms, 1);
    typed->addWidget(lblCount);
    text->addLayout(typed, 2);
    text->addWidget(mmoSend, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(rdb1);
    buttons->addWidget(rdb2);
    buttons->addWidget(edtDate);
    buttons->addStretch();
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(pgcMain, 2);
    layout->addLayout(text, 1);
    layout->addLayout(buttons);
    layout->addWidget(status);

    connect(btnFind, &QPushButton::clicked, this, &TfrmF_SmsSend::btnFindClick);
    connect(btnOK, &QPushButton::clicked, this, &TfrmF_SmsSend::btnOKClick);
    connect(btnCancel, &QPushButton::clicked, this, [this] { close(); });
}

void TfrmF_SmsSend::showEvent(QShowEvent *event)
{
    // A window can be shown more than once. The flag keeps a later show from creating a second
    // package, adding the phrases to the menu again or overwriting typed numbers.
    if (!m_shown) {
        m_shown = true;
        FormShow();
    }
    TfrmBaseFormStyle::showEvent(event);
}

// Runs once, before the base class handles the first show. The package must be created before
// SetSelEditable opens the tick column of the grid it feeds.
void TfrmF_SmsSend::FormShow()
{
    loadPhrases();
    pData = CreateGridPkg(this, ModName, grdData);
    SetSelEditable(grdData);
    pgcMain->setCurrentIndex(0);
    const QString numbers = Params->GetString(kSmsMobile);
    if (!numbers.isEmpty()) {
        // The list "111,222," splits into "111", "222" and an empty item; the last is dropped and
        // the memo shows two lines.
        QStringList lines = numbers.split(QLatin1Char(','));
        // The lists handed over end every number with ",": that last "item" is no number.
        if (lines.size() > 1 && lines.last().isEmpty())
            lines.removeLast();
        mmoNum->setPlainText(lines.join(QLatin1Char('\n')));
    }
    const QString info = ProgramTextFile(QStringLiteral("SmsInfo.txt"));
    // Without the file, or with an empty one, the memo keeps what the constructor gave it. The
    // same holds for the notes in mmoSend below.
    if (!info.isEmpty())
        mmoInfo->setPlainText(info);
    const QString send = ProgramTextFile(QStringLiteral("SmsSend.txt"));
    if (!send.isEmpty())
        mmoSend->setPlainText(send);
}

// Fills the context menu of the message field with one entry per row of T_L_SMSTEMP. A failed read
// is silent and leaves the menu empty, as the phrases are only a convenience and sending works
// without them.
void TfrmF_SmsSend::loadPhrases()
{
    DBPkg phrases;
    phrases.SetConn(SQLConn);
    QString err;
    if (!phrases.DBSQL(QStringLiteral("select * from T_L_SMSTEMP"), err))
        return;
    platform::MemDataSet *ds = phrases.qry;
    const int code = ds->findField(QStringLiteral("CODE"));
    const int name = ds->findField(QStringLiteral("NAME"));
    const int content = ds->findField(QStringLiteral("CONTENT"));
    for (int row = 0; row < ds->recordCount(); ++row) {
        const QString c = code >= 0 ? ds->valueAt(row, code).toString() : QString();
        const QString n = name >= 0 ? ds->valueAt(row, name).toString() : QString();
        // Code 01 with name ABC gives "[01]ABC"; a row without a code shows the name alone. A
        // missing column reads as empty text.
        const QString caption = c.isEmpty() ? n : QLatin1Char('[') + c + QLatin1Char(']') + n;
        const QString text = content >= 0 ? ds->valueAt(row, content).toString() : QString();
        // The text is captured by value because the package holding the rows is local and gone by
        // the time an entry is clicked. Choosing an entry replaces the whole message.
        connect(pmPhrase->addAction(caption), &QAction::triggered, this, [this, text] { mmoSms->setPlainText(text); });
    }
}

QString TfrmF_SmsSend::MemberSql() const
{
    return m_members.memberSql();
}

void TfrmF_SmsSend::btnFindClick()
{
    // The package doesn't exist until the window has first been shown.
    if (!pData)
        return;
    QString err;
    if (!pData->DBSQL(MemberSql(), err)) {
        ShowError(err, QStringLiteral("错误"));
        return;
    }
    // Applied after each successful load, since the select itself comes from the member page.
    // After a failed read this step is skipped.
    FilterByShopPri(pData, QStringLiteral("T_L_SHOP_ID"));
}

// Sends to the source of the tab in front and ignores the other. The checks run in a fixed order:
// account set, something to send to, text not blank, confirmation given. Nothing is sent and the
// form stays enabled if one of them fails.
void TfrmF_SmsSend::btnOKClick()
{
    const QString caption = QStringLiteral("提示");
    if (AccOpt->GetString(QStringLiteral("SmsUserName")).isEmpty()) {
        ShowWarn(QStringLiteral("请先设置短信账户！"), caption);
        return;
    }
    const bool typed = pgcMain->currentIndex() == 0;
    // Splitting an empty string would give one empty line, hence the separate test: an empty memo
    // must count as 0 items.
    const QStringList lines
        = mmoNum->toPlainText().isEmpty() ? QStringList() : mmoNum->toPlainText().split(QLatin1Char('\n'));
    platform::MemDataSet *members = pData ? pData->qry : nullptr;
    // A tick still being edited in the grid counts.
    if (!typed && members && members->isActive())
        members->post();
    // On the member tab this counts all loaded rows, ticked or not, because the loop walks over
    // them by index. A set that isn't active counts as 0 and ends in the warning below.
    const int items = typed ? int(lines.size()) : (members && members->isActive() ? members->recordCount() : 0);
    if (items == 0) {
        ShowWarn(QStringLiteral("无待发送号码！"), caption);
        return;
    }
    const QString content = mmoSms->toPlainText();
    if (content.trimmed().isEmpty()) {
        ShowWarn(QStringLiteral("请输入短信内容！"), caption);
        mmoSms->setFocus();
        return;
    }
    platform::MessageRequest confirm;
    confirm.kind = platform::MessageKind::Question;
    confirm.caption = QStringLiteral("确认发送短信");
    confirm.text = QStringLiteral(
        "短信发送前请确认几点：\r\n\r\n1.当前电脑是否连上互联网\r\n2.系统配置是是否设置了短信帐号和密码\r\n3."
        "确定发送的号码和内容无误\r\n\r\n短信一旦发送，不能撤销，确认请点击“确定”，否则点击“取消”");
    confirm.buttons = platform::OkCancel;
    if (platform::PresentMessage(confirm) != platform::MessageButton::Ok)
        return;

    // Read once before the loop, so every recipient of the run gets the same time. An empty string
    // stands for sending at once.
    const QString scheduled = rdb2->isChecked() ? edtDate->text() : QString();
    // Must come before the first pause: its event loop would otherwise accept a second click on OK
    // and start another run inside this one, or let ticks change midway.
    setEnabled(false);
    pro1->setRange(0, items);
    pro1->setValue(0);
    int sent = 0;
    int failed = 0;
    // Columns are looked up once for the run; -1 marks one that isn't there. Without SEL no member
    // counts as ticked.
    const int sel = members ? members->findField(QStringLiteral("SEL")) : -1;
    const int mobile = members ? members->findField(QStringLiteral("MOBILE")) : -1;
    const int name = members ? members->findField(QStringLiteral("NAME")) : -1;
    for (int i = 0; i < items; ++i) {
        Pause(kPauseMs);
        if (typed) {
            // The conditional yields the counter itself, so exactly one of the two goes up per
            // message. Typed numbers carry no member name.
            ++(SmsReplyIsSent(SendOneSms(QString(), false, lines[i], content, scheduled)) ? sent : failed);
        } else if (sel >= 0 && members->valueAt(i, sel).toInt() == 1) {
            const QString number = mobile >= 0 ? members->valueAt(i, mobile).toString() : QString();
            const QString member = name >= 0 ? members->valueAt(i, name).toString() : QString();
            ++(SmsReplyIsSent(SendOneSms(member, true, number, content, scheduled)) ? sent : failed);
        }
        // Moves for unticked rows too: with 40 rows and 3 ticked the bar runs to 40, while sent
        // and failed add up to 3.
        pro1->setValue(i + 1);
    }
    setEnabled(true);
    pro1->setValue(0);

    platform::MessageRequest done;
    done.kind = platform::MessageKind::Information;
    done.caption = caption;
    done.text = QStringLiteral("短信发送操作已执行！\r\n短信发送") + QString::number(sent)
        + QStringLiteral("条成功，失败") + QString::number(failed) + QStringLiteral("条！") + QStringLiteral("\r\n")
        + QStringLiteral("是否查看发送日志？");
    done.buttons = platform::YesNo;
    if (platform::PresentMessage(done) == platform::MessageButton::Yes)
        ShowModalByName(QStringLiteral("TfrmF_SmsLog"));
}

void TfrmF_SmsSend::FormClose(QObject *sender, bool &freeOnClose)
{
    // Emptied so that the next opening doesn't pick up this list again: FormShow leaves the number
    // field alone when the entry is empty.
    Params->Insert(kSmsMobile, QString());
    TfrmBaseFormStyle::FormClose(sender, freeOnClose);
}
