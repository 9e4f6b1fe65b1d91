#include "app/ProgramForms.h"
#include "platform/FormRegistry.h"

#include <QFile>
#include <QStringList>

#include <gtest/gtest.h>

namespace {

// Classes of the program's form list still being built (none today). While a class is here the
// README names it among the screens still missing, and the entries that open it show nothing and
// write one ErrorLog.txt line; it leaves this list, and the README's, the day it is registered.
const QStringList StillBeingBuilt {};

QStringList programFormList()
{
    QFile file(QStringLiteral(":/app/data/program-forms.txt"));
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    QStringList names;
    for (const QString &line : QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'))) {
        const QString name = line.trimmed();
        if (!name.isEmpty() && !name.startsWith(QLatin1Char('#')))
            names << name;
    }
    return names;
}

// After the program's own registration every class of the form list opens by its name, spelt
// as the callers spell it (the page names carry the registered spelling), and nothing else is
// registered: a misspelt registration would leave its callers with the class-not-found path.
TEST(ProgramForms, EveryFormOfTheProgramIsRegisteredUnderItsOwnName)
{
    RegisterProgramForms();
    const QStringList forms = programFormList();
    ASSERT_GT(forms.size(), 100);
    QStringList missing;
    QStringList misspelt;
    QStringList builtMeanwhile;
    for (const QString &name : forms) {
        const QString registered = platform::RegisteredFormClass(name);
        if (StillBeingBuilt.contains(name)) {
            if (!registered.isEmpty())
                builtMeanwhile << name;
        } else if (registered.isEmpty()) {
            missing << name;
        } else if (registered != name) {
            misspelt << registered;
        }
    }
    EXPECT_TRUE(missing.isEmpty()) << "not registered: " << missing.join(QLatin1Char(' ')).toStdString();
    EXPECT_TRUE(misspelt.isEmpty()) << "registered with another spelling: "
                                    << misspelt.join(QLatin1Char(' ')).toStdString();
    EXPECT_TRUE(builtMeanwhile.isEmpty())
        << "registered now, no longer still being built: " << builtMeanwhile.join(QLatin1Char(' ')).toStdString();

    QStringList unknown;
    for (const QString &name : platform::RegisteredFormClasses()) {
        if (!forms.contains(name, Qt::CaseInsensitive))
            unknown << name;
    }
    EXPECT_TRUE(unknown.isEmpty()) << "registered but not a form of the program: "
                                   << unknown.join(QLatin1Char(' ')).toStdString();
}

} // namespace
