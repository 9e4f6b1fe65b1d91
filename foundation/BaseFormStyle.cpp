#include "foundation/BaseFormStyle.h"

#include "foundation/BagKeys.h"
#include "foundation/MessageBoxes.h"
#include "platform/FormRegistry.h"

#include <QApplication>
#include <QFont>
#include <QKeyEvent>
#include <QPointer>
#include <QScreen>

// One application-wide filter gives every base window its key preview: a key
// pressed in any control reaches the innermost base window around that control
// first. Windows that are not base windows (message boxes, pop-ups) end the search.
class KeyPreviewFilter : public QObject
{
public:
    static void install()
    {
        static KeyPreviewFilter *filter = nullptr;
        if (!filter) {
            filter = new KeyPreviewFilter(qApp);
            qApp->installEventFilter(filter);
        }
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::KeyPress || !watched->isWidgetType())
            return false;
        auto *key = static_cast<QKeyEvent *>(event);
        auto *receiver = static_cast<QWidget *>(watched);
        if (isPropagationOfLastEvent(key, receiver))
            return false;
        m_lastEvent = key;
        m_lastReceiver = receiver;
        m_lastTimestamp = key->timestamp();
        m_lastKey = key->key();
        TfrmBaseFormStyle *form = formAround(receiver);
        if (!form)
            return false;
        int code = key->key();
        form->FormKeyDown(receiver, code, key->modifiers());
        return code == 0;
    }

private:
    using QObject::QObject;

    static TfrmBaseFormStyle *formAround(QWidget *widget)
    {
        for (QWidget *w = widget; w; w = w->parentWidget()) {
            if (auto *form = qobject_cast<TfrmBaseFormStyle *>(w))
                return form;
            if (w->isWindow())
                return nullptr;
        }
        return nullptr;
    }

    // A key press a control ignores travels on to its parents as the same event;
    // the window must see it only once.
    bool isPropagationOfLastEvent(QKeyEvent *key, QWidget *receiver) const
    {
        if (key != m_lastEvent || !m_lastReceiver || key->timestamp() != m_lastTimestamp || key->key() != m_lastKey)
            return false;
        return receiver != m_lastReceiver && receiver->isAncestorOf(m_lastReceiver);
    }

    const QKeyEvent *m_lastEvent = nullptr;
    QPointer<QWidget> m_lastReceiver;
    quint64 m_lastTimestamp = 0;
    int m_lastKey = 0;
};

TfrmBaseFormStyle::TfrmBaseFormStyle(QWidget *parent)
    : TfrmBaseForm(parent)
{
    SetDefaultCaption(QStringLiteral("窗口"));
    setFont(QFont(QStringLiteral("微软雅黑"), 9));
    KeyPreviewFilter::install();
    // Named before any descendant's constructor runs: their create steps read SelfName.
    const QString name = platform::TakeComponentNameInCreation();
    if (!name.isEmpty())
        setObjectName(name);
    FormCreate(this);
    // The registry names the form right after construction.
    connect(this, &QObject::objectNameChanged, this,
        [this](const QString &name) { ParamSelf.Insert(BagKey::SelfName, name); });
}

TfrmBaseFormStyle::~TfrmBaseFormStyle() = default;

void TfrmBaseFormStyle::SetDefaultCaption(const QString &caption)
{
    m_defaultCaption = caption;
    setWindowTitle(caption);
}

bool TfrmBaseFormStyle::HasOwnCaption() const
{
    const QString caption = windowTitle().trimmed();
    return !caption.isEmpty() && caption != m_defaultCaption;
}

void TfrmBaseFormStyle::FormCreate(QObject *)
{
    ParamSelf.Clear();
    ParamSelf.Insert(BagKey::SelfName, objectName());
}

void TfrmBaseFormStyle::FormClose(QObject *, bool &freeOnClose)
{
    freeOnClose = true;
}

void TfrmBaseFormStyle::FormKeyDown(QObject *, int &Key, Qt::KeyboardModifiers)
{
    if (Key == Qt::Key_Escape)
        close();
}

void TfrmBaseFormStyle::done(int result)
{
    // close() reaches here through QDialog's close handling (as a rejection).
    const bool closing = isVisible();
    if (closing && !MayClose())
        return;
    bool freeOnClose = true;
    if (closing)
        FormClose(this, freeOnClose);
    TfrmBaseForm::done(result);
    if (closing && freeOnClose && !m_releasedByCaller)
        deleteLater();
}

int TfrmBaseFormStyle::AddCloseQuestion(std::function<QString()> question)
{
    m_closeQuestions.append({++m_nextQuestion, std::move(question)});
    return m_nextQuestion;
}

void TfrmBaseFormStyle::RemoveCloseQuestion(int handle)
{
    m_closeQuestions.removeIf([handle](const auto &question) { return question.first == handle; });
}

bool TfrmBaseFormStyle::MayClose() const
{
    const QString text = CloseQuestion();
    return text.isEmpty() || AskOkCancel(text, TipCaption);
}

QString TfrmBaseFormStyle::CloseQuestion() const
{
    for (const auto &question : m_closeQuestions) {
        const QString text = question.second();
        if (!text.isEmpty())
            return text;
    }
    return QString();
}

void TfrmBaseFormStyle::keyPressEvent(QKeyEvent *event)
{
    // Esc has been handled by FormKeyDown; QDialog's own Esc handling would hide the
    // window even when its close step refused to close.
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        return;
    }
    TfrmBaseForm::keyPressEvent(event);
}

void TfrmBaseFormStyle::showEvent(QShowEvent *event)
{
    if (!m_centred && isWindow()) {
        m_centred = true;
        QScreen *screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
        if (screen) {
            QRect frame = frameGeometry();
            frame.moveCenter(screen->availableGeometry().center());
            move(frame.topLeft());
        }
    }
    TfrmBaseForm::showEvent(event);
}
