#pragma once

#include "service_types.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QObject>

namespace lv::testservice {

class TestService;

// One upload as the service received it.
struct TelemetryBatch
{
    QString installId;
    QJsonObject device;
    QJsonArray events;
    QByteArray body;          // as sent, for member order
    QByteArray authorization; // the "Authorization" header, empty when none
    bool accepted = false;    // answered with success (not refused or scripted away)
};

// What POST "/telemetry" has received, and how it answers the next batches.
class TelemetryInbox : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    QList<TelemetryBatch> batches; // every well-formed batch, oldest first
    // Answers for the next well-formed batches, in order, instead of accepting
    // them (a failure, Reply::hold(), a raw answer).
    QList<Reply> nextReplies;

    QList<TelemetryBatch> accepted() const;
    int acceptedEvents() const;
};

// POST "/telemetry" (public; the access token goes along when signed in): body
// {"install_id": text, "device": object, "events": 1 to 100 objects with "type"
// and "at"}. Accepts with {"accepted": count}; a malformed batch is refused for
// good with 400.
void addTelemetryEndpoints(TestService &service);

// The inbox of a service's telemetry endpoint.
TelemetryInbox &telemetryInbox(TestService &service);

} // namespace lv::testservice
