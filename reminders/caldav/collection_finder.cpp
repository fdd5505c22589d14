/*
 * Discovers the to-do collections by chaining PROPFINDs that share one Search. lookAt asks for a
 * resource at depth 0 and, by what it turns out to be, ends with it, lists the calendar home
 * through listHome at depth 1, follows the current-user principal, or falls back once to
 * /.well-known/caldav resolved from the start address. propfind counts each hop against mostSteps,
 * sends through the client and parses the answer on a worker, then runs the next step back on the
 * client's thread. Each callback captures the shared Search, which keeps it alive between hops.
 */
#include "reminders/caldav/collection_finder.h"

#include "reminders/caldav/dav_requests.h"
#include "reminders/caldav/multistatus.h"
#include "reminders/caldav/url_policy.h"

#include <memory>

namespace zaz::caldav {

namespace {

// Principal, home, well-known and one more hop are all any server needs.
constexpr int mostSteps = 6;

// Shared by every step of one discovery; the client and the tasks are borrowed, not owned.
struct Search {
    WebDavClient *client = nullptr;
    WorkerTasks *tasks = nullptr;
    std::function<void(CalDavDiscoveryResult)> done;
    QUrl start;
    // Limits the well-known fallback to one try: a second reports the NotCalDav failure.
    bool triedWellKnown = false;
    int steps = 0;
};

void propfind(std::shared_ptr<Search> search, const QUrl &url, QByteArray depth,
    std::function<void(std::shared_ptr<Search>, const QUrl &url, Multistatus)> then);

QColor colorOf(const QString &text)
{
    // Apple's calendar-color is "#RRGGBBAA"; QColor reads nine characters as "#AARRGGBB".
    const QColor color = QColor::fromString(text.size() == 9 ? QStringView(text).first(7) : QStringView(text));
    // Example: "#FF8800CC" is read as "#FF8800", and text that is no colour gives an invalid
    // QColor.
    return color.isValid() ? color : QColor();
}

bool holdsTodos(const DavResource &resource)
{
    // A collection that names no components takes every kind.
    return resource.isCalendar && (resource.components.isEmpty() || resource.components.contains(u"VTODO"_qs));
}

CalDavCollection collectionOf(const QUrl &url, const DavResource &resource)
{
    QString name = resource.displayName;
    // Without a display name, a segment of the path is used, then the whole URL.
    if (name.isEmpty())
        name = url.path().section(u'/', -2, -2, QString::SectionSkipEmpty);
    if (name.isEmpty())
        name = url.toString();
    return {url, name, colorOf(resource.color)};
}

void listHome(std::shared_ptr<Search> search, const QUrl &home)
{
    // Depth 1 answers for the home and each child: only calendars that take VTODO and lie on the
    // same origin are kept, and an empty list is still a success.
    propfind(std::move(search), home, "1", [](std::shared_ptr<Search> search, const QUrl &url, Multistatus answer) {
        QList<CalDavCollection> collections;
        for (const DavResource &resource : std::as_const(answer.resources)) {
            // One on another server could never be used with this account's password.
            const QUrl collection = resolvedHref(url, resource.href);
            if (holdsTodos(resource) && isSameOrigin(collection, url))
                collections.append(collectionOf(collection, resource));
        }
        search->done(std::move(collections));
    });
}

void lookAt(std::shared_ptr<Search> search, const QUrl &at);

void tryWellKnown(std::shared_ptr<Search> search)
{
    if (search->triedWellKnown) {
        search->done(
            CalDavFailure{CalDavFailureKind::NotCalDav, u"このアドレスにリマインダーのカレンダーが見つかりません"_qs});
        return;
    }
    search->triedWellKnown = true;
    lookAt(search, search->start.resolved(QUrl(u"/.well-known/caldav"_qs)));
}

void lookAt(std::shared_ptr<Search> search, const QUrl &at)
{
    propfind(std::move(search), at, "0", [](std::shared_ptr<Search> search, const QUrl &url, Multistatus answer) {
        // An answer naming no resource gives no clue where to go next.
        if (answer.resources.isEmpty()) {
            tryWellKnown(std::move(search));
            return;
        }
        const DavResource &resource = answer.resources.first();
        // A calendar ends the search even when it takes no to-dos, giving an empty list rather
        // than a failure.
        if (resource.isCalendar) {
            QList<CalDavCollection> collections;
            if (holdsTodos(resource))
                collections.append(collectionOf(url, resource));
            search->done(std::move(collections));
        } else if (!resource.calendarHomeSet.isEmpty()) {
            listHome(std::move(search), resolvedHref(url, resource.calendarHomeSet));
        } else if (!resource.currentUserPrincipal.isEmpty()) {
            const QUrl principal = resolvedHref(url, resource.currentUserPrincipal);
            // A principal that names the address just asked would only be asked again.
            if (principal == url)
                tryWellKnown(std::move(search));
            else
                lookAt(std::move(search), principal);
        } else {
            tryWellKnown(std::move(search));
        }
    });
}

void propfind(std::shared_ptr<Search> search, const QUrl &url, QByteArray depth,
    std::function<void(std::shared_ptr<Search>, const QUrl &url, Multistatus)> then)
{
    // The count rises before each request, so with mostSteps at 6 the seventh request is refused.
    if (++search->steps > mostSteps) {
        search->done(
            CalDavFailure{CalDavFailureKind::NotCalDav, u"このアドレスにリマインダーのカレンダーが見つかりません"_qs});
        return;
    }
    WebDavRequest request{"PROPFIND", url,
        {{"Depth", std::move(depth)}, {"Content-Type", "application/xml; charset=utf-8"}},
        dav_body::discoveryPropfind()};
    search->client->send(std::move(request), [search, then = std::move(then)](WebDavResponse response) mutable {
        if (response.failure) {
            search->done(std::move(*response.failure));
            return;
        }
        // Refused credentials and server errors end the search with that status's failure instead
        // of trying the well-known address.
        if (response.status == 401 || response.status == 403 || response.status >= 500) {
            search->done(*failureForStatus(response.status));
            return;
        }
        // Not a DAV resource here: the well-known address may still lead to one.
        if (response.status != 207) {
            tryWellKnown(std::move(search));
            return;
        }
        // A home of many calendars answers at length: read off the interface thread.
        search->tasks->run<std::optional<Multistatus>>(
            [body = std::move(response.body)](const StopRequest &) { return readMultistatus(body); },
            [search, then, url = response.url](std::optional<Multistatus> answer) mutable {
                if (!answer) {
                    search->done(malformedAnswer());
                    return;
                }
                then(std::move(search), url, std::move(*answer));
            });
    });
}

} // namespace

QUrl resolvedHref(const QUrl &base, const QString &href)
{
    return base.resolved(QUrl(href));
}

CalDavFailure malformedAnswer()
{
    return {CalDavFailureKind::Malformed, u"サーバーの応答を読めませんでした"_qs};
}

void findTodoCollections(
    WebDavClient &client, WorkerTasks &tasks, const QUrl &start, std::function<void(CalDavDiscoveryResult)> done)
{
    // Held by shared pointer so that the chain of callbacks keeps it alive after this returns.
    auto search = std::make_shared<Search>();
    search->client = &client;
    search->tasks = &tasks;
    search->done = std::move(done);
    search->start = start;
    lookAt(search, start);
}

} // namespace zaz::caldav
