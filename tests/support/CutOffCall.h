#pragma once

#include "platform/GbkCodec.h"
#include "tests/support/MessageRecorder.h"
#include "tests/support/RelayedConnection.h"
#include "tests/support/SqlDouble.h"
#include "tests/support/TempProgramDir.h"

#include <QRegularExpression>
#include <QStringList>

// A call cut off at its command time-out by a server that is alive but slow on it, on either
// route, and what a user and the log then hold.
namespace cut_off {

// The next call whose text carries words is held past the time-out: the TDS peer holds it until
// the driver's cancel, the application-server peer runs it and answers after the client gave up.
inline void holdNext(RelayedConnection &link, SqlDouble &sql, const QString &words)
{
    if (link.route() == Route::AppServer)
        link.app().answerSlowlyAfter(words, 2500);
    else
        sql.onPattern(QRegularExpression::escape(words)).heldUntilCancel().times(1);
}

// The texts of the boxes shown, questions (a choice of buttons) left out.
inline QStringList shownTexts(const MessageRecorder &boxes)
{
    QStringList texts;
    for (const platform::MessageRequest &m : boxes.messages()) {
        if (m.kind != platform::MessageKind::Question && m.buttons == platform::OkOnly)
            texts << m.text;
    }
    return texts;
}

// The boxes' texts that hold a word of Latin letters (a driver's or transport's English).
inline QStringList englishBoxes(const MessageRecorder &boxes)
{
    static const QRegularExpression word(QStringLiteral("[A-Za-z]{3,}"));
    QStringList found;
    for (const platform::MessageRequest &m : boxes.messages()) {
        if (word.match(m.text).hasMatch())
            found << m.text;
    }
    return found;
}

// What ErrorLog.txt's lines give after the text shown (and a space): the driver's own words.
inline QStringList loggedBeside(const TempProgramDir &dir, const QString &shown)
{
    const QStringList lines = platform::FromGbk(dir.readFile(QStringLiteral("ErrorLog.txt")))
                                  .split(QRegularExpression(QStringLiteral("[\r\n]+")), Qt::SkipEmptyParts);
    QStringList words;
    for (const QString &line : lines) {
        const qsizetype at = line.indexOf(shown + QLatin1Char(' '));
        if (at >= 0)
            words << line.mid(at + shown.size() + 1);
    }
    return words;
}

// The driver's words for the cut-off call: FreeTDS's on the direct route, the transport's on
// the server route.
inline QString driverWords(Route route)
{
    return route == Route::AppServer ? QStringLiteral("Read error: no answer from") : QStringLiteral("Timeout expired");
}

} // namespace cut_off
