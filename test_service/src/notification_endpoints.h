#pragma once

namespace lv::testservice {

class TestService;

// The in-app notifications: GET "/notifications" (pages of 10, newest first) and
// GET "/notifications/unread-count" (public; a bearer token adds the user's
// unread state), POST "/notifications/seen" (signed in). There are 30
// notifications with every severity and action kind; each user starts having
// seen those up to id 24.
void addNotificationEndpoints(TestService &service);

} // namespace lv::testservice
