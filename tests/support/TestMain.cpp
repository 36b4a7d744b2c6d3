#include <gtest/gtest.h>

#include "Platform/Foundation/Foundation.h"

int main(int argc, char** argv) {
    registerFoundationClasses();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
