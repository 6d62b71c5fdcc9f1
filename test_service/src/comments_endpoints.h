#pragma once

namespace lv::testservice {

class TestService;

// The comments of titles (of the sample catalogue and of the content sample):
// GET "/content/{id}/comments" (public; a bearer token adds the user's own
// comments and votes), POST "/content/{id}/comments", PATCH and DELETE
// "/comments/{id}" and PUT "/comments/{id}/vote" (signed in). Titles 1001 and
// the content sample's film start with 25 comments with replies, ratings and
// votes; the ended series and title 1003 take no new comments. New comments
// wait for moderation (status "pending").
void addCommentsEndpoints(TestService &service);

} // namespace lv::testservice
