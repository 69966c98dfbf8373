// The GTK 3 + WebKitGTK 4.1 backend of the shell: the event loop, windows with one web view each,
// the page bridge's message handler, the host's own content scheme and terminating signals.

#include <glib-unix.h>
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <fcntl.h>
#include <pwd.h>
#include <signal.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <random>

#include "../../text.h"
#include "../app.h"
#include "../single_instance.h"
#include "../url.h"
#include "gobject_ptr.h"

namespace tolvaren::shell {

namespace {

// The signal name connected in the window's constructor spells this handler name out again, so the
// two must change together.
constexpr const char* kMessageHandler = "tolvaren";
constexpr const char* kOwnScheme = "tolvaren";

// Four 32-bit words become 32 hex digits, zero-padded so the length never varies: 0x1f gives
// "0000001f". Hex digits need no escaping where bridge_script puts the key into a string literal.
std::string random_key() {
  std::random_device device;
  std::array<unsigned, 4> words{device(), device(), device(), device()};
  std::string key;
  char hex[9];
  for (unsigned word : words) {
    std::snprintf(hex, sizeof hex, "%08x", word);
    key += hex;
  }
  return key;
}

// Gathers the differences of all bytes instead of stopping at the first, so the time taken does
// not tell how much of a guessed key was right.
bool same_key(std::string_view a, std::string_view b) {
  if (a.size() != b.size())
    return false;
  unsigned char difference = 0;
  for (std::size_t idx = 0; idx < a.size(); ++idx)
    difference |= static_cast<unsigned char>(a[idx] ^ b[idx]);
  return difference == 0;
}

// A missing or non-string property comes back as an empty string; for the key that is a mismatch,
// because same_key compares lengths first.
std::string string_property(JSCValue* object, const char* name) {
  gtk::GObjectPtr<JSCValue> property = gtk::GObjectPtr<JSCValue>::adopt(jsc_value_object_get_property(object, name));
  if (!property || !jsc_value_is_string(property.get()))
    return {};
  char* text = jsc_value_to_string(property.get());
  std::string value = text ? text : "";
  g_free(text);
  return value;
}

// Terminating signals end the application the way closing its window does. The handler only
// writes to a pipe that the event loop watches; a flag lets a blocking start-up step notice.
int g_signal_pipe[2] = {-1, -1};
std::atomic<bool> g_signal_received{false};

void on_terminating_signal(int) {
  g_signal_received.store(true);
  char byte = 1;
  // The pipe is non-blocking: if it is full the byte is dropped, which loses nothing because the
  // bytes waiting there already wake the loop.
  [[maybe_unused]] auto written = ::write(g_signal_pipe[1], &byte, 1);
}

// WebKit's user-content patterns ("scheme://host/*") for the web origins a capability names. They
// ignore the port; `decide_access` still checks every call exactly. WebKit takes a list holding a
// pattern for a scheme of our own as matching every page, so only http(s) origins are listed, and
// the host's own content (which no window loads) goes without the bridge object.
std::vector<std::string> bridge_page_patterns(const AccessRules& rules) {
  std::vector<std::string> patterns;
  for (const auto& capability : rules.capabilities) {
    for (std::string origin : capability.origins) {
      if (origin.ends_with(":*"))
        origin.resize(origin.size() - 2);
      auto url = parse_url(origin);
      if (url.is_error() || (url.value().scheme != "http" && url.value().scheme != "https"))
        continue;
      patterns.push_back(url.value().scheme + "://" + url.value().host + "/*");
    }
  }
  return patterns;
}

class GtkApp;

// One top-level window with its web view. The app's window map owns it; when GTK destroys the
// widget, on_destroy reports to the app, which then deletes this object. The references held here
// keep the GTK objects valid until the destructor has run.
class GtkWindowImpl final : public Window {
 public:
  GtkWindowImpl(GtkApp& app, const WindowOptions& options, WebKitWebContext* context, const std::string& key);
  ~GtkWindowImpl() override;

  Result<void> unminimize() override {
    gtk_window_deiconify(GTK_WINDOW(m_window.get()));
    return {};
  }
  Result<void> show() override {
    gtk_widget_show(m_window.get());
    return {};
  }
  Result<void> set_focus() override {
    gtk_window_present(GTK_WINDOW(m_window.get()));
    return {};
  }
  void close() override {
    // Hidden at once: the exit may block on stopping the service before GTK handles the close.
    gtk_widget_hide(m_window.get());
    gtk_window_close(GTK_WINDOW(m_window.get()));
  }
  std::string current_url() const override {
    // The URI is null before content has begun loading.
    const char* uri = webkit_web_view_get_uri(WEBKIT_WEB_VIEW(m_web_view.get()));
    return uri ? uri : "";
  }
  std::string title() const override {
    const char* title = gtk_window_get_title(GTK_WINDOW(m_window.get()));
    return title ? title : "";
  }

 private:
  static gboolean on_message(WebKitUserContentManager*, JSCValue* value, WebKitScriptMessageReply* reply,
                             gpointer self);
  static void on_destroy(GtkWidget*, gpointer self);
  static gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                                   gpointer);

  GtkApp& m_app;
  std::string m_key;
  gtk::GObjectPtr<WebKitUserContentManager> m_content_manager;
  gtk::GObjectPtr<GtkWidget> m_window;
  gtk::GObjectPtr<GtkWidget> m_web_view;
  gulong m_message_handler_id = 0;
  gulong m_destroy_handler_id = 0;
  // Set once GTK has destroyed the widget, so the destructor does not destroy it again.
  bool m_destroyed = false;
};

// Drives GLib's main loop and owns what the windows share: the web context, the bridge key and the
// watch on the signal pipe. Code on other threads has to reach GTK through dispatch.
class GtkApp final : public App {
 public:
  GtkApp(Config config, std::unique_ptr<Bridge> bridge, std::map<std::type_index, std::any> state)
      : App(std::move(config), std::move(bridge), std::move(state)), m_bridge_key(random_key()) {
    m_loop = g_main_loop_new(nullptr, FALSE);
    set_up_web_context();
    install_signal_handlers();
  }

  ~GtkApp() override {
    // The instance's listener holds a raw pointer to this app, so it is let go before anything it
    // could reach.
    m_single_instance.reset();
    if (m_signal_source)
      g_source_remove(m_signal_source);
    g_main_loop_unref(m_loop);
  }

  void keep_single_instance(std::unique_ptr<SingleInstance> instance) { m_single_instance = std::move(instance); }

  // The task moves to the heap and the last callback frees it once GLib is done. GLib calls it
  // before returning when the caller already owns the default context or can acquire it; from
  // another thread, while the loop runs, it is queued and wakes the loop.
  void dispatch(std::function<void()> task) override {
    g_main_context_invoke_full(
        nullptr, G_PRIORITY_DEFAULT,
        [](gpointer data) -> gboolean {
          (*static_cast<std::function<void()>*>(data))();
          return G_SOURCE_REMOVE;
        },
        new std::function<void()>(std::move(task)),
        [](gpointer data) { delete static_cast<std::function<void()>*>(data); });
  }

  // The link target is the real executable, so the result depends neither on the working directory
  // nor on a symlink used for the launch.
  Result<std::filesystem::path> executable_dir() const override {
    std::error_code error;
    auto executable = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error)
      return Error::with_detail("cannot read /proc/self/exe: " + error.message());
    return executable.parent_path();
  }
  Result<std::filesystem::path> resource_dir() const override { return executable_dir(); }

  Result<std::filesystem::path> app_data_dir() const override {
    const char* data_home = std::getenv("XDG_DATA_HOME");
    if (data_home && *data_home == '/')
      return std::filesystem::path(data_home) / config().identity.identifier;
    auto home = home_dir();
    if (!home)
      return Error::with_detail("neither $XDG_DATA_HOME nor the home directory is known");
    // With HOME=/home/u and no XDG_DATA_HOME this gives /home/u/.local/share/ followed by the
    // identifier.
    return *home / ".local" / "share" / config().identity.identifier;
  }

  std::optional<std::filesystem::path> home_dir() const override {
    const char* home = std::getenv("HOME");
    if (home && *home)
      return std::filesystem::path(home);
    if (passwd* entry = ::getpwuid(::getuid()); entry && entry->pw_dir && *entry->pw_dir)
      return std::filesystem::path(entry->pw_dir);
    return std::nullopt;
  }

  void window_destroyed(std::string label) {
    // Forgetting the window deletes it, so do it after GTK has finished the destroy signal.
    dispatch([this, label = std::move(label)] {
      // The label is a copy because this call deletes the window that owned it. It also lowers
      // window_count, so the last window to go ends the loop.
      forget_window(label);
      if (window_count() == 0)
        g_main_loop_quit(m_loop);
    });
  }

  Result<Json> invoke_from_page(const Window& window, std::string_view key, std::string_view command,
                                std::string_view arguments) {
    if (!same_key(key, m_bridge_key))
      return Error::with_message(std::string(text::kBridgeRefused) + std::string(command));
    // Label and address come from the window itself, not from the message, so a page cannot claim
    // to be another one.
    return bridge().invoke(window.label(), window.current_url(), command, arguments);
  }

 protected:
  Result<std::unique_ptr<Window>> create_window_impl(const WindowOptions& options) override {
    return std::unique_ptr<Window>(new GtkWindowImpl(*this, options, m_context.get(), m_bridge_key));
  }

  void request_exit_impl() override {
    dispatch([this] {
      // Windows go first, so nothing stays on screen while the exit handler stops the service.
      for (Window* open : open_windows())
        open->close();
      // Sends the hide requests to the display server now; after the quit the exit handler may
      // block before anything else flushes them.
      gdk_display_flush(gdk_display_get_default());
      g_main_loop_quit(m_loop);
    });
  }

  void run_loop_impl() override { g_main_loop_run(m_loop); }
  bool signal_pending() const override { return g_signal_received.load(); }

 private:
  void set_up_web_context() {
    auto manager = gtk::GObjectPtr<WebKitWebsiteDataManager>::adopt(nullptr);
    auto data_dir = app_data_dir();
    if (!data_dir.is_error()) {
      std::string base = (data_dir.value() / "webview").string();
      std::string cache = (data_dir.value() / "webview-cache").string();
      manager = gtk::GObjectPtr<WebKitWebsiteDataManager>::adopt(webkit_website_data_manager_new(
          "base-data-directory", base.c_str(), "base-cache-directory", cache.c_str(), nullptr));
    }
    // The data manager is a construct-only property, so it must be passed here and cannot be set
    // later.
    WebKitWebContext* context =
        manager
            ? WEBKIT_WEB_CONTEXT(g_object_new(WEBKIT_TYPE_WEB_CONTEXT, "website-data-manager", manager.get(), nullptr))
            : webkit_web_context_new();
    m_context = gtk::GObjectPtr<WebKitWebContext>::adopt(context);
    // Web content runs in a sandboxed process; this must be set before the first web view.
    webkit_web_context_set_sandbox_enabled(context, TRUE);
    // The app itself is the callback data and has no destroy notifier, so it must outlive any
    // request for this scheme.
    webkit_web_context_register_uri_scheme(context, kOwnScheme, &GtkApp::serve_own_content, this, nullptr);
    webkit_security_manager_register_uri_scheme_as_secure(webkit_web_context_get_security_manager(context), kOwnScheme);
  }

  // Serves the host's own scheme from the asset table. "/" becomes "/index.html"; each request is
  // finished once, with either a stream or an error.
  static void serve_own_content(WebKitURISchemeRequest* request, gpointer self_pointer) {
    auto* self = static_cast<GtkApp*>(self_pointer);
    std::string path = webkit_uri_scheme_request_get_path(request);
    if (path.empty() || path == "/")
      path = "/index.html";
    const AssetTable* assets = self->config().assets;
    auto content = assets ? assets->read(path) : Result<std::string>(Error::with_detail("no built-in assets"));
    // Missing files under /assets/ stay errors, so a request for a missing script there is not
    // answered with HTML. A path such as "/settings" falls back to the page.
    if (content.is_error() && assets && !path.starts_with("/assets/") && assets->contains("/index.html")) {
      path = "/index.html";  // client routes all answer with the page
      content = assets->read(path);
    }
    if (content.is_error()) {
      GError* error = g_error_new_literal(G_IO_ERROR, G_IO_ERROR_NOT_FOUND, content.error().detail.c_str());
      webkit_uri_scheme_request_finish_error(request, error);
      g_error_free(error);
      return;
    }
    std::string media_type(AssetTable::media_type(path));
    auto* data = new std::string(content.release_value());
    // The stream only borrows the bytes, so its own free callback does nothing.
    GInputStream* stream =
        g_memory_input_stream_new_from_data(data->data(), static_cast<gssize>(data->size()), [](gpointer) {});
    // Tying the string to the stream object frees it when the stream is finalised, which may be
    // long after this function returns.
    g_object_set_data_full(G_OBJECT(stream), "tolvaren-content", data,
                           [](gpointer p) { delete static_cast<std::string*>(p); });
    webkit_uri_scheme_request_finish(request, stream, static_cast<gint64>(data->size()), media_type.c_str());
    g_object_unref(stream);
  }

  void install_signal_handlers() {
    // The pipe is made once for the process and before any handler is installed, because the
    // handler writes to it. If that fails, the signals keep their previous actions.
    if (g_signal_pipe[0] < 0 && ::pipe2(g_signal_pipe, O_CLOEXEC | O_NONBLOCK) != 0)
      return;
    struct sigaction action {};
    action.sa_handler = on_terminating_signal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int signal : {SIGTERM, SIGINT, SIGHUP})
      ::sigaction(signal, &action, nullptr);
    m_signal_source = g_unix_fd_add(
        g_signal_pipe[0], G_IO_IN,
        [](gint fd, GIOCondition, gpointer self) -> gboolean {
          char buffer[64];
          // Empties the pipe so that several signals cost one wake-up; the non-blocking read ends
          // the loop once nothing is left.
          while (::read(fd, buffer, sizeof buffer) > 0) {
          }
          static_cast<GtkApp*>(self)->request_exit();
          // The source must stay installed, since the destructor removes it by its id.
          return G_SOURCE_CONTINUE;
        },
        this);
  }

  GMainLoop* m_loop = nullptr;
  gtk::GObjectPtr<WebKitWebContext> m_context;
  std::string m_bridge_key;
  std::unique_ptr<SingleInstance> m_single_instance;
  guint m_signal_source = 0;
};

// Builds the window from the inside out: script and message handler go into the content manager
// first, then come the view and the window, and the page is loaded last, so the bridge is in place
// at document start.
GtkWindowImpl::GtkWindowImpl(GtkApp& app, const WindowOptions& options, WebKitWebContext* context,
                             const std::string& key)
    : Window(options.label), m_app(app), m_key(key) {
  m_content_manager = gtk::GObjectPtr<WebKitUserContentManager>::adopt(webkit_user_content_manager_new());
  std::string script = bridge_script(kMessageHandler, key);
  // Only pages the access rules could admit get the bridge object and its key, so a page of
  // another origin cannot call in while the view is already navigating to an admitted address.
  std::vector<std::string> patterns = bridge_page_patterns(app.bridge().rules());
  std::vector<const char*> allow_list;
  for (const auto& pattern : patterns)
    allow_list.push_back(pattern.c_str());
  // WebKit reads the list up to a null pointer. The entries point into patterns, which must live
  // until the script is made.
  allow_list.push_back(nullptr);
  WebKitUserScript* user_script =
      webkit_user_script_new(script.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                             WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, allow_list.data(), nullptr);
  webkit_user_content_manager_add_script(m_content_manager.get(), user_script);
  webkit_user_script_unref(user_script);
  webkit_user_content_manager_register_script_message_handler_with_reply(m_content_manager.get(), kMessageHandler,
                                                                         nullptr);
  m_message_handler_id = g_signal_connect(m_content_manager.get(), "script-message-with-reply-received::tolvaren",
                                          G_CALLBACK(&GtkWindowImpl::on_message), this);

  // New widgets carry a floating reference; ref_sink turns it into an owned one, so the pointers
  // stay valid after GTK destroys the widgets.
  m_web_view = gtk::GObjectPtr<GtkWidget>::ref_sink(GTK_WIDGET(g_object_new(
      WEBKIT_TYPE_WEB_VIEW, "web-context", context, "user-content-manager", m_content_manager.get(), nullptr)));
  m_window = gtk::GObjectPtr<GtkWidget>::ref_sink(gtk_window_new(GTK_WINDOW_TOPLEVEL));
  GtkWindow* window = GTK_WINDOW(m_window.get());
  gtk_window_set_title(window, options.title.c_str());
  gtk_window_set_default_size(window, options.inner_size.width, options.inner_size.height);
  if (options.minimum_inner_size) {
    GdkGeometry hints{};
    hints.min_width = options.minimum_inner_size->width;
    hints.min_height = options.minimum_inner_size->height;
    gtk_window_set_geometry_hints(window, nullptr, &hints, GDK_HINT_MIN_SIZE);
  }
  if (options.centred)
    gtk_window_set_position(window, GTK_WIN_POS_CENTER);
  gtk_container_add(GTK_CONTAINER(window), m_web_view.get());
  m_destroy_handler_id = g_signal_connect(m_window.get(), "destroy", G_CALLBACK(&GtkWindowImpl::on_destroy), this);
  // Given no window pointer and never disconnected, so the handler must not use its last argument.
  g_signal_connect(m_web_view.get(), "decide-policy", G_CALLBACK(&GtkWindowImpl::on_decide_policy), nullptr);
  webkit_web_view_load_uri(WEBKIT_WEB_VIEW(m_web_view.get()), options.url.c_str());
  gtk_widget_show_all(m_window.get());
  gtk_window_present(window);
}

GtkWindowImpl::~GtkWindowImpl() {
  // Disconnect handlers to avoid callbacks invoked during destruction.
  if (m_message_handler_id)
    g_signal_handler_disconnect(m_content_manager.get(), m_message_handler_id);
  if (m_destroy_handler_id)
    g_signal_handler_disconnect(m_window.get(), m_destroy_handler_id);
  webkit_user_content_manager_unregister_script_message_handler(m_content_manager.get(), kMessageHandler);
  // on_destroy is disconnected by now, so destroying the widget here does not report back to the
  // app that is deleting this window.
  if (!m_destroyed)
    gtk_widget_destroy(m_window.get());
}

// Each message is answered with a JSON text the page script unpacks: {"value": …} on success,
// {"error": "…"} on failure. Failures travel inside a normal reply, since the script looks for the
// error member.
gboolean GtkWindowImpl::on_message(WebKitUserContentManager*, JSCValue* value, WebKitScriptMessageReply* reply,
                                   gpointer self_pointer) {
  auto* self = static_cast<GtkWindowImpl*>(self_pointer);
  Json outcome;
  if (!jsc_value_is_object(value)) {
    outcome = {{"error", std::string(text::kBridgeArgumentsNotObject)}};
  } else {
    auto invoked = self->m_app.invoke_from_page(*self, string_property(value, "key"), string_property(value, "cmd"),
                                                string_property(value, "args"));
    if (invoked.is_error())
      outcome = {{"error", invoked.error().text()}};
    else
      outcome = {{"value", invoked.value()}};
  }
  // Bytes that are not valid UTF-8 become the replacement character; the default would throw, here
  // out of a callback that C code calls.
  std::string serialised = outcome.dump(-1, ' ', false, Json::error_handler_t::replace);
  auto answer =
      gtk::GObjectPtr<JSCValue>::adopt(jsc_value_new_string(jsc_value_get_context(value), serialised.c_str()));
  webkit_script_message_reply_return_value(reply, answer.get());
  return TRUE;
}

// A link the page opens in a new window (the workspace's links to the web) goes to the user's
// browser: the host shows one window and never opens a second web view. Only web and mail
// addresses, and only on a click, so a page cannot start other handlers or a stream of launches.
gboolean GtkWindowImpl::on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                                         gpointer) {
  // FALSE leaves ordinary navigation and responses to WebKit's default handling.
  if (type != WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION)
    return FALSE;
  WebKitNavigationAction* action =
      webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
  const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
  auto url = parse_url(uri ? uri : "");
  bool outward = !url.is_error() && (url.value().scheme == "http" || url.value().scheme == "https" ||
                                     url.value().scheme == "mailto");
  if (outward && webkit_navigation_action_is_user_gesture(action))
    g_app_info_launch_default_for_uri_async(url.value().text().c_str(), nullptr, nullptr, nullptr, nullptr);
  // Refused even when the browser was started, so WebKit creates no second view.
  webkit_policy_decision_ignore(decision);
  return TRUE;
}

void GtkWindowImpl::on_destroy(GtkWidget*, gpointer self_pointer) {
  auto* self = static_cast<GtkWindowImpl*>(self_pointer);
  self->m_destroyed = true;
  self->m_app.window_destroyed(self->label());
}

// The package keeps its icons beside the executable; without them GTK's default icon stays.
void set_default_icon() {
  std::error_code error;
  auto executable = std::filesystem::read_symlink("/proc/self/exe", error);
  auto icon = executable.parent_path() / "icons" / "128x128.png";
  // If the link could not be read, the executable path is empty and icon is a relative path, so
  // error is tested first.
  if (!error && std::filesystem::is_regular_file(icon, error))
    gtk_window_set_default_icon_from_file(icon.c_str(), nullptr);
}

Json app_info(const AppIdentity& identity, std::string_view what) {
  if (what == "name")
    return identity.product_name;
  if (what == "version")
    return identity.version;
  return identity.identifier;
}

}  // namespace

// Claims the single instance, starts GTK, then assembles bridge and app. Commands, state and
// set-up hook are moved out of the builder, so one builder builds one application.
Result<Builder::Built> Builder::build(Config config) {
  std::unique_ptr<SingleInstance> instance;
  if (m_second_launch) {
    auto socket_path = single_instance_socket_path(config.identity.identifier);
    if (!socket_path.is_error()) {
      std::error_code error;
      LaunchRequest request{{}, std::filesystem::current_path(error).string()};
      auto acquired = SingleInstance::acquire(socket_path.value(), request);
      // A forwarded launch ends before GTK starts; the null app tells the caller that there is
      // nothing to run.
      if (acquired.role == SingleInstance::Role::Forwarded)
        return Built{nullptr, {}};
      instance = std::move(acquired.instance);
    }
  }

  // Set before GTK starts, which takes the window class from the program name.
  g_set_prgname(config.identity.identifier.c_str());
  g_set_application_name(config.identity.product_name.c_str());
  // Unlike gtk_init, this reports a missing display instead of ending the process.
  if (!gtk_init_check(nullptr, nullptr))
    return Error::with_detail("cannot open the display (is $DISPLAY set?)");

  // The shell's own application commands, admitted through the default permission set.
  std::vector<Command> commands = std::move(m_commands);
  // Registers app_name, app_version and app_identifier. They come after the builder's commands,
  // and Bridge keeps the first of two equal names, so a builder command would win. Each function
  // copies the identity because config is moved away below.
  for (std::string_view what : {"name", "version", "identifier"}) {
    AppIdentity identity = config.identity;
    commands.push_back({"app_" + std::string(what), {}, [identity, what](const CommandArguments&) -> Result<Json> {
                          return app_info(identity, what);
                        }});
  }
  set_default_icon();
  // The bridge takes a copy of the rules, since the whole config goes to the app next.
  auto bridge = std::make_unique<Bridge>(config.access_rules, std::move(commands));
  auto app = std::make_unique<GtkApp>(std::move(config), std::move(bridge), std::move(m_state));
  if (instance && m_second_launch) {
    SecondLaunchHandler handler = *m_second_launch;
    App* app_pointer = app.get();
    instance->listen([handler, app_pointer](LaunchRequest request) {
      handler(*app_pointer, std::move(request.arguments), std::move(request.cwd));
    });
    app->keep_single_instance(std::move(instance));
  }
  return Built{std::move(app), std::move(m_setup)};
}

}  // namespace tolvaren::shell
