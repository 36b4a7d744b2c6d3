#include <gtest/gtest.h>

#include <cstdlib>

#include KESTREL_KIT_HEADER

// Every test program shares this main but links only its own library and those below it; the program
// defines KESTREL_KIT_HEADER and KESTREL_KIT_REGISTER, the header and the registration function of the
// kit it tests, which registers the classes of that kit and of every kit it links, as the program does
// (the platform's registration gives URL reads the HTTP client).
// A death test that must see what a class does before anything registered it sets
// KESTREL_TEST_UNREGISTERED in the environment that its child process inherits.
int main(int argc, char** argv) {
    if (!std::getenv("KESTREL_TEST_UNREGISTERED")) KESTREL_KIT_REGISTER();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
