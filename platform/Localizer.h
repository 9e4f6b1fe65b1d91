#pragma once

#include <QObject>
#include <QString>

class QTranslator;

namespace platform {

// Translates the built-in texts of Qt's own widgets (button boxes, context menus,
// calendar pop-ups) from a translation file. A window that should switch the
// program's language owns one; the control defaults load the file into it.
//
// File format: an INI file (GBK, or UTF-8 with a byte-order mark); the section named
// by the locale number (2052 for Chinese, PRC) holds one "source text=translation"
// line per text, where the source text is Qt's English text as it stands, "&"
// mnemonics included (for example "&OK=确定(&O)"). Other sections are ignored.
class Localizer : public QObject
{
    Q_OBJECT

public:
    explicit Localizer(QObject *parent = nullptr);
    ~Localizer() override;

    // Reads the section of the locale and installs the translation; false with
    // *errorText when the file cannot be read or has no such section.
    bool loadFile(const QString &path, int locale, QString *errorText = nullptr);
    bool isActive() const { return m_translator != nullptr; }
    // The translation of a source text, or an empty text.
    QString translate(const QString &sourceText) const;

private:
    QTranslator *m_translator = nullptr;
};

} // namespace platform
