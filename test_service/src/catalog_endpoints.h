#pragma once

namespace lv::testservice {

class TestService;

// The catalogue over the sample catalogue (catalogue_sample.h), all public:
// GET "/catalog" (filtered, sorted, paged titles), GET "/catalog/filters" (the
// filter panel with option counts), GET "/search", GET "/search/trending"
// (texts of searches sent with "track"), GET "/people/{id}" and
// GET "/people/{id}/credits".
void addCatalogEndpoints(TestService &service);

} // namespace lv::testservice
