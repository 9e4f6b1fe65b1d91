#include <QApplication>
#include <cstdio>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    std::fputs("tesmar: no main window is registered\n", stderr);
    return 1;
}
