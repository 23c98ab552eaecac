#include <gtest/gtest.h>

#include <QGuiApplication>

// For logic tests that lay out pages: fonts need a QGuiApplication, windows do not come into it.
int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
