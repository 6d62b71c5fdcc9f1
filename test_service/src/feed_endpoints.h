#pragma once

#include <QJsonArray>

namespace lv::testservice {

class TestService;
struct Call;
struct Reply;

// The home feed and the topics over the sample catalogue, all public:
// GET "/home" (three pages of rows of every kind, one of a kind this client
// does not know; a continue-watching row when a bearer token comes along: the
// titles its user has in progress, then two standing sample entries),
// GET "/topics" (the topic groups) and GET "/topics/{slug}" (a topic's header
// and two pages of rows; slugs include Persian text, a slash and a slug that is
// itself percent-encoded text).
void addFeedEndpoints(TestService &service);

// GET "/home" itself, for tests that answer some pages otherwise (the
// continue-watching row with the standing entries alone).
Reply homePage(const Call &call);
// The same with a signed-in caller's titles in progress (GET "/me/history"'s
// items) at the start of the continue-watching row.
Reply homePageFor(const Call &call, const QJsonArray &ownItems);
// Rows per home page (4 unless set; 0 restores it): one row per page gives a
// first page that does not fill the view.
void setHomeRowsPerPage(int rows);

} // namespace lv::testservice
