#include <QApplication>
#include <QByteArray>

#include <gmock/gmock.h>

// Every test program runs headless: ctest sets the platform, and so does this main
// when the binary is started by hand or by test discovery.
int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ::testing::InitGoogleMock(&argc, argv);
    return RUN_ALL_TESTS();
}
