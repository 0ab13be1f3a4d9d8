/*
 * Runs the gtest cases of a windowless test binary inside a QCoreApplication.
 */
#include <QCoreApplication>
#include <gtest/gtest.h>

#include "TestEnvironment.h"

int main(int argc, char **argv)
{
    testing::InitGoogleTest(&argc, argv);
    ApplyTestEnvironment();
    QCoreApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
