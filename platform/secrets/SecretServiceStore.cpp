#include "secrets/SecretServiceStore.h"

#include <libsecret/secret.h>
#include <sodium.h>
#include <sys/stat.h>

#include <QByteArray>
#include <cstring>

namespace secrets::secret_service {

namespace {

// Long enough for a keyring daemon that the bus starts on demand; short enough that a
// wedged one only delays the settings window. A prompt to unlock a keyring cannot be
// answered in this time and is withdrawn when it runs out.
constexpr guint kExchangeMs = 5000;
// How long a cancelled call may take to report back before we stop waiting for it.
constexpr guint kGraceMs = 1000;

constexpr const char* kPurposeAttribute = "purpose";
constexpr const char* kPurpose = "pop-password-key";
constexpr const char* kLabel = "Tovaro: POP パスワードの暗号鍵";

const SecretSchema* schema() {
    static const SecretSchema s = [] {
        SecretSchema built{};
        built.name = "jp.tovaro.Secrets";
        built.flags = SECRET_SCHEMA_NONE;
        built.attributes[0] = {kPurposeAttribute, SECRET_SCHEMA_ATTRIBUTE_STRING};
        return built;
    }();
    return &s;
}

// One call's answer. It lives on the heap because a call we stop waiting for may still
// hold it; such a call can only report through our private context, which is never run
// again, so the answer is simply left behind.
struct Pending {
    GAsyncResult* result = nullptr;
    bool done = false;
};

void onReady(GObject*, GAsyncResult* result, gpointer data) {
    auto* pending = static_cast<Pending*>(data);
    pending->result = G_ASYNC_RESULT(g_object_ref(result));
    pending->done = true;
}

// A run of calls on a main context of our own, so nothing else of the program's (Qt's
// events, other glib sources) runs while we wait, under one deadline for the whole run.
class Exchange {
  public:
    Exchange() : context_(g_main_context_new()), cancellable_(g_cancellable_new()) {
        g_main_context_push_thread_default(context_);
        deadline_ = g_timeout_source_new(kExchangeMs);
        g_source_set_callback(deadline_, &Exchange::onDeadline, this, nullptr);
        g_source_attach(deadline_, context_);
    }
    ~Exchange() {
        g_source_destroy(deadline_);
        g_source_unref(deadline_);
        if (grace_ != nullptr) {
            g_source_destroy(grace_);
            g_source_unref(grace_);
        }
        g_main_context_pop_thread_default(context_);
        g_object_unref(cancellable_);
        g_main_context_unref(context_);
    }
    Exchange(const Exchange&) = delete;
    Exchange& operator=(const Exchange&) = delete;

    GCancellable* cancellable() const { return cancellable_; }

    // A call started with onReady and pending; its result (the caller unrefs it), or
    // nothing when the call never reported back.
    GAsyncResult* wait(Pending* pending) {
        while (!pending->done && !abandoned_) g_main_context_iteration(context_, TRUE);
        if (!pending->done) return nullptr;  // pending stays with the call
        GAsyncResult* result = pending->result;
        delete pending;
        return result;
    }

  private:
    static gboolean onDeadline(gpointer data) {
        auto* self = static_cast<Exchange*>(data);
        g_cancellable_cancel(self->cancellable_);
        self->grace_ = g_timeout_source_new(kGraceMs);
        g_source_set_callback(self->grace_, &Exchange::onGraceOver, self, nullptr);
        g_source_attach(self->grace_, self->context_);
        return G_SOURCE_REMOVE;
    }
    static gboolean onGraceOver(gpointer data) {
        static_cast<Exchange*>(data)->abandoned_ = true;
        return G_SOURCE_REMOVE;
    }

    GMainContext* context_;
    GCancellable* cancellable_;
    GSource* deadline_ = nullptr;
    GSource* grace_ = nullptr;
    bool abandoned_ = false;
};

// The service, opened afresh on this exchange's context rather than shared with the rest
// of the process; nothing when it does not answer.
SecretService* openService(Exchange& exchange) {
    auto* pending = new Pending;
    secret_service_open(SECRET_TYPE_SERVICE, nullptr, SECRET_SERVICE_NONE, exchange.cancellable(),
                        onReady, pending);
    GAsyncResult* result = exchange.wait(pending);
    if (result == nullptr) return nullptr;
    GError* error = nullptr;
    SecretService* service = secret_service_open_finish(result, &error);
    g_object_unref(result);
    g_clear_error(&error);
    return service;
}

GHashTable* ourAttributes() {
    return secret_attributes_build(schema(), kPurposeAttribute, kPurpose, nullptr);
}

// The key as the service keeps it: base64 text, so that it is an ordinary text secret.
bool decodeKey(SecretValue* value, Key& key) {
    gsize length = 0;
    const gchar* text = secret_value_get(value, &length);
    auto decoded = QByteArray::fromBase64Encoding(
        QByteArray::fromRawData(text, qsizetype(length)),
        QByteArray::Base64Encoding | QByteArray::AbortOnBase64DecodingErrors);
    const bool ok = decoded.decodingStatus == QByteArray::Base64DecodingStatus::Ok &&
                    decoded.decoded.size() == qsizetype(Key::kSize);
    if (ok) std::memcpy(key.data(), decoded.decoded.constData(), Key::kSize);
    sodium_memzero(decoded.decoded.data(), size_t(decoded.decoded.size()));
    return ok;
}

}  // namespace

bool sessionBusAvailable() {
    const QByteArray address = qgetenv("DBUS_SESSION_BUS_ADDRESS");
    // An autolaunch address would have glib start a bus (and possibly an X helper).
    if (!address.isEmpty()) return !address.startsWith("autolaunch:");
    // Without the variable glib falls back to the user bus socket, and failing that to
    // autolaunching; only the socket is acceptable.
    const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
    if (runtime.isEmpty()) return false;
    const QByteArray socket = runtime + "/bus";
    struct stat st {};
    return ::stat(socket.constData(), &st) == 0 && S_ISSOCK(st.st_mode);
}

Lookup lookupKey() {
    Lookup lookup;
    if (!sessionBusAvailable()) return lookup;
    Exchange exchange;
    SecretService* service = openService(exchange);
    if (service == nullptr) return lookup;

    // Without SECRET_SEARCH_UNLOCK a locked keyring is reported, not prompted for.
    GHashTable* attributes = ourAttributes();
    auto* pending = new Pending;
    secret_service_search(service, schema(), attributes,
                          SecretSearchFlags(SECRET_SEARCH_ALL | SECRET_SEARCH_LOAD_SECRETS),
                          exchange.cancellable(), onReady, pending);
    g_hash_table_unref(attributes);
    GAsyncResult* result = exchange.wait(pending);
    if (result == nullptr) {
        g_object_unref(service);
        return lookup;
    }
    GError* error = nullptr;
    GList* items = secret_service_search_finish(service, result, &error);
    g_object_unref(result);
    if (error != nullptr) {
        g_error_free(error);
        g_object_unref(service);
        return lookup;
    }

    lookup.outcome = Outcome::Absent;
    for (GList* at = items; at != nullptr; at = at->next) {
        auto* item = SECRET_ITEM(at->data);
        SecretValue* value = secret_item_get_locked(item) ? nullptr : secret_item_get_secret(item);
        if (value == nullptr) {
            if (lookup.outcome == Outcome::Absent) lookup.outcome = Outcome::Locked;
            continue;
        }
        const bool decoded = decodeKey(value, lookup.key);
        secret_value_unref(value);
        if (decoded) {
            lookup.outcome = Outcome::Found;
            break;
        }
        lookup.outcome = Outcome::Damaged;
    }
    g_list_free_full(items, g_object_unref);
    g_object_unref(service);
    return lookup;
}

bool storeKey(const Key& key) {
    if (!sessionBusAvailable()) return false;
    Exchange exchange;
    SecretService* service = openService(exchange);
    if (service == nullptr) return false;

    QByteArray text =
        QByteArray::fromRawData(reinterpret_cast<const char*>(key.data()), qsizetype(Key::kSize))
            .toBase64();
    SecretValue* value = secret_value_new(text.constData(), text.size(), "text/plain");
    sodium_memzero(text.data(), size_t(text.size()));

    GHashTable* attributes = ourAttributes();
    auto* pending = new Pending;
    secret_service_store(service, schema(), attributes, SECRET_COLLECTION_DEFAULT, kLabel, value,
                         exchange.cancellable(), onReady, pending);
    g_hash_table_unref(attributes);
    secret_value_unref(value);
    GAsyncResult* result = exchange.wait(pending);
    bool stored = false;
    if (result != nullptr) {
        GError* error = nullptr;
        stored = secret_service_store_finish(service, result, &error);
        g_clear_error(&error);
        g_object_unref(result);
    }
    g_object_unref(service);
    return stored;
}

}  // namespace secrets::secret_service
