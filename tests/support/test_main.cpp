// Entry of every test executable: a real QApplication (offscreen unless told otherwise) in a
// process with folders of its own (support/test_process.h), whose modal windows wait for an
// answer a bounded time (support/modal_deadline.h).
#include "support/modal_deadline.h"
#include "support/test_process.h"

#include <QApplication>
#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    TestProcessFolders folders;
    QApplication app(argc, argv);
    const ModalLoopWatch modal_loops;
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
