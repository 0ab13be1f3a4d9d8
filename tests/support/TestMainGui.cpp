#include <QApplication>
#include <gtest/gtest.h>

#include "TestEnvironment.h"

int main(int argc, char **argv)
{
    testing::InitGoogleTest(&argc, argv);
    // Window tests draw offscreen unless the caller chose a real display (Xvfb end-to-end runs).
    ApplyTestEnvironment();
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
