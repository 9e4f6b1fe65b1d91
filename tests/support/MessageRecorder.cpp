/*
 * Stands in as the platform's message presenter while it lives, logging each request and answering
 * it for the user. The destructor puts back the presenter found at construction, so nested
 * recorders must go in reverse order.
 */
#include "tests/support/MessageRecorder.h"

using platform::MessageButton;

MessageRecorder::MessageRecorder()
{
    m_previous = platform::SetMessagePresenter(this);
}

MessageRecorder::~MessageRecorder()
{
    platform::SetMessagePresenter(m_previous);
}

void MessageRecorder::script(std::initializer_list<MessageButton> answers)
{
    m_answers.append(QList<MessageButton>(answers));
}

void MessageRecorder::answerWith(std::function<MessageButton(const platform::MessageRequest &)> choose)
{
    m_choose = std::move(choose);
}

platform::MessageRequest MessageRecorder::last() const
{
    return m_messages.isEmpty() ? platform::MessageRequest() : m_messages.last();
}

MessageButton MessageRecorder::present(const platform::MessageRequest &request)
{
    m_messages.append(request);
    const platform::MessageButtons buttons = request.buttons ? request.buttons : platform::OkOnly;
    // Returns before the script is read, so a plain notice uses up no scripted answer.
    if (buttons == platform::OkOnly)
        return MessageButton::Ok;
    // Scripted answers come first, unchecked against the offered buttons, then the chooser, the
    // default button, and last the first offered of Ok, Yes, No, Cancel.
    if (!m_answers.isEmpty())
        return m_answers.takeFirst();
    if (m_choose)
        return m_choose(request);
    if (request.defaultButton != MessageButton::None)
        return request.defaultButton;
    for (MessageButton b : {MessageButton::Ok, MessageButton::Yes, MessageButton::No, MessageButton::Cancel}) {
        if (buttons & int(b))
            return b;
    }
    return MessageButton::None;
}
