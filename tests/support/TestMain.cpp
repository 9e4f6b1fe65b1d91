#include "tests/support/GlobalState.h"

#include <QApplication>
#include <QByteArray>

#include <gmock/gmock.h>

namespace {

// Each case starts from the state a fresh program has, whatever ran before it, so a
// binary passes run whole, case by case, or shuffled.
class GlobalStateReset : public ::testing::EmptyTestEventListener
{
    void OnTestEnd(const ::testing::TestInfo &) override { ResetGlobalState(); }
};

} // namespace

// Every test program runs headless: ctest sets the platform, and so does this main
// when the binary is started by hand or by test discovery.
int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ::testing::InitGoogleMock(&argc, argv);
    ::testing::UnitTest::GetInstance()->listeners().Append(new GlobalStateReset);
    return RUN_ALL_TESTS();
}
