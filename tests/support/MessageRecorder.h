#pragma once

#include "platform/MessagePresenter.h"

#include <QList>
#include <QString>

#include <functional>

// Stands in for the message boxes while it lives: records every box and question
// and answers from a script. Questions beyond the script get their default button
// (or the first of their set); plain boxes answer Ok.
class MessageRecorder : public platform::MessagePresenter
{
public:
    MessageRecorder();
    ~MessageRecorder() override;

    // Answers for the next questions, in order.
    void script(std::initializer_list<platform::MessageButton> answers);
    // Answers the questions beyond the script (a walk's random choice); empty: their defaults.
    void answerWith(std::function<platform::MessageButton(const platform::MessageRequest &)> choose);

    const QList<platform::MessageRequest> &messages() const { return m_messages; }
    int count() const { return int(m_messages.size()); }
    // The last message; an empty request when none was shown.
    platform::MessageRequest last() const;
    void clear() { m_messages.clear(); }

    platform::MessageButton present(const platform::MessageRequest &request) override;

private:
    platform::MessagePresenter *m_previous = nullptr;
    QList<platform::MessageRequest> m_messages;
    QList<platform::MessageButton> m_answers;
    std::function<platform::MessageButton(const platform::MessageRequest &)> m_choose;
};
