// The stand-in server's request log holds the query of every request, the devices' identifiers among them:
// it is the user's alone whatever the umask it was started with.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "tests/support/AppServer.h"

TEST(AppServerRequestLog, IsTheUsersAloneWhateverTheUmask) {
    const mode_t mask = ::umask(0);
    AppServer server;
    ::umask(mask);
    struct stat entry {};
    ASSERT_EQ(::stat(server.logPath().c_str(), &entry), 0);
    EXPECT_EQ(entry.st_mode & 07777, 0600u);
}
