#include <QApplication>

#include <gtest/gtest.h>

int main(int argc, char **argv)
{
    // The picture needs OpenGL, which the offscreen platform cannot give a widget.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "xcb");
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
