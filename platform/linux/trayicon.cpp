// Tray icons as QSystemTrayIcons; the tray host's coming and going is
// heard on the session bus.
#include "platform/trayicon.h"

#include <QApplication>
#include <QDBusConnection>
#include <QDBusError>
#include <QDBusMessage>
#include <QElapsedTimer>
#include <QImage>
#include <QPixmap>
#include <QSystemTrayIcon>
#include <QTimer>
#include <QGuiApplication>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <map>
#include <utility>

#include "platform/bitmap.h"
#include "platform/linux/coalescedcall.h"
#include "platform/winconst.h"

namespace {

struct Added {
  std::unique_ptr<QSystemTrayIcon> icon;
  std::uint32_t callbackMessage = 0;
  std::string tip;
  // A storm of clicks (a host's item calls) is passed on once a tick at
  // most, for each kind of click.
  std::map<std::intptr_t, std::unique_ptr<TCoalescedCall>> clicks;
};

using Key = std::pair<HWND, std::uint32_t>;

// An icon whose window is gone can no longer be answered: it goes with the
// window, as the notification area would drop it on the next mouse move.
std::map<Key, Added>& Icons() {
  static std::map<Key, Added>* icons = [] {
    auto* made = new std::map<Key, Added>;
    AddWindowDestroyHook([made](HWND wnd) {
      std::erase_if(*made, [wnd](const auto& entry) { return entry.first.first == wnd; });
    });
    return made;
  }();
  return *icons;
}

QIcon ToQIcon(const TBitmap& bitmap) {
  if (bitmap.Empty()) return QIcon();
  QImage view(bitmap.ScanLine(0), bitmap.Width(), bitmap.Height(), bitmap.RowBytes(), QImage::Format_BGR888);
  QImage image = view.convertToFormat(QImage::Format_ARGB32);
  if (bitmap.Transparent) {
    QRgb key = qRgb(GetRValue(bitmap.TransparentColor), GetGValue(bitmap.TransparentColor),
                    GetBValue(bitmap.TransparentColor));
    for (int y = 0; y < image.height(); ++y) {
      auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
      for (int x = 0; x < image.width(); ++x)
        if ((line[x] & 0xFFFFFF) == (key & 0xFFFFFF)) line[x] = 0;
    }
  }
  QPixmap pixmap = QPixmap::fromImage(image);
  pixmap.setDevicePixelRatio(bitmap.PixelRatio);
  return QIcon(pixmap);
}

std::string TipOf(const NOTIFYICONDATA& data) { return std::string(data.szTip, strnlen(data.szTip, sizeof data.szTip - 1)); }

void Apply(Added& added, const NOTIFYICONDATA& data) {
  if (data.uFlags & NIF_MESSAGE) added.callbackMessage = data.uCallbackMessage;
  if (data.uFlags & NIF_ICON) added.icon->setIcon(data.hIcon ? ToQIcon(*data.hIcon) : QIcon());
  if (data.uFlags & NIF_TIP) {
    added.tip = TipOf(data);
    added.icon->setToolTip(QString::fromStdString(added.tip));
  }
}

bool IsSocket(const std::string& path) {
  struct stat st {};
  return !path.empty() && ::stat(path.c_str(), &st) == 0 && S_ISSOCK(st.st_mode);
}

bool OnPath(const char* program) {
  const char* path = std::getenv("PATH");
  if (!path) return false;
  std::string folders = path;
  for (std::size_t start = 0; start <= folders.size();) {
    std::size_t end = folders.find(':', start);
    if (end == std::string::npos) end = folders.size();
    std::string folder = folders.substr(start, end - start);
    if (folder.empty()) folder = ".";
    if (::access((folder + "/" + program).c_str(), X_OK) == 0) return true;
    start = end + 1;
  }
  return false;
}

// How long the StatusNotifier watcher on the session bus has to answer
// before it counts as no host.
constexpr int kHostCheckMs = 1000;

bool NoAnswer(const QDBusMessage& reply) {
  if (reply.type() != QDBusMessage::ErrorMessage) return false;
  const QDBusError::ErrorType type = QDBusError(reply).type();
  return type == QDBusError::NoReply || type == QDBusError::Timeout || type == QDBusError::TimedOut;
}

// The toolkit asks the watcher, once, whether a host shows items, and waits
// for each of its two calls as long as the bus lets it (25 s). Asked here
// first, on a connection of our own to the given address: a watcher that
// does not answer both within the time counts as no host.
bool WatcherSilent(const std::string& address) {
  const QString name = QStringLiteral("tocsal-host-check");
  bool silent = false;
  {
    QDBusConnection bus = QDBusConnection::connectToBus(QString::fromStdString(address), name);
    if (bus.isConnected()) {
      const QString watcher = QStringLiteral("org.kde.StatusNotifierWatcher");
      QElapsedTimer spent;
      spent.start();
      QDBusMessage introspect = QDBusMessage::createMethodCall(watcher, QStringLiteral("/StatusNotifierWatcher"),
                                                               QStringLiteral("org.freedesktop.DBus.Introspectable"),
                                                               QStringLiteral("Introspect"));
      QDBusMessage reply = bus.call(introspect, QDBus::Block, kHostCheckMs);
      silent = NoAnswer(reply);
      if (reply.type() == QDBusMessage::ReplyMessage) {
        QDBusMessage get = QDBusMessage::createMethodCall(watcher, QStringLiteral("/StatusNotifierWatcher"),
                                                          QStringLiteral("org.freedesktop.DBus.Properties"),
                                                          QStringLiteral("Get"));
        get << watcher << QStringLiteral("IsStatusNotifierHostRegistered");
        const int left = kHostCheckMs - int(spent.elapsed());
        silent = left <= 0 || NoAnswer(bus.call(get, QDBus::Block, left));
      }
    }
  }
  QDBusConnection::disconnectFromBus(name);
  return silent;
}

// The first icon makes the toolkit look for a StatusNotifier host on the
// session bus. Without a bus address, without a bus in the runtime folder
// and without dbus-launch, that look forks the whole process to run a
// dbus-launch that is not there (some 8 ms of the start); the address of
// the missing bus in the runtime folder fails at once with the same answer.
// The toolkit asks only once, so only the first icon is guarded; the
// variable goes again, so that programs the clock starts do not inherit it.
class NoBusToStart {
 public:
  NoBusToStart() {
    static bool asked = false;
    if (asked) return;
    asked = true;
    const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    const std::string bus = std::string(runtime && *runtime ? runtime : "/run/user/" + std::to_string(::getuid())) + "/bus";
    const bool given = address && *address;
    if (given || IsSocket(bus)) {
      // A silent watcher: the toolkit's look goes to the missing bus too, and
      // the icon is left to an XEmbed tray.
      if (!WatcherSilent(given ? std::string(address) : "unix:path=" + bus)) return;
      if (given) previous_ = address;
      set_ = ::setenv("DBUS_SESSION_BUS_ADDRESS", ("unix:path=" + bus + ".none").c_str(), 1) == 0;
      return;
    }
    if (OnPath("dbus-launch")) return;
    set_ = ::setenv("DBUS_SESSION_BUS_ADDRESS", ("unix:path=" + bus).c_str(), 1) == 0;
  }
  ~NoBusToStart() {
    if (!set_) return;
    if (previous_.empty()) ::unsetenv("DBUS_SESSION_BUS_ADDRESS");
    else ::setenv("DBUS_SESSION_BUS_ADDRESS", previous_.c_str(), 1);
  }
  NoBusToStart(const NoBusToStart&) = delete;
  NoBusToStart& operator=(const NoBusToStart&) = delete;

 private:
  bool set_ = false;
  std::string previous_;
};

void Post(const Key& key, std::intptr_t mouse) {
  auto it = Icons().find(key);
  if (it == Icons().end() || it->second.callbackMessage == 0) return;
  PostMessage(key.first, it->second.callbackMessage, key.second, mouse);
}

void Forward(const Key& key, QSystemTrayIcon::ActivationReason reason) {
  auto it = Icons().find(key);
  if (it == Icons().end() || it->second.callbackMessage == 0) return;
  std::intptr_t mouse = 0;
  switch (reason) {
    case QSystemTrayIcon::Trigger: mouse = WM_LBUTTONDOWN; break;
    case QSystemTrayIcon::Context: mouse = WM_RBUTTONDOWN; break;
    case QSystemTrayIcon::DoubleClick: mouse = WM_LBUTTONDBLCLK; break;
    default: return;
  }
  std::unique_ptr<TCoalescedCall>& click = it->second.clicks[mouse];
  if (!click) click = std::make_unique<TCoalescedCall>(50, [key, mouse] { Post(key, mouse); });
  click->Request();
}

}  // namespace

bool Shell_NotifyIconA(std::uint32_t message, NOTIFYICONDATA* data) {
  if (!data || data->cbSize != NotifyIconDataSize) return false;
  auto& icons = Icons();
  Key key{data->hWnd, data->uID};
  auto it = icons.find(key);
  switch (message) {
    case NIM_ADD: {
      if (it != icons.end() || !IsWindow(data->hWnd)) return false;
      Added& added = icons[key];
      {
        NoBusToStart noBus;
        added.icon = std::make_unique<QSystemTrayIcon>();
      }
      QObject::connect(added.icon.get(), &QSystemTrayIcon::activated,
                       [key](QSystemTrayIcon::ActivationReason reason) { Forward(key, reason); });
      Apply(added, *data);
      // Shown even without a notification area: Qt embeds it when one starts.
      added.icon->show();
      return QSystemTrayIcon::isSystemTrayAvailable();
    }
    case NIM_MODIFY:
      if (it == icons.end()) return false;
      Apply(it->second, *data);
      return true;
    case NIM_DELETE:
      if (it == icons.end()) return false;
      icons.erase(it);
      return true;
    default:
      return false;
  }
}

bool NotifyIconAdded(HWND wnd, std::uint32_t id) { return Icons().count(Key{wnd, id}) != 0; }

std::string NotifyIconTip(HWND wnd, std::uint32_t id) {
  auto it = Icons().find(Key{wnd, id});
  return it == Icons().end() ? std::string() : it->second.tip;
}

bool NotifyAreaAvailable() { return QSystemTrayIcon::isSystemTrayAvailable(); }

bool NotifyIconShown() { return !Icons().empty() && NotifyAreaAvailable(); }

void WatchNotifyArea(std::function<void()> changed) {
  static std::function<void()> handler;
  handler = std::move(changed);
  static bool connected = false;
  if (connected || !QGuiApplication::instance()) return;
  // The xcb platform announces a tray manager that starts or goes on its
  // native interface; the toolkit's own icons re-dock on the same signal.
  auto* native = reinterpret_cast<QObject*>(QGuiApplication::platformNativeInterface());
  if (!native) return;
  // Relayed through a zero timer, so that the handler runs after the
  // toolkit's icons have docked (or lost their tray).
  auto* relay = new QTimer(qApp);
  relay->setSingleShot(true);
  relay->setInterval(0);
  QObject::connect(relay, &QTimer::timeout, [] {
    if (handler) handler();
  });
  connected = bool(QObject::connect(native, SIGNAL(systemTrayWindowChanged(QScreen*)), relay, SLOT(start())));
}

// The installed theme icon, drawn at every size, where the desktop has it;
// the program's own picture otherwise.
void SetApplicationWindowIcon(const TBitmap& icon) {
  const QIcon themed = QIcon::fromTheme(QGuiApplication::desktopFileName());
  QApplication::setWindowIcon(!themed.isNull() && !themed.availableSizes().isEmpty() ? themed : ToQIcon(icon));
}
