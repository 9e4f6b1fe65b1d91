/*
 * Reads one section of a translation file into a hash and installs it as a QTranslator for the
 * application. loadFile decodes the file, has readSection collect the pairs, and only then
 * exchanges the translator, so a failed load leaves the earlier translation working. Qt's own
 * lookups and Localizer::translate read the same table.
 */
#include "platform/Localizer.h"

#include "platform/GbkCodec.h"

#include <QCoreApplication>
#include <QFile>
#include <QHash>
#include <QTranslator>

namespace platform {

namespace {

class TableTranslator : public QTranslator
{
public:
    TableTranslator(QHash<QString, QString> table, QObject *parent)
        : QTranslator(parent)
        , m_table(std::move(table))
    { }

    // The base class judges by loaded .qm data, which is not used here, so the table has to
    // answer.
    bool isEmpty() const override { return m_table.isEmpty(); }

    // Context, disambiguation and plural number are ignored: a source text has one translation
    // wherever it appears. A text not in the table gives a null string, on which Qt shows the
    // source text.
    QString translate(const char *, const char *sourceText, const char * = nullptr, int = -1) const override
    {
        return m_table.value(QString::fromUtf8(sourceText));
    }

    QString lookup(const QString &sourceText) const { return m_table.value(sourceText); }

private:
    QHash<QString, QString> m_table;
};

QString decode(const QByteArray &bytes)
{
    if (bytes.startsWith("\xEF\xBB\xBF"))
        return QString::fromUtf8(bytes.mid(3));
    return FromGbk(bytes);
}

// Adds the section's pairs to the table and tells whether the section exists, even if it is empty.
// Sections repeated under the same name are merged, since the scan runs to the end.
bool readSection(const QString &text, const QString &section, QHash<QString, QString> *table)
{
    bool found = false;
    bool inSection = false;
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (QString line : lines) {
        line = line.trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char(';')))
            continue;
        // Both brackets are required, so a line such as "[a]=b" is read as an entry and not as a
        // header.
        if (line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']'))) {
            inSection = line.mid(1, line.size() - 2).trimmed().compare(section, Qt::CaseInsensitive) == 0;
            found = found || inSection;
            continue;
        }
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        // A line without "=" or with nothing before it has no source text to file it under.
        if (!inSection || eq <= 0)
            continue;
        const QString source = line.left(eq).trimmed();
        // The first of duplicate source texts wins.
        if (!table->contains(source))
            table->insert(source, line.mid(eq + 1).trimmed());
    }
    return found;
}

} // namespace

Localizer::Localizer(QObject *parent)
    : QObject(parent)
{ }

Localizer::~Localizer()
{
    // The translator is a child object and is destroyed only after this body, so it is taken out
    // of the application first.
    if (m_translator)
        QCoreApplication::removeTranslator(m_translator);
}

bool Localizer::loadFile(const QString &path, int locale, QString *errorText)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (errorText)
            *errorText = QStringLiteral("Cannot read %1: %2").arg(path, file.errorString());
        return false;
    }
    QHash<QString, QString> table;
    if (!readSection(decode(file.readAll()), QString::number(locale), &table)) {
        if (errorText)
            *errorText = QStringLiteral("%1 has no section [%2]").arg(path).arg(locale);
        return false;
    }
    if (m_translator) {
        QCoreApplication::removeTranslator(m_translator);
        delete m_translator;
    }
    m_translator = new TableTranslator(std::move(table), this);
    QCoreApplication::installTranslator(m_translator);
    return true;
}

QString Localizer::translate(const QString &sourceText) const
{
    // The cast holds because loadFile is the one place that sets m_translator, and it creates a
    // TableTranslator.
    return m_translator ? static_cast<TableTranslator *>(m_translator)->lookup(sourceText) : QString();
}

} // namespace platform
