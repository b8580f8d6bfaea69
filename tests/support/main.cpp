#include <gtest/gtest.h>

#include "daemon/DaemonControl.h"
#include "imsframework/LocalLogBuffer.h"

int main(int argc, char** argv) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    testing::InitGoogleTest(&argc, argv);
    setLogBuffInst(LocalLogBuffer::getInst());
    return RUN_ALL_TESTS();
}
