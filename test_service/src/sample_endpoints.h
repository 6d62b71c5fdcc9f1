#pragma once

namespace lv::testservice {

class TestService;

// Small sample endpoints for tests that need any answer of the right shape:
// GET "/home" (public, a page of rows with pagination).
void addSampleEndpoints(TestService &service);

} // namespace lv::testservice
