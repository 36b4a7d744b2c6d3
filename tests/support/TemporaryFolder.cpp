/*
 * Makes a unique folder with mkdtemp, then at destruction gives every subfolder owner permissions
 * again so that remove_all can enter it, ignoring all errors.
 */
#include "tests/support/TemporaryFolder.h"

#include <stdlib.h>

#include <filesystem>

TemporaryFolder::TemporaryFolder() {
    char pattern[] = "/tmp/kestrel-test-XXXXXX";
    // mkdtemp fills in the X's in place; when it fails, path_ stays empty and the destructor does
    // nothing.
    path_ = ::mkdtemp(pattern) ? pattern : "";
}

TemporaryFolder::~TemporaryFolder() {
    std::error_code ignored;
    if (path_.empty()) return;
    // Folders a test made unwritable are opened again first.
    for (auto it = std::filesystem::recursive_directory_iterator(path_, ignored);
         it != std::filesystem::recursive_directory_iterator(); it.increment(ignored)) {
        if (it->is_directory(ignored)) {
            std::filesystem::permissions(it->path(), std::filesystem::perms::owner_all,
                                         std::filesystem::perm_options::add, ignored);
        }
    }
    std::filesystem::remove_all(path_, ignored);
}
