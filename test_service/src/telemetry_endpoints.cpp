/*
 * Takes telemetry uploads into an inbox object that callers can read back and script. The route
 * handler validates the body first, then builds a batch record, takes the next scripted answer if
 * there is one, stores the batch and replies. A malformed body leaves no trace in the inbox and
 * uses up no scripted answer. The inbox is a named child of the service, so the endpoint has to be
 * added before the inbox is looked up.
 */
#include "telemetry_endpoints.h"

#include "service_texts.h"
#include "test_service.h"

#include <QJsonDocument>

namespace lv::testservice {

namespace {

constexpr int kMaxEventsPerBatch = 100;

Reply invalidBatch(const QString &field)
{
    return Reply::failure(400, QStringLiteral("telemetry_invalid_batch"), texts::badRequest(),
                          QStringLiteral("NONE"), {{QStringLiteral("field"), field}});
}

// The first member of the body that makes the batch unusable, or empty.
QString invalidField(const QJsonObject &body)
{
    // The first failing check decides the reported field, so a body wrong in several places names
    // only one: install_id, then device, then events.
    const QJsonValue installId = body.value(QStringLiteral("install_id"));
    if (!installId.isString() || installId.toString().isEmpty())
        return QStringLiteral("install_id");
    if (!body.value(QStringLiteral("device")).isObject())
        return QStringLiteral("device");
    const QJsonValue events = body.value(QStringLiteral("events"));
    // 100 events pass, while 101 or an empty array are refused.
    if (!events.isArray() || events.toArray().isEmpty() || events.toArray().size() > kMaxEventsPerBatch)
        return QStringLiteral("events");
    for (const QJsonValue &event : events.toArray()) {
        const QJsonObject e = event.toObject();
        if (!event.isObject() || !e.value(QStringLiteral("type")).isString()
            || !e.value(QStringLiteral("at")).isString())
            return QStringLiteral("events");
    }
    return {};
}

} // namespace

QList<TelemetryBatch> TelemetryInbox::accepted() const
{
    QList<TelemetryBatch> out;
    for (const TelemetryBatch &batch : batches)
        if (batch.accepted)
            out << batch;
    return out;
}

int TelemetryInbox::acceptedEvents() const
{
    int count = 0;
    // An accepted batch of 3 events, a refused one of 2 and an accepted one of 4 give 7.
    for (const TelemetryBatch &batch : batches)
        if (batch.accepted)
            count += int(batch.events.size());
    return count;
}

void addTelemetryEndpoints(TestService &service)
{
    auto *inbox = new TelemetryInbox(&service);
    inbox->setObjectName(QStringLiteral("telemetryInbox"));
    service.route("POST", QStringLiteral("/telemetry"), [inbox](const Call &call) {
        const QString field = invalidField(call.body);
        if (!field.isEmpty())
            return invalidBatch(field);
        TelemetryBatch batch;
        batch.installId = call.body.value(QStringLiteral("install_id")).toString();
        batch.device = call.body.value(QStringLiteral("device")).toObject();
        batch.events = call.body.value(QStringLiteral("events")).toArray();
        batch.body = call.request.body;
        batch.authorization = call.request.header("Authorization");
        const Reply scripted = inbox->nextReplies.isEmpty() ? Reply::ok() : inbox->nextReplies.takeFirst();
        // A scripted plain success counts as acceptance and gets the usual count below, so its own
        // data is not sent.
        const bool accept = !scripted.held && !scripted.raw && scripted.success;
        batch.accepted = accept;
        // Stored before the scripted answer returns, so a held or failed upload still appears in
        // batches, with accepted false.
        inbox->batches << batch;
        if (!accept)
            return scripted;
        return Reply::ok(QJsonObject{{QStringLiteral("accepted"), batch.events.size()}});
    });
}

TelemetryInbox &telemetryInbox(TestService &service)
{
    auto *inbox = service.findChild<TelemetryInbox *>(QStringLiteral("telemetryInbox"),
                                                      Qt::FindDirectChildrenOnly);
    if (!inbox)
        qFatal("the test service has no telemetry endpoint");
    return *inbox;
}

} // namespace lv::testservice
