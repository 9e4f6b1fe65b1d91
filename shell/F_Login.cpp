/*
 * Signs an employee in through two connections made one after the other on the shared SQLConn.
 * btnOKClick() drives it: check the boxes, open the registry database, read the account's row
 * there, reopen the connection on the account's own database, then match the employee in it.
 * ServerIP, ServerPort and DBName carry the result of the first half into the second, so the order
 * is fixed. The account is remembered and the sign-in logged only once the employee has matched.
 * The rest lays out the borderless window and its on-screen keyboard.
 */
#include "shell/F_Login.h"

#include "dictionary/SysSQL.h"
#include "foundation/AppVar.h"
#include "foundation/BagKeys.h"
#include "foundation/ClientGetServerMethord.h"
#include "foundation/Config.h"
#include "foundation/FormControls.h"
#include "foundation/FormOpen.h"
#include "foundation/MessageBoxes.h"
#include "foundation/OpLog.h"
#include "foundation/SqlText.h"
#include "foundation/TextUtils.h"
#include "platform/ProgramDir.h"
#include "shell/LoginCommon.h"

#include <QApplication>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QStyle>
#include <QToolButton>
#include <QWindow>

namespace {

const QString RegistryDatabase = QStringLiteral("master");
// The account connection waits as long as the hosted server needs: its first call may
// attach a sleeping database.
const QString AccountTimeout = QStringLiteral("36000000");

// FormHeight includes the keyboard panel. With the keyboard hidden the window is 511 - 160 = 351
// pixels high, which is also the height of the picture.
constexpr int FormWidth = 788;
constexpr int FormHeight = 511;
constexpr int KeyboardHeight = 160;

// The picture when no Login.jpg lies beside the program: a plain blue backdrop with a
// lighter panel behind the boxes.
QPixmap defaultBackdrop(int width, int height)
{
    QPixmap picture(width, height);
    QPainter painter(&picture);
    QLinearGradient gradient(0, 0, width, height);
    gradient.setColorAt(0, QColor(0x1f, 0x5f, 0xa8));
    gradient.setColorAt(1, QColor(0x4f, 0x9a, 0xd8));
    painter.fillRect(picture.rect(), gradient);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(255, 255, 255, 215));
    // The panel covers x 440 to 760 and y 50 to 350, around the boxes that buildBoxes() places at
    // x 470 to 730. The two sets of numbers have to be moved together.
    painter.drawRoundedRect(QRect(440, 50, 320, 300), 8, 8);
    painter.setPen(Qt::white);
    painter.setFont(QFont(QStringLiteral("微软雅黑"), 22, QFont::Bold));
    painter.drawText(QRect(40, 120, 380, 60), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("会员云端管理"));
    painter.setFont(QFont(QStringLiteral("微软雅黑"), 11));
    painter.drawText(QRect(40, 180, 380, 30), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("用户登录"));
    return picture;
}

QLineEdit *makeBox(const QString &name, const QString &hint, QWidget *parent)
{
    auto *box = new QLineEdit(parent);
    box->setObjectName(name);
    box->setPlaceholderText(hint);
    box->setFont(QFont(QStringLiteral("微软雅黑"), 11));
    return box;
}

QLabel *makeMark(const QString &name, const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(name);
    label->setCursor(Qt::PointingHandCursor);
    return label;
}

// The commands of the proxy belong to the connection they were made on: the next
// server call makes a new one for the connection as it is now.
void releaseServerProxy()
{
    // Deleting null does nothing, so this may run before a proxy was ever made. Clearing the
    // pointer afterwards keeps later code from using the freed object.
    delete ServerProxy;
    ServerProxy = nullptr;
}

QString trimmedText(const QLineEdit *box)
{
    return box->text().trimmed();
}

void removeQuotes(QLineEdit *box)
{
    // The box itself is rewritten, so the code that reads it later gets the text without single
    // quotes: O'Neil becomes ONeil.
    box->setText(QString(box->text()).remove(QLatin1Char('\'')));
}

} // namespace

TfrmF_Login::TfrmF_Login(QWidget *parent)
    : TfrmBaseFormStyle(parent)
{
    setWindowTitle(QStringLiteral("用户登录"));
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);

    // The picture is created before the other children, because later siblings are stacked above
    // earlier ones; made last, it would cover the boxes and marks.
    imgLogin = new QLabel(this);
    imgLogin->setObjectName(QStringLiteral("imgLogin"));
    imgLogin->setGeometry(0, 0, FormWidth, FormHeight - KeyboardHeight);
    imgLogin->setScaledContents(true);
    imgLogin->installEventFilter(this);

    buildBoxes();
    buildMarks();

    grp1 = buildKeyboard();
    grp1->setGeometry(0, FormHeight - KeyboardHeight, FormWidth, KeyboardHeight);

    // Enter moves from the account to the employee code and on to the password, and in the
    // password box it presses the sign-in button.
    connect(edtAccountID, &QLineEdit::returnPressed, this, [this] { edtCODE->setFocus(); });
    connect(edtCODE, &QLineEdit::returnPressed, this, [this] { edtPassword->setFocus(); });
    connect(edtPassword, &QLineEdit::returnPressed, btnOK, &QPushButton::click);
    connect(btnOK, &QPushButton::clicked, this, [this] { btnOKClick(); });
    connect(imgKeyBoard, &QToolButton::clicked, this, [this] { imgKeyBoardClick(); });
    connect(img1, &QToolButton::clicked, this, [this] {
        ShowInfo(QStringLiteral("云端试用账号：001，系统初始工号：001，初始密码：602517！"), TipCaption);
        edtCODE->setFocus();
    });

    InitFormControls(this);
    // DBType is used twice: with the account it selects the registry row, and LoadDB() sends it as
    // the user name of the account connection.
    DBType = QLatin1String(AccountDBType);
    Ini = platform::ProgramFile(ConfigFileName);
    // The keyboard starts hidden: the window is as high as the picture.
    setFixedSize(FormWidth, FormHeight);
    grp1->hide();
    setFixedSize(FormWidth, FormHeight - KeyboardHeight);
    const QString picture = platform::ProgramFile(QStringLiteral("Login.jpg"));
    const QPixmap loaded = QFileInfo::exists(picture) ? QPixmap(picture) : QPixmap();
    // A Login.jpg that exists but cannot be decoded also gives a null pixmap, so it falls back to
    // the drawn backdrop just as a missing file does.
    imgLogin->setPixmap(loaded.isNull() ? defaultBackdrop(FormWidth, FormHeight - KeyboardHeight) : loaded);
}

void TfrmF_Login::buildBoxes()
{
    edtAccountID = makeBox(QStringLiteral("edtAccountID"), QStringLiteral("账号"), this);
    edtCODE = makeBox(QStringLiteral("edtCODE"), QStringLiteral("工号"), this);
    edtPassword = makeBox(QStringLiteral("edtPassword"), QStringLiteral("密码"), this);
    edtPassword->setEchoMode(QLineEdit::Password);
    // The boxes land at y 80, 130 and 180. The two tool buttons below repeat 130 and 180 as fixed
    // numbers to stand beside the second and third box, so a change of the start or the step must
    // be made there too.
    int y = 80;
    for (QLineEdit *box : {edtAccountID, edtCODE, edtPassword}) {
        box->setGeometry(470, y, 260, 34);
        y += 50;
    }

    img1 = new QToolButton(this);
    img1->setObjectName(QStringLiteral("img1"));
    img1->setIcon(style()->standardIcon(QStyle::SP_MessageBoxInformation));
    img1->setAutoRaise(true);
    img1->setGeometry(734, 130, 24, 34);
    imgKeyBoard = new QToolButton(this);
    imgKeyBoard->setObjectName(QStringLiteral("imgKeyBoard"));
    imgKeyBoard->setText(QStringLiteral("⌨"));
    imgKeyBoard->setToolTip(QStringLiteral("软键盘"));
    imgKeyBoard->setAutoRaise(true);
    imgKeyBoard->setGeometry(734, 180, 24, 34);

    btnOK = new QPushButton(QStringLiteral(" 登  陆"), this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnOK->setAutoDefault(false); // Enter belongs to the boxes
    btnOK->setFont(QFont(QStringLiteral("微软雅黑"), 12));
    btnOK->setGeometry(470, 232, 260, 40);
}

void TfrmF_Login::buildMarks()
{
    lblReg = makeMark(QStringLiteral("lblReg"), QStringLiteral("新用户注册"), this);
    lblReg->setGeometry(470, 290, 120, 24);
    lblForgetPass = makeMark(QStringLiteral("lblForgetPass"), QStringLiteral("忘记密码？"), this);
    lblForgetPass->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    lblForgetPass->setGeometry(610, 290, 120, 24);
    lblMin = makeMark(QStringLiteral("lblMin"), QStringLiteral("－"), this);
    lblMin->setToolTip(QStringLiteral("最小化"));
    lblMin->setGeometry(FormWidth - 60, 4, 24, 24);
    lblClose = makeMark(QStringLiteral("lblClose"), QStringLiteral("×"), this);
    lblClose->setToolTip(QStringLiteral("关闭"));
    lblClose->setGeometry(FormWidth - 30, 4, 24, 24);
    // A QLabel has no clicked signal; eventFilter() treats the release of the left button on one
    // of these marks as its click.
    for (QLabel *mark : {lblReg, lblForgetPass, lblMin, lblClose})
        mark->installEventFilter(this);
    for (QLabel *link : {lblReg, lblForgetPass})
        link->setStyleSheet(QStringLiteral("color: #1f5fa8;"));
    for (QLabel *mark : {lblMin, lblClose}) {
        mark->setAlignment(Qt::AlignCenter);
        mark->setStyleSheet(QStringLiteral("color: white; font-size: 16pt;"));
    }
}

QWidget *TfrmF_Login::buildKeyboard()
{
    auto *panel = new QWidget(this);
    panel->setObjectName(QStringLiteral("grp1"));
    panel->setAutoFillBackground(true);
    auto *grid = new QGridLayout(panel);
    grid->setSpacing(4);
    const QStringList rows {QStringLiteral("1234567890"), QStringLiteral("qwertyuiop"), QStringLiteral("asdfghjkl"),
        QStringLiteral("zxcvbnm")};
    for (int r = 0; r < rows.size(); ++r) {
        for (int c = 0; c < rows[r].size(); ++c) {
            const QString key = rows[r].mid(c, 1);
            auto *button = new QPushButton(key, panel);
            button->setObjectName(QStringLiteral("btnKey_") + key);
            button->setFocusPolicy(Qt::NoFocus);
            // The caption is read at the moment of the click and not captured, so a letter key
            // types the case that the shift key last gave it.
            connect(button, &QPushButton::clicked, this, [this, button] { typeKey(button->text()); });
            // Each row starts half a key further right, as on a keyboard.
            grid->addWidget(button, r, c * 2 + r, 1, 2);
        }
    }
    // Each command key starts at the first free grid column of its row, with letter and digit keys
    // two columns wide. Row 0 fills columns 0 to 19, so its command is at 20; row 1 fills 1 to 20,
    // giving 21; row 3 has seven keys in 3 to 16, giving 17. Adding a key to one of these rows
    // means moving its command.
    const struct
    {
        const char *name;
        const char *text;
        int row;
        int column;
    } commands[] = {
        {"btnKeyShift", "大写", 3, 17},
        {"btnKeyBack", "退格", 0, 20},
        {"btnKeyClear", "清空", 1, 21},
    };
    for (const auto &command : commands) {
        auto *button = new QPushButton(QString::fromUtf8(command.text), panel);
        button->setObjectName(QString::fromLatin1(command.name));
        button->setFocusPolicy(Qt::NoFocus);
        // Only the shift key is checkable: it stays down until pressed again. The check state
        // changes before clicked is emitted, so typeKey() already reads the new state.
        button->setCheckable(QLatin1String(command.name) == QLatin1String("btnKeyShift"));
        // Command keys pass their object name and the others pass their one-character caption,
        // which is how typeKey() tells them apart.
        const QString key = QString::fromLatin1(command.name);
        connect(button, &QPushButton::clicked, this, [this, key] { typeKey(key); });
        grid->addWidget(button, command.row, command.column, 1, 3);
    }
    return panel;
}

void TfrmF_Login::typeKey(const QString &key)
{
    // The keys take no focus: the box being typed into keeps it.
    auto *box = qobject_cast<QLineEdit *>(focusWidget());
    // When the focus is on something other than a text box, such as the sign-in button, the key
    // goes to the employee code.
    if (!box)
        box = edtCODE;
    auto *shift = grp1->findChild<QPushButton *>(QStringLiteral("btnKeyShift"));
    if (key == QLatin1String("btnKeyShift")) {
        for (QPushButton *button : grp1->findChildren<QPushButton *>()) {
            // The underscore in the prefix matters: it matches the character keys but not
            // btnKeyShift, btnKeyBack and btnKeyClear, whose captions must stay as they are.
            if (button->objectName().startsWith(QLatin1String("btnKey_")))
                button->setText(shift->isChecked() ? button->text().toUpper() : button->text().toLower());
        }
    } else if (key == QLatin1String("btnKeyBack")) {
        box->backspace();
    } else if (key == QLatin1String("btnKeyClear")) {
        box->clear();
    } else {
        // insert() works at the cursor and replaces a selection, as typing on a real keyboard
        // would.
        box->insert(key);
    }
    box->setFocus();
}

void TfrmF_Login::showEvent(QShowEvent *event)
{
    TfrmBaseFormStyle::showEvent(event);
    edtAccountID->setText(ReadIniStr(ConfigFileName, QStringLiteral("Login"), QStringLiteral("Account"), QString()));
    // The stored account is the one btnOKClick() wrote after an earlier sign-in. When there is
    // one, typing starts at the employee code instead.
    if (edtAccountID->text().isEmpty())
        edtAccountID->setFocus();
    else
        edtCODE->setFocus();
    // Registration and password recovery are offered only when UserReg is exactly 1; a missing key
    // reads as empty and hides both links.
    const bool userReg = ReadIniStr(ConfigFileName, QStringLiteral("Login"), QStringLiteral("UserReg"), QString())
        == QLatin1String("1");
    lblReg->setVisible(userReg);
    lblForgetPass->setVisible(userReg);
}

bool TfrmF_Login::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == imgLogin && event->type() == QEvent::MouseMove) {
        // Dragging the picture moves the borderless window.
        if ((static_cast<QMouseEvent *>(event)->buttons() & Qt::LeftButton) && windowHandle())
            windowHandle()->startSystemMove();
    } else if (event->type() == QEvent::MouseButtonRelease
        && static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton) {
        if (watched == lblClose) {
            setModalResult(mrCancel);
        } else if (watched == lblMin) {
            for (QWidget *window : QApplication::topLevelWidgets()) {
                if (window->isVisible())
                    window->showMinimized();
            }
        } else if (watched == lblReg) {
            ShowModalByName(QStringLiteral("TfrmF_Reg"));
        } else if (watched == lblForgetPass) {
            ShowModalByName(QStringLiteral("TfrmF_ForgetPass"));
        } else {
            // A left release on another watched object, such as the picture, goes on to the base
            // class; only the four marks reach the return true below, which ends the event here.
            return TfrmBaseFormStyle::eventFilter(watched, event);
        }
        return true;
    }
    return TfrmBaseFormStyle::eventFilter(watched, event);
}

void TfrmF_Login::imgKeyBoardClick()
{
    const bool show = !grp1->isVisible();
    const int height = show ? FormHeight : FormHeight - KeyboardHeight;
    setFixedSize(FormWidth, height);
    grp1->setVisible(show);
    edtCODE->setFocus();
}

bool TfrmF_Login::checkInput()
{
    const struct
    {
        QLineEdit *box;
        const char *empty;
    } required[] = {
        {edtAccountID, "云账号不能为空，请输入！"},
        {edtCODE, "工号不能为空，请输入！"},
        {edtPassword, "密码不能为空，请输入！"},
    };
    // Emptiness is judged on trimmed text, so a box holding only blanks is refused. The trimmed
    // text is not written back to the box.
    for (const auto &r : required) {
        if (trimmedText(r.box).isEmpty()) {
            ShowWarn(QString::fromUtf8(r.empty), TipCaption);
            r.box->setFocus();
            return false;
        }
    }
    for (const auto &r : required) {
        if (!CheckSqlWords(r.box->text())) {
            ShowWarn(QStringLiteral("云账号、工号、密码中含由非法字符！"), TipCaption);
            return false;
        }
    }
    // Quotes are removed only after all three boxes have passed, so a refused entry stays as the
    // user typed it.
    for (const auto &r : required)
        removeQuotes(r.box);
    return true;
}

bool TfrmF_Login::LoadYunInfo()
{
    // Closing and clearing first keeps the values of an earlier attempt out of this one: LoadDB()
    // sets a user name, a password and time-outs that this connection does not set again.
    SQLConn->close();
    SQLConn->params().clear();
    SQLConn->setDriverName(QStringLiteral("DataSnap"));
    SQLConn->setLoginPrompt(false);
    auto &params = SQLConn->params();
    params.setValue(QStringLiteral("HostName"),
        ReadIniStr(ConfigFileName, QStringLiteral("Login"), QStringLiteral("ServerIP"), ConfigDefault::ServerIP));
    params.setValue(QStringLiteral("Port"),
        ReadIniStr(ConfigFileName, QStringLiteral("Login"), QStringLiteral("ServerPort"), ConfigDefault::ServerPort));
    params.setValue(QStringLiteral("Database"), RegistryDatabase);
    SQLConn->setTag(0);
    return SQLConn->open();
}

bool TfrmF_Login::LoadDB()
{
    SQLConn->close();
    SQLConn->params().clear();
    SQLConn->setDriverName(QStringLiteral("DataSnap"));
    SQLConn->setLoginPrompt(false);
    auto &params = SQLConn->params();
    params.setValue(QStringLiteral("HostName"), ServerIP);
    params.setValue(QStringLiteral("User_Name"), DBType);
    params.setValue(QStringLiteral("Port"), ServerPort);
    // The account stands as the password of this connection. The employee's password takes no part
    // in it and is checked afterwards by FindEmployee().
    params.setValue(QStringLiteral("Password"), edtAccountID->text());
    params.setValue(QStringLiteral("Database"), DBName.toUpper());
    params.setValue(QStringLiteral("ConnectTimeOut"), AccountTimeout);
    params.setValue(QStringLiteral("CommunicationTimeOut"), AccountTimeout);
    SQLConn->setTag(0);
    return SQLConn->open();
}

bool TfrmF_Login::readRegistryRow()
{
    // SQLConn is one object that LoadDB() later reopens for the account, so this binding is not
    // repeated there.
    QryPkg->SetConn(SQLConn);
    // The table is named with its database because the connection was opened on RegistryDatabase,
    // not on the database that holds it.
    const QString sql = QStringLiteral("select * from [VI_DAZUDID].DBO.T_L_DBINFO where CODE=")
        + QuotedStr(edtAccountID->text()) + QStringLiteral(" and DBTYPE=") + QuotedStr(DBType);
    if (!QryPkg->DBSQL(sql, LastErrMsg)) {
        ShowError(QStringLiteral("获取云端配置失败，请联系管理员！"), ErrorCaption);
        return false;
    }
    if (QryPkg->IsNull()) {
        ShowWarn(QStringLiteral("云账号不存在，请重新输入！"), TipCaption);
        edtAccountID->setFocus();
        return false;
    }
    // LoadDB() reads these three members, so it can only follow a successful call of this method.
    ServerIP = QryPkg->GetStr(QStringLiteral("ServerIP"));
    ServerPort = QryPkg->GetStr(QStringLiteral("ServerPort"));
    DBName = QryPkg->GetStr(QStringLiteral("DBName"));
    // The update values are stored before the account's state is tested, so they are kept even
    // when the account is refused. YunHint is stored only for an accepted account.
    AppInfo->Insert(QStringLiteral("UPDATEURL"), QryPkg->GetStr(QStringLiteral("UPDATEURL")));
    AppInfo->Insert(QStringLiteral("UPDATEFILE"), QryPkg->GetStr(QStringLiteral("UPDATEFILE")));
    if (QryPkg->GetInt(QStringLiteral("ACCOUNTERROR")) == 1) {
        ShowWarn(QStringLiteral("该账户异常，异常原因为：") + QryPkg->GetStr(QStringLiteral("ERRORMSG"))
                + QStringLiteral("，云端拒绝连接！"),
            TipCaption);
        return false;
    }
    AppInfo->Insert(QStringLiteral("YunHint"), QryPkg->GetStr(QStringLiteral("HINT")));
    return true;
}

void TfrmF_Login::writeRegistryLog()
{
    const QString sql
        = QStringLiteral("insert into [VI_DAZUDID].DBO.T_L_LOG(IP,COMPNAME,DBTYPE,ACCOUNTID,REMARK) VALUES (")
        + QuotedStr(GetLocalIP()) + QLatin1Char(',') + QuotedStr(GetComputerNameStr()) + QLatin1Char(',')
        + QuotedStr(DBType) + QLatin1Char(',') + QuotedStr(edtAccountID->text()) + QStringLiteral(",'登陆会员云端')");
    // The result is dropped on purpose of the flow: by now the employee has matched, and a failed
    // entry in the registry's log does not stop the sign-in.
    QString ignored;
    QryPkg->doSQL(sql, ignored);
}

void TfrmF_Login::btnOKClick()
{
    if (!checkInput())
        return;
    if (!LoadYunInfo()) {
        ShowError(QStringLiteral("与云端连接失败，请检查网络！"), ErrorCaption);
        return;
    }
    releaseServerProxy();
    if (!readRegistryRow())
        return;
    if (!LoadDB()) {
        ShowError(QStringLiteral("与云端连接失败，请联系管理员！"), ErrorCaption);
        return;
    }
    // Released a second time because SQLConn has been reopened since the registry query; the
    // catalogue and employee calls below need a proxy made on the account's connection.
    releaseServerProxy();
    // A failed catalogue is not logged here: nothing goes to the logs before the
    // employee matched.
    QString ignored;
    LoadSysSQLCatalog(ignored);
    // Without a match the window stays open with nothing saved, and the next press starts again
    // from the registry connection.
    if (!FindEmployee(edtCODE->text(), edtPassword))
        return;

    const QString account = edtAccountID->text();
    // Written only now, so a mistyped account or a failed attempt does not replace the remembered
    // one.
    WriteIniStr(ConfigFileName, QStringLiteral("Login"), QStringLiteral("Account"), account);
    TakeFoundEmployee(edtCODE->text(), edtPassword->text());
    AppInfo->Insert(BagKey::AccountID, account);
    AddOpLog(OpLogSignIn, QStringLiteral("登陆系统"));
    writeRegistryLog();
    // The sign-in's own calls wait as its step asks; every call after it has the command time-out.
    SQLConn->setCommandTimeout(ReadCommandTimeout());
    setModalResult(mrOk);
}
