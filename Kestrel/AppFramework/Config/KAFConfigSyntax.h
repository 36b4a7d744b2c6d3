// The key-path and reference syntax of the configuration, shared by the configuration's source files.
#pragma once

#include <string_view>

namespace kaf_config {

inline constexpr std::string_view kSeparator = ".";
inline constexpr std::string_view kDoubleSeparator = "..";
inline constexpr std::string_view kInfoReferenceOpening = "$${";
inline constexpr std::string_view kReferenceOpening = "${";
inline constexpr std::string_view kReferenceClosing = "}";

}  // namespace kaf_config
