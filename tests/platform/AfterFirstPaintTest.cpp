#include "platform/AfterFirstPaint.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

void turnLoop(int times)
{
    for (int i = 0; i < times; ++i)
        QCoreApplication::processEvents();
}

// A step held back at start runs once, after a window has painted, and never before:
// nothing runs while windows only exist or are hidden, and a later paint runs it no more.
TEST(AfterFirstPaint, RunsOnceAfterTheFirstWindowPaints)
{
    int runs = 0;
    platform::RunAfterFirstPaint([&runs] { ++runs; });
    QWidget hidden;
    hidden.resize(100, 50);
    turnLoop(5);
    EXPECT_EQ(runs, 0);

    QWidget window;
    window.resize(100, 50);
    window.show();
    QElapsedTimer waited;
    waited.start();
    while (runs == 0 && waited.elapsed() < 5000)
        turnLoop(1);
    EXPECT_EQ(runs, 1);

    window.update();
    QWidget second;
    second.show();
    turnLoop(10);
    EXPECT_EQ(runs, 1);
}

} // namespace
