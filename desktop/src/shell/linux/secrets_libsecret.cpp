// The keychain on Linux: the Secret Service (gnome-keyring, KeePassXC …) through libsecret.

#include <libsecret/secret.h>

#include <memory>

#include "../../text.h"
#include "../secrets.h"
#include "gobject_ptr.h"

namespace tolvaren::shell {

namespace {

// The schema is static, so the returned pointer stays valid for the whole run. The entry with a
// null name ends the attribute list.
const SecretSchema* generic_password_schema() {
  // Items are matched by their attributes alone, so entries made by other tools for the same
  // service and account are the same item.
  static const SecretSchema schema = {"app.tolvaren.desktop.GenericPassword",
                                      SECRET_SCHEMA_DONT_MATCH_NAME,
                                      {
                                          {"service", SECRET_SCHEMA_ATTRIBUTE_STRING},
                                          {"account", SECRET_SCHEMA_ATTRIBUTE_STRING},
                                          {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING},
                                      },
                                      0,
                                      nullptr,
                                      nullptr,
                                      nullptr,
                                      nullptr,
                                      nullptr,
                                      nullptr,
                                      nullptr};
  return &schema;
}

// Takes ownership of `error` and frees it, so callers must not use the pointer afterwards. Null,
// or an error without a message, gives the generic text.
Error take_error(GError* error) {
  Error result = Error::with_detail(error && error->message ? error->message : "Secret Service error");
  if (error)
    g_error_free(error);
  return result;
}

// The Secret Service connection and the attributes that name one item: where every operation starts.
struct ItemQuery {
  // Both members release what they hold on destruction, so an early return from any operation
  // needs no cleanup for them.
  gtk::GObjectPtr<SecretService> service;
  std::unique_ptr<GHashTable, decltype(&g_hash_table_unref)> attributes{nullptr, &g_hash_table_unref};
};

// Succeeds only with both the connection and the attributes in place, so callers use them without
// checking for null.
Result<ItemQuery> open_item(const std::string& service, const std::string& account) {
  GError* error = nullptr;
  SecretService* connection = secret_service_get_sync(SECRET_SERVICE_NONE, nullptr, &error);
  if (!connection) {
    Error failure = take_error(error);
    // The general text goes in front, and the library's own message stays readable behind it.
    failure.detail = std::string(text::kKeychainUnavailable) + failure.detail;
    return failure;
  }
  ItemQuery query;
  // secret_service_get_sync returns a full reference, so it is adopted rather than referenced
  // again.
  query.service = gtk::GObjectPtr<SecretService>::adopt(connection);
  query.attributes.reset(secret_attributes_build(generic_password_schema(), "service", service.c_str(), "account",
                                                 account.c_str(), nullptr));
  if (!query.attributes)
    return Error::with_detail("invalid keychain attributes");
  return query;
}

class SecretServiceKeychain final : public Secrets {
 public:
  // Walks through the matches and returns the first unlocked one that has a secret. A locked match
  // followed by an unlocked one holding "x" gives "x", a locked match alone gives the locked
  // error, and no match gives an empty optional.
  Result<std::optional<std::string>> lookup(const std::string& service, const std::string& account) override {
    ItemQuery query = TRY(open_item(service, account));
    GError* error = nullptr;
    // No SECRET_SEARCH_UNLOCK: a locked item is reported as such, never as a missing one.
    GList* items = secret_service_search_sync(query.service.get(), generic_password_schema(), query.attributes.get(),
                                              SECRET_SEARCH_ALL, nullptr, &error);
    if (error)
      return take_error(error);
    // Starts as a success without a value, which is the answer for a missing item.
    Result<std::optional<std::string>> found = std::optional<std::string>{};
    bool saw_locked = false;
    for (GList* node = items; node; node = node->next) {
      auto* item = SECRET_ITEM(node->data);
      if (secret_item_get_locked(item)) {
        saw_locked = true;
        continue;
      }
      // The search did not ask for secrets to be loaded, so each one is fetched here before it can
      // be read. A failure ends the walk and becomes the result, ahead of the locked error.
      if (!secret_item_load_secret_sync(item, nullptr, &error)) {
        found = take_error(error);
        // take_error has freed the object, so the pointer is cleared rather than left dangling.
        error = nullptr;
        break;
      }
      // Returns a reference of our own, which has to be released once the bytes are copied.
      SecretValue* value = secret_item_get_secret(item);
      if (!value)
        continue;
      gsize length = 0;
      const gchar* bytes = secret_value_get(value, &length);
      // Copied by length, so a secret containing zero bytes comes back whole.
      found = std::optional<std::string>(std::string(bytes, length));
      secret_value_unref(value);
      break;
    }
    // The list and its item references belong to the caller; the loop uses break instead of return
    // so that this line is reached.
    g_list_free_full(items, g_object_unref);
    if (!found.is_error() && !found.value() && saw_locked)
      return Error::with_detail(std::string(text::kKeychainLocked));
    return found;
  }

  Result<void> store(const std::string& service, const std::string& account, const std::string& secret) override {
    ItemQuery query = TRY(open_item(service, account));
    // The size is passed explicitly, so zero bytes inside the secret are stored as well.
    SecretValue* value = secret_value_new(secret.data(), static_cast<gssize>(secret.size()), "text/plain");
    // The label is only for people looking through the keychain; items are found by their
    // attributes.
    std::string label = service + " " + account;
    GError* error = nullptr;
    gboolean stored = secret_service_store_sync(query.service.get(), generic_password_schema(), query.attributes.get(),
                                                SECRET_COLLECTION_DEFAULT, label.c_str(), value, nullptr, &error);
    // Released before the result is checked, so that both outcomes give it back.
    secret_value_unref(value);
    if (!stored)
      return take_error(error);
    return {};
  }

  Result<void> remove(const std::string& service, const std::string& account) override {
    ItemQuery query = TRY(open_item(service, account));
    GError* error = nullptr;
    // FALSE without an error means there was nothing to delete.
    secret_service_clear_sync(query.service.get(), generic_password_schema(), query.attributes.get(), nullptr, &error);
    if (error)
      return take_error(error);
    return {};
  }
};

}  // namespace

// Does not contact the service yet: each operation opens the connection itself, so an unavailable
// keychain shows up as an error of that operation.
std::unique_ptr<Secrets> Secrets::platform() {
  return std::make_unique<SecretServiceKeychain>();
}

}  // namespace tolvaren::shell
