#pragma once

#include "service_types.h"

#include <optional>

namespace lv::testservice {

// The benchmarks' route: one fixed envelope, the same bytes for every request
// on its path, answered before any header, signature or nonce check, so that a
// signed client call and a bare request cost the service alike.
inline constexpr char kBenchPath[] = "/bench/fixed"; // below the API base

// The fixed answer when the request is for the bench route.
std::optional<HttpAnswer> benchAnswer(const LoggedRequest &request);

} // namespace lv::testservice
