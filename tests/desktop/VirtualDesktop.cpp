#include "VirtualDesktop.h"

#include <QAbstractNativeEventFilter>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QGuiApplication>
#include <QProcessEnvironment>
#include <QThread>

#include <csignal>
#include <sys/prctl.h>

// Xlib's macros (None, KeyPress, Status, ...) clash with Qt's names: its
// headers come last, and only here.
#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/XI2.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <xcb/xproto.h>

namespace quor::test {

namespace {

VirtualDesktop*& running()
{
    static VirtualDesktop* desktop = nullptr;
    return desktop;
}

// A window gone meanwhile makes a request fail; the answer then reads as none.
int ignoreErrors(Display*, XErrorEvent*)
{
    return 0;
}

// The child goes when the test process goes, however it ends.
void dieWithParent(QProcess& process)
{
    process.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGKILL); });
}

void stop(QProcess& process)
{
    if (process.state() == QProcess::NotRunning)
        return;
    process.terminate();
    if (!process.waitForFinished(3000))
        process.kill();
    process.waitForFinished(1000);
}

// The longest the program may take to read keys (ms).
constexpr int keyDelivery = 10000;

} // namespace

// The X server sends a program its events in the order it makes them: a
// property changed on a window of the program after the keys were pressed
// reaches the program after the keys. The window is one of the program's
// own (never shown), and the program is watched for the change.
class VirtualDesktop::Marks : public QAbstractNativeEventFilter {
public:
    explicit Marks(Display* display) : display_(display)
    {
        window_.setWindowTitle(QStringLiteral("keys read"));
        windowId_ = window_.winId();
        atom_ = XInternAtom(display, "QUOR_TEST_KEYS_READ", False);
        int event = 0;
        int error = 0;
        if (!XQueryExtension(display, "XInputExtension", &inputExtension_, &event, &error))
            inputExtension_ = -1;
        QCoreApplication::instance()->installNativeEventFilter(this);
    }
    ~Marks() override { QCoreApplication::instance()->removeNativeEventFilter(this); }

    void send()
    {
        const long number = long(++sent_);
        XChangeProperty(display_, Window(windowId_), atom_, XA_CARDINAL, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(&number), 1);
        XSync(display_, False);
    }

    bool allSeen() const { return seen_ >= sent_; }
    // The mouse buttons the program saw let go. A click may reach it after
    // the mark: the window manager holds a press on its way (to activate
    // the window clicked) and hands it on in its own time.
    quint64 releasesSeen() const { return releases_; }

    bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override
    {
        if (type != "xcb_generic_event_t")
            return false;
        const auto* event = static_cast<const xcb_generic_event_t*>(message);
        if (isButtonRelease(event))
            ++releases_;
        if ((event->response_type & 0x7f) != XCB_PROPERTY_NOTIFY)
            return false;
        const auto* change = static_cast<const xcb_property_notify_event_t*>(message);
        if (change->window == windowId_ && change->atom == atom_)
            ++seen_;
        return false;
    }

private:
    // A core event, or one of the input extension (XI2), as Qt asks for
    // them where the server has it.
    bool isButtonRelease(const xcb_generic_event_t* event) const
    {
        const int type = event->response_type & 0x7f;
        if (type == XCB_BUTTON_RELEASE)
            return true;
        const auto* extended = reinterpret_cast<const xcb_ge_generic_event_t*>(event);
        return type == XCB_GE_GENERIC && extended->extension == inputExtension_
               && extended->event_type == XI_ButtonRelease;
    }

    Display* display_;
    int inputExtension_ = -1;
    QWidget window_;
    WId windowId_ = 0;
    Atom atom_ = 0;
    quint64 sent_ = 0;
    quint64 seen_ = 0;
    quint64 releases_ = 0;
};

VirtualDesktop::VirtualDesktop() = default;

std::unique_ptr<VirtualDesktop> VirtualDesktop::start(const QSize& size, QString* problem)
{
    std::unique_ptr<VirtualDesktop> desktop(new VirtualDesktop);
    if (!desktop->startServer(size, problem) || !desktop->startWindowManager(problem))
        return nullptr;
    running() = desktop.get();
    return desktop;
}

VirtualDesktop::~VirtualDesktop()
{
    if (running() == this)
        running() = nullptr;
    marks_.reset();
    if (display_)
        XCloseDisplay(display_);
    stop(windowManager_);
    stop(server_);
}

void VirtualDesktop::programEnds()
{
    marks_.reset();
}

VirtualDesktop* VirtualDesktop::current()
{
    return running();
}

// 1. Xvfb on the first free display, which it writes on its output once it
//    takes connections. 2. A connection of this desktop's own, for the window
//    manager's properties and for keys (XTest).
bool VirtualDesktop::startServer(const QSize& size, QString* problem)
{
    dieWithParent(server_);
    server_.start(QStringLiteral("Xvfb"),
                  {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"), QStringLiteral("0"),
                   QStringLiteral("%1x%2x24").arg(size.width()).arg(size.height()), QStringLiteral("-nolisten"),
                   QStringLiteral("tcp"), QStringLiteral("-noreset")});
    if (!server_.waitForStarted(5000)) {
        *problem = QStringLiteral("Xvfb could not be started: ") + server_.errorString();
        return false;
    }
    QByteArray number;
    const QDeadlineTimer deadline(20000);
    while (!number.contains('\n') && !deadline.hasExpired() && server_.state() == QProcess::Running) {
        server_.waitForReadyRead(100);
        number += server_.readAllStandardOutput();
    }
    if (!number.contains('\n')) {
        *problem = QStringLiteral("Xvfb gave no display: ") + QString::fromLocal8Bit(server_.readAllStandardError());
        return false;
    }
    displayName_ = QStringLiteral(":") + QString::fromLatin1(number.trimmed());
    XSetErrorHandler(ignoreErrors);
    display_ = XOpenDisplay(displayName_.toLocal8Bit().constData());
    if (!display_) {
        *problem = QStringLiteral("The display %1 cannot be opened.").arg(displayName_);
        return false;
    }
    int event = 0, error = 0, major = 0, minor = 0;
    if (!XTestQueryExtension(display_, &event, &error, &major, &minor)) {
        *problem = QStringLiteral("The X server has no XTest extension.");
        return false;
    }
    return true;
}

// openbox with the configuration every user starts with; it runs once it
// names itself on the root window (_NET_SUPPORTING_WM_CHECK).
bool VirtualDesktop::startWindowManager(QString* problem)
{
    dieWithParent(windowManager_);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DISPLAY"), displayName_);
    windowManager_.setProcessEnvironment(environment);
    windowManager_.start(QStringLiteral("openbox"), {QStringLiteral("--sm-disable")});
    if (!windowManager_.waitForStarted(5000)) {
        *problem = QStringLiteral("openbox could not be started: ") + windowManager_.errorString();
        return false;
    }
    QByteArray check;
    const QDeadlineTimer deadline(20000);
    while (property(DefaultRootWindow(display_), "_NET_SUPPORTING_WM_CHECK", "WINDOW", &check) == 0) {
        if (deadline.hasExpired() || windowManager_.state() != QProcess::Running) {
            *problem = QStringLiteral("openbox did not start: ") +
                       QString::fromLocal8Bit(windowManager_.readAllStandardError());
            return false;
        }
        QThread::msleep(10);
    }
    return true;
}

// The items of a window's property of a type; 32-bit items come as longs.
unsigned long VirtualDesktop::property(WId window, const char* name, const char* type, QByteArray* data) const
{
    Atom actualType = 0;
    int format = 0;
    unsigned long items = 0;
    unsigned long remaining = 0;
    unsigned char* value = nullptr;
    const int status = XGetWindowProperty(display_, Window(window), XInternAtom(display_, name, False), 0, 4096,
                                          False, XInternAtom(display_, type, False), &actualType, &format, &items,
                                          &remaining, &value);
    if (status != Success || !value) {
        data->clear();
        return 0;
    }
    const int itemSize = format == 32 ? int(sizeof(long)) : format / 8;
    *data = QByteArray(reinterpret_cast<const char*>(value), int(items) * itemSize);
    XFree(value);
    return items;
}

WId VirtualDesktop::activeWindow() const
{
    QByteArray data;
    if (property(DefaultRootWindow(display_), "_NET_ACTIVE_WINDOW", "WINDOW", &data) == 0)
        return 0;
    return WId(*reinterpret_cast<const unsigned long*>(data.constData()));
}

WId VirtualDesktop::keyboardWindow() const
{
    Window focus = 0;
    int revert = 0;
    XGetInputFocus(display_, &focus, &revert);
    return focus == PointerRoot ? 0 : WId(focus);
}

QRect VirtualDesktop::frameGeometry(WId window) const
{
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(display_, Window(window), &attributes))
        return {};
    int x = 0;
    int y = 0;
    Window child = 0;
    XTranslateCoordinates(display_, Window(window), DefaultRootWindow(display_), 0, 0, &x, &y, &child);
    QByteArray data;
    QMargins frame;
    if (property(window, "_NET_FRAME_EXTENTS", "CARDINAL", &data) == 4) {
        const auto* extents = reinterpret_cast<const unsigned long*>(data.constData());
        frame = QMargins(int(extents[0]), int(extents[2]), int(extents[1]), int(extents[3]));
    }
    return QRect(x, y, attributes.width, attributes.height).marginsAdded(frame);
}

QString VirtualDesktop::title(WId window) const
{
    QByteArray data;
    property(window, "_NET_WM_NAME", "UTF8_STRING", &data);
    return QString::fromUtf8(data);
}

void VirtualDesktop::press(const QString& keys)
{
    QStringList names = keys.split(QLatin1Char('+'));
    const KeySym key = XStringToKeysym(names.takeLast().toLatin1().constData());
    QList<unsigned long> modifiers;
    for (const QString& name : names)
        modifiers.append(name == QLatin1String("ctrl")    ? XK_Control_L
                         : name == QLatin1String("shift") ? XK_Shift_L
                         : name == QLatin1String("alt")   ? XK_Alt_L
                                                          : NoSymbol);
    if (key == NoSymbol || modifiers.contains(NoSymbol)) {
        qWarning("No keys are named %s", qPrintable(keys));
        return;
    }
    sendKey(key, modifiers);
}

void VirtualDesktop::type(const QString& text)
{
    for (const QChar character : text) {
        if (character.unicode() < 0x20 || character.unicode() > 0xff) {
            qWarning("No key types U+%04x", character.unicode());
            return;
        }
        // A Latin-1 character is its own key symbol.
        sendKey(character.unicode(), {});
    }
}

// The key's modifiers go down first and up last; a symbol on the shifted
// level of its key (capitals, most punctuation) is typed with Shift.
void VirtualDesktop::sendKey(unsigned long keysym, const QList<unsigned long>& modifiers)
{
    const KeyCode code = XKeysymToKeycode(display_, keysym);
    if (code == 0) {
        qWarning("No key of the keyboard types %s", XKeysymToString(keysym));
        return;
    }
    QList<KeyCode> held;
    for (const unsigned long modifier : modifiers)
        held.append(XKeysymToKeycode(display_, modifier));
    if (XkbKeycodeToKeysym(display_, code, 0, 0) != keysym && XkbKeycodeToKeysym(display_, code, 0, 1) == keysym)
        held.append(XKeysymToKeycode(display_, XK_Shift_L));
    for (const KeyCode modifier : held)
        XTestFakeKeyEvent(display_, modifier, True, CurrentTime);
    XTestFakeKeyEvent(display_, code, True, CurrentTime);
    XTestFakeKeyEvent(display_, code, False, CurrentTime);
    for (auto modifier = held.crbegin(); modifier != held.crend(); ++modifier)
        XTestFakeKeyEvent(display_, *modifier, False, CurrentTime);
    XSync(display_, False);
    waitUntilTheProgramHasTheKeys();
}

// The program takes each click before the next comes, as with a hand on
// the mouse: what the first click of a double click opens is up when the
// second comes, well within the double-click time. What the program asked
// of the X server before (a popup letting go of the pointer) is done first.
void VirtualDesktop::click(const QPoint& onScreen, int clicks)
{
    QGuiApplication::sync();
    if (!marks_)
        marks_ = std::make_unique<Marks>(display_);
    XTestFakeMotionEvent(display_, DefaultScreen(display_), onScreen.x(), onScreen.y(), CurrentTime);
    for (int click = 0; click < clicks; ++click) {
        const quint64 released = marks_->releasesSeen();
        XTestFakeButtonEvent(display_, Button1, True, CurrentTime);
        XTestFakeButtonEvent(display_, Button1, False, CurrentTime);
        XSync(display_, False);
        waitUntilTheProgramHasTheKeys();
        const QDeadlineTimer deadline(keyDelivery);
        while (marks_->releasesSeen() == released && !deadline.hasExpired()) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
            QThread::msleep(1);
        }
        if (marks_->releasesSeen() == released)
            qWarning("The program did not take the click in %d ms", keyDelivery);
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        QCoreApplication::sendPostedEvents();
    }
}

// The keys read, the events they made are handled too before returning.
void VirtualDesktop::waitUntilTheProgramHasTheKeys()
{
    if (!marks_)
        marks_ = std::make_unique<Marks>(display_);
    marks_->send();
    const QDeadlineTimer deadline(keyDelivery);
    while (!marks_->allSeen() && !deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(1);
    }
    if (!marks_->allSeen())
        qWarning("The program did not read the keys in %d ms", keyDelivery);
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    QCoreApplication::sendPostedEvents();
}

} // namespace quor::test
