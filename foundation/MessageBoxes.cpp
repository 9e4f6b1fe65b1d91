/*
 * Builds message requests and hands them to the platform's presenter, which shows them and returns
 * the button chosen. The Show functions offer OK alone and ignore the answer, while the Ask
 * functions reduce it to a bool.
 */
#include "foundation/MessageBoxes.h"

#include "platform/MessagePresenter.h"

using platform::MessageButton;
using platform::MessageKind;

namespace {

void show(MessageKind kind, const QString &text, const QString &caption)
{
    platform::MessageRequest request;
    request.kind = kind;
    request.caption = caption;
    request.text = text;
    request.buttons = platform::OkOnly;
    platform::PresentMessage(request);
}

} // namespace

QString StripUserErrorPrefix(const QString &Text)
{
    // Only the first occurrence is cut out, wherever it stands and in any letter case. The text
    // around it stays, so "SQL State: 42000, SQL Error Code: 50000No stock" is shown as "No
    // stock".
    static const QString prefix = QStringLiteral("SQL State: 42000, SQL Error Code: 50000");
    QString text = Text;
    const qsizetype at = text.indexOf(prefix, 0, Qt::CaseInsensitive);
    if (at >= 0)
        text.remove(at, prefix.size());
    return text;
}

void ShowError(const QString &Text, const QString &Caption)
{
    show(MessageKind::Error, StripUserErrorPrefix(Text), Caption);
}

void ShowInfo(const QString &Text, const QString &Caption)
{
    show(MessageKind::Information, Text, Caption);
}

void ShowWarn(const QString &Text, const QString &Caption)
{
    show(MessageKind::Warning, Text, Caption);
}

bool AskYesNo(const QString &Text, const QString &Caption, bool DefaultNo)
{
    platform::MessageRequest request;
    request.kind = MessageKind::Warning;
    request.caption = Caption;
    request.text = Text;
    request.buttons = platform::YesNo;
    request.defaultButton = DefaultNo ? MessageButton::No : MessageButton::Yes;
    // Only an explicit Yes counts as consent; any other answer gives false.
    return platform::PresentMessage(request) == MessageButton::Yes;
}

bool AskOkCancel(const QString &Text, const QString &Caption, bool DefaultCancel)
{
    platform::MessageRequest request;
    request.kind = MessageKind::Warning;
    request.caption = Caption;
    request.text = Text;
    request.buttons = platform::OkCancel;
    // The default button is the one preselected for the user, so DefaultCancel suits questions
    // where a hasty key press should change nothing.
    request.defaultButton = DefaultCancel ? MessageButton::Cancel : MessageButton::Ok;
    return platform::PresentMessage(request) == MessageButton::Ok;
}
