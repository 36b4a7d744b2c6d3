#include <gtest/gtest.h>

#include KESTREL_KIT_HEADER

// Every test program shares this main but links only its own library and those below it; the program
// defines KESTREL_KIT_HEADER and KESTREL_KIT_REGISTER, the header and the registration function of the
// kit it tests, which registers the classes of that kit and of every kit it links, as the program does
// (the platform's registration gives URL reads the HTTP client).
int main(int argc, char** argv) {
    KESTREL_KIT_REGISTER();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
