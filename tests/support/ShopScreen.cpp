#include "tests/support/ShopScreen.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTextDocumentFragment>
#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QWidget>

#include <cstdlib>

namespace {

QString sizeText(const QSize &size)
{
    return QStringLiteral("%1 x %2").arg(size.width()).arg(size.height());
}

QString rectText(const QRect &rect)
{
    return QStringLiteral("%1,%2 ").arg(rect.x()).arg(rect.y()) + sizeText(rect.size());
}

// A widget of the window itself (not of a window it owns) that the user sees.
bool shownIn(const QWidget *widget, const QWidget *window)
{
    return widget->window() == window && widget->isVisibleTo(window) && widget->width() > 0;
}

// The width of a text as shown: its widest line, without the "&" of a mnemonic; a rich text
// by its plain text.
int textWidth(const QWidget *widget, QString text, bool mnemonic)
{
    if (Qt::mightBeRichText(text))
        text = QTextDocumentFragment::fromHtml(text).toPlainText();
    if (mnemonic)
        text.replace(QRegularExpression(QStringLiteral("&(.)")), QStringLiteral("\\1"));
    int widest = 0;
    for (const QString &line : text.split(QLatin1Char('\n')))
        widest = qMax(widest, widget->fontMetrics().horizontalAdvance(line));
    return widest;
}

// The room a label or button gives its text (what is left of it for the icon, the frame and
// the check box mark).
int textRoom(const QWidget *widget)
{
    if (const auto *label = qobject_cast<const QLabel *>(widget))
        return label->contentsRect().width() - 2 * qMax(0, label->margin()) - qMax(0, label->indent());
    const auto *button = static_cast<const QAbstractButton *>(widget);
    int room = button->contentsRect().width();
    if (const auto *push = qobject_cast<const QPushButton *>(button)) {
        QStyleOptionButton option;
        option.initFrom(push);
        option.text = push->text();
        option.icon = push->icon();
        option.iconSize = push->iconSize();
        room = push->style()->subElementRect(QStyle::SE_PushButtonContents, &option, push).width();
    } else if (qobject_cast<const QCheckBox *>(button) || qobject_cast<const QRadioButton *>(button)) {
        QStyleOptionButton option;
        option.initFrom(button);
        const auto element
            = qobject_cast<const QCheckBox *>(button) ? QStyle::SE_CheckBoxContents : QStyle::SE_RadioButtonContents;
        room = button->style()->subElementRect(element, &option, button).width();
    }
    if (!button->icon().isNull() && !qobject_cast<const QCheckBox *>(button))
        room -= button->iconSize().width() + 4;
    return room;
}

// What of a label's or button's text is cut: too wide for its room, or the widget reaching
// out of the widget it sits on.
QString cutText(const QWidget *widget, const QString &text, const QString &kind)
{
    const int needs
        = textWidth(widget, text, kind == QLatin1String("button") || qobject_cast<const QLabel *>(widget)->buddy());
    const int room = textRoom(widget);
    const QWidget *parent = widget->parentWidget();
    QString fault;
    if (room < needs)
        fault = QStringLiteral("has %1 pixels for a text of %2").arg(room).arg(needs);
    else if (parent && !parent->rect().contains(widget->geometry()))
        fault = QStringLiteral("at ") + rectText(widget->geometry()) + QStringLiteral(" out of its ")
            + sizeText(parent->size()) + QStringLiteral(" parent");
    if (fault.isEmpty())
        return {};
    return kind + QLatin1Char(' ') + widget->objectName() + QStringLiteral(" \"") + text + QStringLiteral("\" ")
        + fault;
}

} // namespace

void UseShopScreen()
{
    const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
    if (!platform.isEmpty() && platform != "offscreen")
        return;
    // A file of the process's own: the programs of a parallel test run start side by side.
    static const QString config
        = QDir::temp().filePath(QStringLiteral("tesmar-shop-screen-%1.json").arg(QCoreApplication::applicationPid()));
    QFile file(config);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return;
    const QString screen = QStringLiteral("{\"name\": \"%1\", \"x\": %2, \"y\": 0, \"width\": %3, \"height\": %4, "
                                          "\"logicalDpi\": 96, \"logicalBaseDpi\": 96, \"dpr\": 1}");
    file.write(
        QStringLiteral("{\"screens\": [%1, %2]}\n")
            .arg(screen.arg(QStringLiteral("shop")).arg(0).arg(ShopScreenSize.width()).arg(ShopScreenSize.height()),
                screen.arg(QStringLiteral("wide"))
                    .arg(ShopScreenSize.width())
                    .arg(WideScreenSize.width())
                    .arg(WideScreenSize.height()))
            .toLatin1());
    file.close();
    std::atexit([] { QFile::remove(config); });
    qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + QFile::encodeName(config));
}

QStringList ShopScreenFaults(QWidget *window, bool texts)
{
    QStringList faults;
    const QScreen *screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    const QRect area = screen ? screen->availableGeometry() : QRect();
    // A maximised window is placed by the window manager (the headless platform does not).
    if (!window->isMaximized() && !area.contains(window->frameGeometry()))
        faults << QStringLiteral("window at ") + rectText(window->frameGeometry()) + QStringLiteral(" beyond the ")
                + rectText(area) + QStringLiteral(" screen");
    const QSize minimum = window->minimumSize().expandedTo(window->minimumSizeHint());
    if (minimum.width() > LargestMinimumSize.width() || minimum.height() > LargestMinimumSize.height())
        faults << QStringLiteral("minimum size ") + sizeText(minimum) + QStringLiteral(" beyond ")
                + sizeText(LargestMinimumSize);
    if (!texts)
        return faults;
    for (const QLabel *label : window->findChildren<QLabel *>()) {
        if (shownIn(label, window) && !label->wordWrap() && !label->text().trimmed().isEmpty()) {
            if (QString cut = cutText(label, label->text(), QStringLiteral("label")); !cut.isEmpty())
                faults << cut;
        }
    }
    for (const QAbstractButton *button : window->findChildren<QAbstractButton *>()) {
        if (shownIn(button, window) && !button->text().trimmed().isEmpty()) {
            if (QString cut = cutText(button, button->text(), QStringLiteral("button")); !cut.isEmpty())
                faults << cut;
        }
    }
    return faults;
}
