// The peers of the start-up benchmark: a bare QDialog with a Chinese title and nothing
// else, or (with the argument "text") the same dialog holding what the sign-in window
// holds: two labelled edits and two buttons in Chinese, in the program's dialog font.
// Each ends once painted, through the same hook as the program (TESMAR_EXIT_WHEN_SHOWN).
#include "platform/ExitWhenShown.h"

#include <QApplication>
#include <QDialog>
#include <QFont>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <cstring>

namespace {

void addSignInTexts(QDialog *dialog)
{
    QFont::insertSubstitution(QStringLiteral("微软雅黑"), QStringLiteral("WenQuanYi Micro Hei"));
    dialog->setFont(QFont(QStringLiteral("微软雅黑"), 9));
    auto *grid = new QGridLayout(dialog);
    grid->addWidget(new QLabel(QStringLiteral("工  号："), dialog), 0, 0);
    grid->addWidget(new QLineEdit(dialog), 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("密  码："), dialog), 1, 0);
    grid->addWidget(new QLineEdit(dialog), 1, 1);
    grid->addWidget(new QPushButton(QStringLiteral("确定"), dialog), 2, 0);
    grid->addWidget(new QPushButton(QStringLiteral("取消"), dialog), 2, 1);
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    platform::InstallExitWhenShown();
    QDialog dialog;
    dialog.setWindowTitle(QStringLiteral("用户登录"));
    if (argc > 1 && std::strcmp(argv[1], "text") == 0)
        addSignInTexts(&dialog);
    dialog.resize(320, 150);
    dialog.show();
    return app.exec();
}
