/*
 * Talks to the desktop's Secret Service over D-Bus to read, store and delete secrets kept as
 * QtKeychain items. Each public call first opens or reuses a "plain" session, then searches by
 * item attributes. Locked items are unlocked through the service's Unlock method, and the user
 * prompt it returns is shown and waited for in a local event loop. Every bus step goes through
 * call(), which records the status of the most recent failed step in m_lastStatus so that
 * failure() can report it.
 */
#include "platform/keychain/secret_service/secret_service_client.h"

#include "platform/keychain/dbus_steps.h"

#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusVariant>
#include <QEventLoop>
#include <QTimer>

#include <mutex>

using namespace Qt::StringLiterals;

namespace zaz {

namespace {

const QString serviceName = QStringLiteral("org.freedesktop.secrets");
const QString servicePath = QStringLiteral("/org/freedesktop/secrets");
const QString serviceInterface = QStringLiteral("org.freedesktop.Secret.Service");
const QString collectionInterface = QStringLiteral("org.freedesktop.Secret.Collection");
const QString itemInterface = QStringLiteral("org.freedesktop.Secret.Item");
const QString promptInterface = QStringLiteral("org.freedesktop.Secret.Prompt");
const QString sessionInterface = QStringLiteral("org.freedesktop.Secret.Session");
// The object path "/" stands for no object. It means no prompt is needed, no collection is behind
// an alias, or the result must come from a prompt.
const QString noPrompt = QStringLiteral("/");

// The secret as the service passes it: (oayays).
struct SecretValue {
    QDBusObjectPath session;
    QByteArray parameters;
    QByteArray value;
    QString contentType;
};

// Writes the fields in the (oayays) order that the service expects. The same order must hold in
// the reader below.
QDBusArgument &operator<<(QDBusArgument &argument, const SecretValue &secret)
{
    argument.beginStructure();
    argument << secret.session << secret.parameters << secret.value << secret.contentType;
    argument.endStructure();
    return argument;
}

const QDBusArgument &operator>>(const QDBusArgument &argument, SecretValue &secret)
{
    argument.beginStructure();
    argument >> secret.session >> secret.parameters >> secret.value >> secret.contentType;
    argument.endStructure();
    return argument;
}

} // namespace

} // namespace zaz

// This sits at global scope, as the macro requires, so that QVariant and qDBusRegisterMetaType can
// carry SecretValue.
Q_DECLARE_METATYPE(zaz::SecretValue)

namespace zaz {

namespace {

// Clients are made on conversation threads. call_once registers the D-Bus types exactly once,
// however many clients start at the same time.
void registerTypes()
{
    static std::once_flag once;
    std::call_once(once, [] {
        qDBusRegisterMetaType<SecretValue>();
        qDBusRegisterMetaType<QMap<QString, QString>>();
    });
}

// The item's attributes, as QtKeychain writes them.
QMap<QString, QString> itemAttributes(const QString &service, const QString &account)
{
    // SearchItems matches the items that carry all of the given attributes. Leaving out "type"
    // therefore matches both kinds: remove("svc", "me") finds the base64 item and the plaintext
    // item alike.
    return {{QStringLiteral("server"), service}, {QStringLiteral("user"), account}};
}

QMap<QString, QString> itemAttributes(const QString &service, const QString &account, const QString &type)
{
    QMap<QString, QString> attributes = itemAttributes(service, account);
    attributes.insert(QStringLiteral("type"), type);
    return attributes;
}

// Only the Secret Service's own IsLocked and NoSuchObject errors are mapped here. Every other
// error name is left to busErrorStatus().
SystemKeychainStatus statusOf(const QDBusMessage &reply)
{
    const QString name = reply.errorName();
    if (name == QLatin1String("org.freedesktop.Secret.Error.IsLocked"))
        return SystemKeychainStatus::Locked;
    if (name == QLatin1String("org.freedesktop.Secret.Error.NoSuchObject"))
        return SystemKeychainStatus::NotFound;
    return busErrorStatus(reply);
}

// Hears a prompt's Completed signal on the conversation's thread.
class PromptWatch : public QObject {
    Q_OBJECT
public:
    // This stays empty until Completed arrives, so an empty value means the prompt never answered.
    std::optional<bool> dismissed;
    QVariant result;

signals:
    void ended();

public slots:
    void completed(bool wasDismissed, const QDBusVariant &value)
    {
        dismissed = wasDismissed;
        result = value.variant();
        emit ended();
    }
};

} // namespace

// The types must be registered before any message marshals or unmarshals a SecretValue or an
// attribute map.
SecretServiceClient::SecretServiceClient(QDBusConnection bus) : m_bus(std::move(bus))
{
    registerTypes();
}

SecretServiceClient::~SecretServiceClient()
{
    // Close is sent without waiting for an answer, so destruction never blocks on the bus.
    if (m_session)
        m_bus.send(QDBusMessage::createMethodCall(serviceName, m_session->path(), sessionInterface, u"Close"_s));
}

QDBusMessage SecretServiceClient::call(
    const QString &path, const QString &interface, const QString &method, const QVariantList &args)
{
    QDBusMessage message = QDBusMessage::createMethodCall(serviceName, path, interface, method);
    message.setArguments(args);
    const QDBusMessage reply = callAndWait(m_bus, message, stepWait);
    // Only error replies update m_lastStatus. A later success leaves the previous failure in
    // place, and before any failure the status is Other.
    if (reply.type() == QDBusMessage::ErrorMessage)
        m_lastStatus = statusOf(reply);
    return reply;
}

std::optional<QDBusObjectPath> SecretServiceClient::openSession()
{
    // The session is opened at most once per client and reused for every later step.
    if (m_session)
        return m_session;
    const QDBusMessage reply = call(
        servicePath, serviceInterface, u"OpenSession"_s, {u"plain"_s, QVariant::fromValue(QDBusVariant(QString()))});
    if (isReply(reply, "vo"_L1))
        m_session = argumentAt<QDBusObjectPath>(reply, 1);
    return m_session;
}

std::optional<SecretServiceClient::Found> SecretServiceClient::search(const Attributes &attributes)
{
    const QDBusMessage reply = call(servicePath, serviceInterface, u"SearchItems"_s, {QVariant::fromValue(attributes)});
    // The reply holds two lists: the matching unlocked items first, then the locked ones.
    if (!isReply(reply, "aoao"_L1))
        return std::nullopt;
    return Found{argumentAt<QList<QDBusObjectPath>>(reply, 0), argumentAt<QList<QDBusObjectPath>>(reply, 1)};
}

// Items that are there but locked are unlocked (asking the user if need be) and looked
// up again; `unlocked` tells whether that was refused.
std::optional<SecretServiceClient::Found> SecretServiceClient::searchUnlocking(
    const Attributes &attributes, Unlocked *unlocked)
{
    *unlocked = Unlocked::Yes;
    std::optional<Found> found = search(attributes);
    // There is nothing to unlock, so the first result stands.
    if (!found || found->locked.isEmpty())
        return found;
    *unlocked = unlock(found->locked);
    // On Refused or Failed, the first search is returned unchanged, and its locked list tells the
    // caller what stayed locked.
    if (*unlocked != Unlocked::Yes)
        return found;
    return search(attributes);
}

SecretServiceClient::Unlocked SecretServiceClient::unlock(const QList<QDBusObjectPath> &objects)
{
    const QDBusMessage reply = call(servicePath, serviceInterface, u"Unlock"_s, {QVariant::fromValue(objects)});
    if (!isReply(reply, "aoo"_L1))
        return Unlocked::Failed;
    // When the service unlocked every object at once, no prompt is needed. For example, two
    // objects passed in and two returned means Yes.
    if (argumentAt<QList<QDBusObjectPath>>(reply, 0).size() == objects.size())
        return Unlocked::Yes;
    return prompt(argumentAt<QDBusObjectPath>(reply, 1)) ? Unlocked::Yes : Unlocked::Refused;
}

std::optional<QVariant> SecretServiceClient::prompt(const QDBusObjectPath &path)
{
    // There is no prompt to show, which counts as success with an empty result.
    if (path.path() == noPrompt || path.path().isEmpty())
        return QVariant();
    PromptWatch watch;
    // The subscription is made before Prompt is called, so that a Completed signal sent right away
    // is not missed.
    if (!m_bus.connect(
            serviceName, path.path(), promptInterface, u"Completed"_s, &watch, SLOT(completed(bool, QDBusVariant))))
        return std::nullopt;
    QEventLoop loop;
    QObject::connect(&watch, &PromptWatch::ended, &loop, &QEventLoop::quit);
    // No window of ours to attach the prompt to.
    const QDBusMessage shown = call(path.path(), promptInterface, u"Prompt"_s, {QString()});
    // The loop runs only when Prompt was accepted and no answer has been heard yet. The timer ends
    // the wait after promptWait if the user never answers.
    if (shown.type() == QDBusMessage::ReplyMessage && !watch.dismissed) {
        QTimer::singleShot(promptWait, &loop, &QEventLoop::quit);
        loop.exec();
    }
    m_bus.disconnect(
        serviceName, path.path(), promptInterface, u"Completed"_s, &watch, SLOT(completed(bool, QDBusVariant)));
    // A prompt left unanswered is withdrawn, so it does not stay on the user's screen.
    if (!watch.dismissed)
        m_bus.send(QDBusMessage::createMethodCall(serviceName, path.path(), promptInterface, u"Dismiss"_s));
    // A timeout, a failed Prompt call and a dismissal all report DeniedByUser.
    if (!watch.dismissed || *watch.dismissed) {
        m_lastStatus = SystemKeychainStatus::DeniedByUser;
        return std::nullopt;
    }
    return watch.result;
}

std::optional<QDBusObjectPath> SecretServiceClient::defaultCollection()
{
    const QDBusMessage alias = call(servicePath, serviceInterface, u"ReadAlias"_s, {u"default"_s});
    if (!isReply(alias, "o"_L1))
        return std::nullopt;
    const QDBusObjectPath path = argumentAt<QDBusObjectPath>(alias, 0);
    // A real path means the alias already names a collection.
    if (path.path() != noPrompt)
        return path;
    // A keyring without a default collection (a new account): make one, as the user's
    // other programs would.
    const QVariantMap properties{{u"org.freedesktop.Secret.Collection.Label"_s, u"Default keyring"_s}};
    // The "default" argument sets the alias, so the next ReadAlias finds this collection.
    const QDBusMessage made = call(servicePath, serviceInterface, u"CreateCollection"_s, {properties, u"default"_s});
    if (!isReply(made, "oo"_L1))
        return std::nullopt;
    const QDBusObjectPath collection = argumentAt<QDBusObjectPath>(made, 0);
    if (collection.path() != noPrompt)
        return collection;
    const std::optional<QVariant> result = prompt(argumentAt<QDBusObjectPath>(made, 1));
    if (!result)
        return std::nullopt;
    // The prompt's result carries the path of the collection it created.
    return qvariant_cast<QDBusObjectPath>(*result);
}

Keychain::Result SecretServiceClient::failure() const
{
    return systemKeychainFailure(m_lastStatus);
}

Keychain::Result SecretServiceClient::read(const QString &service, const QString &account)
{
    // GetSecret needs the session path, so a failure to open a session ends the read.
    if (!openSession())
        return failure();
    // Binary secrets first, as QtKeychain reads them back.
    for (const QString &type : {u"base64"_s, u"plaintext"_s}) {
        Unlocked unlocked = Unlocked::Yes;
        const std::optional<Found> found = searchUnlocking(itemAttributes(service, account, type), &unlocked);
        // Refused is not handled here. An item that stayed locked is caught below through an empty
        // unlocked list.
        if (!found || unlocked == Unlocked::Failed)
            return failure();
        // No item of this type exists, so the next type is tried.
        if (found->unlocked.isEmpty() && found->locked.isEmpty())
            continue;
        // The item is there, in a keyring that stayed locked (nobody to type its password, or
        // the prompt dismissed): that is no missing item, and no reason to make a new one.
        if (found->unlocked.isEmpty())
            return lockedKeychainFailure();
        const QDBusMessage reply =
            call(found->unlocked.first().path(), itemInterface, u"GetSecret"_s, {QVariant::fromValue(*m_session)});
        if (!isReply(reply, "(oayays)"_L1))
            return failure();
        const QByteArray value = argumentAt<SecretValue>(reply, 0).value;
        // A secret larger than largestServiceSecret is reported as Other.
        if (value.size() > largestServiceSecret)
            return systemKeychainFailure(SystemKeychainStatus::Other);
        if (type == QLatin1String("plaintext"))
            return {Keychain::Outcome::Ok, 0, value};
        // Malformed base64 makes the read fail instead of returning partial bytes.
        const auto decoded = QByteArray::fromBase64Encoding(value, QByteArray::AbortOnBase64DecodingErrors);
        if (!decoded)
            return failure();
        return {Keychain::Outcome::Ok, 0, *decoded};
    }
    // Neither type was found, so the outcome is NotFound with its status code.
    return {Keychain::Outcome::NotFound, int(SystemKeychainStatus::NotFound), {}};
}

Keychain::Result SecretServiceClient::add(const QString &service, const QString &account, const QByteArray &secret)
{
    if (!openSession())
        return failure();
    const std::optional<QDBusObjectPath> collection = defaultCollection();
    if (!collection)
        return failure();
    QMap<QString, QString> attributes = itemAttributes(service, account, u"base64"_s);
    // The schema attribute matches what QtKeychain writes, but it is not part of the search
    // attributes.
    attributes.insert(u"xdg:schema"_s, u"org.qt.keychain"_s);
    const QVariantMap properties{{u"org.freedesktop.Secret.Item.Label"_s, service},
        {u"org.freedesktop.Secret.Item.Attributes"_s, QVariant::fromValue(attributes)}};
    const SecretValue value{*m_session, {}, secret.toBase64(), u"text/plain"_s};
    // The final true asks the service to replace an existing item with the same attributes.
    const QVariantList args{properties, QVariant::fromValue(value), true};
    QDBusMessage reply = call(collection->path(), collectionInterface, u"CreateItem"_s, args);
    // A locked collection is unlocked, and CreateItem is tried once more.
    if (reply.type() == QDBusMessage::ErrorMessage && statusOf(reply) == SystemKeychainStatus::Locked) {
        const Unlocked unlocked = unlock({*collection});
        if (unlocked == Unlocked::Refused)
            return lockedKeychainFailure();
        if (unlocked == Unlocked::Failed)
            return failure();
        reply = call(collection->path(), collectionInterface, u"CreateItem"_s, args);
    }
    if (!isReply(reply, "oo"_L1))
        return failure();
    // An item path of "/" means the item is created only after the user answers the prompt in
    // argument 1.
    if (argumentAt<QDBusObjectPath>(reply, 0).path() == noPrompt && !prompt(argumentAt<QDBusObjectPath>(reply, 1)))
        return failure();
    // The new item replaced one of the same type only: a text item of the same service and
    // account would still answer QtKeychain.
    removeItems(itemAttributes(service, account, u"plaintext"_s));
    return {Keychain::Outcome::Ok, 0, {}};
}

Keychain::Result SecretServiceClient::remove(const QString &service, const QString &account)
{
    // Without a type attribute, base64 and plaintext items are both removed.
    return removeItems(itemAttributes(service, account));
}

Keychain::Result SecretServiceClient::removeItems(const Attributes &attributes)
{
    Unlocked unlocked = Unlocked::Yes;
    // If nothing matches, the result is empty lists and Ok.
    const std::optional<Found> found = searchUnlocking(attributes, &unlocked);
    if (!found || unlocked == Unlocked::Failed)
        return failure();
    if (unlocked == Unlocked::Refused)
        return lockedKeychainFailure();
    for (const QDBusObjectPath &item : found->unlocked) {
        const QDBusMessage reply = call(item.path(), itemInterface, u"Delete"_s, {});
        // An item deleted by someone else between the search and the Delete is skipped.
        if (reply.type() == QDBusMessage::ErrorMessage && statusOf(reply) == SystemKeychainStatus::NotFound)
            continue; // gone meanwhile
        // Delete answers with a prompt path, which is "/" when no confirmation is needed.
        if (!isReply(reply, "o"_L1) || !prompt(argumentAt<QDBusObjectPath>(reply, 0)))
            return failure();
    }
    return {Keychain::Outcome::Ok, 0, {}};
}

} // namespace zaz

#include "secret_service_client.moc"
