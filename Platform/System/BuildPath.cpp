/*
 * Answers the environment variable's value when it is set and non-empty, else the built-in path.
 */
#include "Platform/System/BuildPath.h"

#include <cstdlib>

std::string buildPath(const char* variable, const char* builtIn) {
    if (const char* value = std::getenv(variable); value && *value) return value;
    return builtIn ? builtIn : "";
}
