#pragma once

namespace lv::testservice {

class TestService;
struct Call;
struct Reply;

// The home feed and the topics over the sample catalogue, all public:
// GET "/home" (three pages of rows of every kind, one of a kind this client
// does not know; a continue-watching row when a bearer token comes along),
// GET "/topics" (the topic groups) and GET "/topics/{slug}" (a topic's header
// and two pages of rows; slugs include Persian text, a slash and a slug that is
// itself percent-encoded text).
void addFeedEndpoints(TestService &service);

// GET "/home" itself, for tests that answer some pages otherwise.
Reply homePage(const Call &call);
// Rows per home page (4 unless set; 0 restores it): one row per page gives a
// first page that does not fill the view.
void setHomeRowsPerPage(int rows);

} // namespace lv::testservice
