#include "app/ProgramForms.h"
#include "foundation/AppVar.h"
#include "foundation/BagKeys.h"
#include "platform/FormRegistry.h"
#include "tests/support/MessageRecorder.h"
#include "tests/support/SqlDouble.h"
#include "tests/support/TempProgramDir.h"

#include <QApplication>
#include <QDialog>
#include <QTimer>
#include <QRegularExpression>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

// Windows whose caption is not a text of the program's own: the main window takes the product
// name from Config.ini, the input dialog shows the caption its caller hands it, and the splash
// window has no title bar.
const QStringList CaptionFromOutside {
    QStringLiteral("TfrmF_Main"), QStringLiteral("TfrmF_Input"), QStringLiteral("TfrmF_Spash")};

// Every registered form made bare, as when a menu row names it over an empty database with no
// module row: its caption, and so the title bar or the page's tab, is a Chinese text, never the
// component name or a base class's name.
TEST(FormCaptions, EveryFormMadeBareShowsAChineseCaption)
{
    TempProgramDir dir;
    SqlDouble sql;
    MessageRecorder boxes;
    RegisterProgramForms();
    InitGlobalObjects();
    ASSERT_TRUE(SqlDouble::connect(SQLConn));
    static const QRegularExpression chinese(QStringLiteral("[\\x{4e00}-\\x{9fff}]"));
    // A form that asks for something at creation (a card, a password) is answered with a cancel.
    QTimer closer;
    QObject::connect(&closer, &QTimer::timeout, [] {
        if (auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget()))
            dialog->reject();
    });
    closer.start(20);
    QStringList wrong;
    for (const QString &name : platform::RegisteredFormClasses()) {
        if (CaptionFromOutside.contains(name))
            continue;
        Params->Clear();
        QString error;
        QWidget *form = platform::CreateFormByName(name, nullptr, &error);
        if (!form) {
            wrong << name + QStringLiteral(" (not made: ") + error + QLatin1Char(')');
            continue;
        }
        if (!chinese.match(form->windowTitle()).hasMatch())
            wrong << name + QStringLiteral(" \"") + form->windowTitle() + QLatin1Char('"');
        delete form;
    }
    EXPECT_TRUE(wrong.isEmpty()) << wrong.join(QLatin1Char('\n')).toStdString();
}

} // namespace
