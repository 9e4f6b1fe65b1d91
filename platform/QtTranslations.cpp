/*
 * Loads Qt's Chinese catalogue into the application at most once at a time and takes it out again,
 * with one static guarded pointer as the record of what is installed.
 */
#include "platform/QtTranslations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QPointer>
#include <QTranslator>

namespace platform {

namespace {

QPointer<QTranslator> &installed()
{
    // The translator is a child of the application object and may be destroyed with it. QPointer
    // then turns null, so RemoveQtTranslations() does not delete it twice.
    static QPointer<QTranslator> translator;
    return translator;
}

} // namespace

bool InstallQtTranslations(QString *errorText)
{
    if (installed())
        return true;
    const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    auto *translator = new QTranslator(QCoreApplication::instance());
    if (!translator->load(
            QLocale(QLocale::Chinese, QLocale::China), QStringLiteral("qtbase"), QStringLiteral("_"), folder)) {
        delete translator;
        if (errorText)
            *errorText = QStringLiteral("qtbase_zh_CN.qm not found in %1").arg(folder);
        return false;
    }
    QCoreApplication::installTranslator(translator);
    installed() = translator;
    return true;
}

void RemoveQtTranslations()
{
    if (QTranslator *translator = installed()) {
        QCoreApplication::removeTranslator(translator);
        delete translator;
    }
}

} // namespace platform
