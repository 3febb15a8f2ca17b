// Renders a main window, as the application shows it, into a PNG file: a
// freshly opened one (the picture of the help window is made from it), or
// one at work on a panel of the desktop, brought there the way a user does
// it: "Select watch bounds", a drag over the panel, then the bell, the switch
// or a change of the panel.
#include "WatchedPanel.h"

#include "app/MainWindow.h"
#include "app/Tarnwick_0_5App.h"
#include "monitor/ImageModel.h"
#include "platform/SystemColor.h"
#include "ui/BellButton.h"
#include "ui/BlueButton.h"
#include "ui/OverlayView.h"
#include "ui/OverlayWindow.h"
#include "ui/SliderToggle.h"
#include "ui/WelcomeView.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDeadlineTimer>
#include <QPainter>
#include <QPixmap>
#include <QScreen>
#include <QTest>
#include <QThread>
#include <QWindow>

#include <cstdio>
#include <functional>
#include <map>

namespace {

// Milliseconds that each wait below allows before the run gives up: for the main window to show,
// for the watch to start and for the change to be seen.
constexpr int waitLimit = 10000;
// Top-left corner of the main window in global coordinates; watch() refuses to go on if the panel
// overlaps the window's frame.
const QPoint windowPlace(40, 40);
const QSize panelSize(400, 220);
// The drag stays this far inside the panel.
constexpr int selectionInset = 12;

// Lets the event loop run for `milliseconds`, or until `done` holds.
bool runEventsUntil(const std::function<bool()> &done, int milliseconds)
{
    const QDeadlineTimer deadline(milliseconds);
    // Each pass handles events for at most 20 ms and then sleeps 10 ms, so a 10000 ms wait checks
    // `done` a few hundred times.
    while (!done() && !deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(10);
    }
    // Checks `done` once more, so a condition met on the last pass still counts; false means the
    // deadline ran out.
    return done();
}

void settle()
{
    // A condition that never holds turns this into a fixed 300 ms of event handling, so repaints
    // can land before the next step or the grab.
    runEventsUntil([] { return false; }, 300);
}

bool fail(const char *what)
{
    std::fprintf(stderr, "%s\n", what);
    // Returns false so that callers can write `return fail(...)` or `ok || fail(...)`.
    return false;
}

// The window has the help window's background colour; an outline keeps the
// picture from melting into it, or into a dark page.
QPixmap outlined(QPixmap picture, const QColor &colour)
{
    QPainter painter(&picture);
    QPen pen(colour);
    pen.setWidth(1);
    pen.setCosmetic(false);
    painter.setPen(pen);
    const QSizeF size = picture.deviceIndependentSize();
    // The rectangle is laid out in device-independent units, half a point in from each edge, so
    // the 1-wide pen covers the outermost ring instead of straddling it; a 400x300 picture gets a
    // rectangle from (0.5, 0.5) that is 399x299.
    painter.drawRect(QRectF(0.5, 0.5, size.width() - 1, size.height() - 1));
    return picture;
}

// Out of every window's way, so nothing shows as hovered.
void parkPointer()
{
    // Two points in from the bottom-right corner, so the pointer stays on the primary screen.
    QCursor::setPos(QGuiApplication::primaryScreen()->geometry().bottomRight() - QPoint(2, 2));
}

OverlayWindow *openOverlay()
{
    // Takes the first visible OverlayWindow among the top-level widgets, and returns null if there
    // is none.
    for (QWidget *widget : QApplication::topLevelWidgets())
        if (auto *overlay = qobject_cast<OverlayWindow *>(widget); overlay && overlay->isVisible())
            return overlay;
    return nullptr;
}

// A main window beside a panel it watches, its alerts on.
class Scene
{
public:
    // Keeps references, so the window must outlive the Scene; welcomeView() is dereferenced here
    // and must not be null.
    explicit Scene(MainWindow &window)
        : m_window(window)
        , m_view(*window.welcomeView())
    {
    }

    bool watch()
    {
        const QRect screen = QGuiApplication::primaryScreen()->geometry();
        // Places the panel 40 points from the screen's right edge and 120 down; on a screen 1920
        // wide (right = 1919) it spans x 1479 to 1878.
        const QRect panel(QPoint(screen.right() - 40 - panelSize.width(), 120), panelSize);
        if (panel.intersects(m_window.frameGeometry()))
            return fail("the screen is too small for the window and the panel side by side");
        // The Scene owns the panel, so it stays on screen while it is watched, and changePanel()
        // can finish it later.
        m_panel = std::make_unique<WatchedPanel>(panel);
        if (!m_panel->showOnScreen())
            return fail("the panel was never shown");
        // The 12-point inset turns a 400x220 panel into a 376x196 drag. The step then waits until
        // the model shows a live image with a white border.
        return select(panel.adjusted(selectionInset, selectionInset, -selectionInset, -selectionInset))
               && runEventsUntil([this] { return watching(); }, waitLimit);
    }

    bool turnAlertsOff()
    {
        BellButton *bell = m_view.bellButton();
        // Clicks the centre of the bell's circle, not the centre of the widget.
        QTest::mouseClick(bell, Qt::LeftButton, {}, bell->circleRect().center().toPoint());
        // Checked right after the click, without a wait: alerts count as off once the model no
        // longer reports the bell as pressed.
        return !model().isPressedBellButton() || fail("the bell did not turn alerts off");
    }

    bool turnNoSleepModeOn()
    {
        SliderToggle *toggle = m_view.sliderToggle();
        // Clicks the centre of the switch's track; the switch must report itself on right after
        // the click.
        QTest::mouseClick(toggle, Qt::LeftButton, {}, toggle->trackRect().center().toPoint());
        return toggle->isOn() || fail("the switch did not turn on");
    }

    bool changePanel()
    {
        m_panel->finish();
        // The change counts as seen once the model's border turns red, where watching() expects
        // white.
        return runEventsUntil([this] { return model().screenshotImgBorderColor() == SystemColor::red(); },
                              waitLimit)
               || fail("the change was never seen");
    }

private:
    ImageModel &model() const { return *m_view.mainFocusImageModel(); }

    bool watching() const
    {
        return !model().liveImgObj().isNull() && model().screenshotImgBorderColor() == SystemColor::white();
    }

    // What a user does: "Select watch bounds", then a drag across `area`.
    bool select(const QRect &area)
    {
        // The overlay is looked for right after the click, with no wait for it to appear.
        QTest::mouseClick(m_view.selectButton(), Qt::LeftButton);
        OverlayWindow *overlay = openOverlay();
        if (!overlay || !QTest::qWaitForWindowExposed(overlay))
            return fail("no selection overlay opened");
        OverlayView *view = overlay->overlayView();
        // Subtracting the overlay's top-left corner turns the global corners of `area` into points
        // relative to the overlay.
        const QPoint origin = overlay->geometry().topLeft();
        QTest::mousePress(view, Qt::LeftButton, {}, area.topLeft() - origin);
        QTest::mouseMove(view, area.bottomRight() - origin);
        QTest::mouseRelease(view, Qt::LeftButton, {}, area.bottomRight() - origin);
        // Moves the pointer off the windows so nothing is left hovered in the picture.
        parkPointer();
        return true;
    }

    MainWindow &m_window;
    WelcomeView &m_view;
    std::unique_ptr<WatchedPanel> m_panel;
};

using Steps = std::function<bool(Scene &)>;

const std::map<QString, Steps> &states()
{
    // Built once. Every state except "start" first watches the panel and then takes its own step.
    static const std::map<QString, Steps> all{
        {QStringLiteral("start"), [](Scene &) { return true; }},
        {QStringLiteral("watching"), [](Scene &scene) { return scene.watch(); }},
        {QStringLiteral("changed"), [](Scene &scene) { return scene.watch() && scene.changePanel(); }},
        {QStringLiteral("alerts-off"), [](Scene &scene) { return scene.watch() && scene.turnAlertsOff(); }},
        {QStringLiteral("no-sleep"), [](Scene &scene) { return scene.watch() && scene.turnNoSleepModeOn(); }},
    };
    return all;
}

QString stateNames()
{
    // The map is ordered by key, so the help lists the names alphabetically.
    QStringList names;
    for (const auto &[name, steps] : states())
        names.append(name);
    return names.join(QStringLiteral(", "));
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Renders a Tarnwick main window into a PNG file."));
    parser.addHelpOption();
    parser.addOption({QStringLiteral("state"), QStringLiteral("What the window shows: %1.").arg(stateNames()),
                      QStringLiteral("state"), QStringLiteral("start")});
    parser.addOption({QStringLiteral("size"), QStringLiteral("The window's size in points, WIDTHxHEIGHT."),
                      QStringLiteral("size")});
    parser.addPositionalArgument(QStringLiteral("output"), QStringLiteral("The PNG file to write."));
    parser.process(app);

    // An unknown --state leaves `state` at end(); either that or a count of positional arguments
    // other than one shows the help and exits with code 2.
    const auto state = states().find(parser.value(QStringLiteral("state")));
    if (parser.positionalArguments().size() != 1 || state == states().end())
        parser.showHelp(2);
    const QString output = parser.positionalArguments().first();

    // Done before the MainWindow is built.
    Tarnwick_0_5App::setUp(app);
    MainWindow window;
    if (parser.isSet(QStringLiteral("size"))) {
        // "800x600" gives 800 and 600. A part that is not a number converts to 0.
        const QStringList size = parser.value(QStringLiteral("size")).split(u'x');
        if (size.size() != 2)
            parser.showHelp(2);
        window.resize(size.at(0).toInt(), size.at(1).toInt());
    }
    window.move(windowPlace);
    // The pointer is parked before the window shows, so the fresh window does not open hovered.
    parkPointer();
    window.show();
    if (!runEventsUntil([&window] { return window.windowHandle() && window.windowHandle()->isExposed(); },
                        waitLimit)) {
        std::fprintf(stderr, "the main window was never shown\n");
        return 1;
    }
    // A step that fails has already printed its reason, so this returns 1 without a message.
    settle();
    Scene scene(window);
    if (!state->second(scene))
        return 1;
    settle();
    // The outline takes the palette's Light colour. QPixmap::save picks the format from the
    // output's suffix and returns false if the file cannot be written.
    if (!outlined(window.grab(), window.palette().color(QPalette::Light)).save(output)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(output));
        return 1;
    }
    return 0;
}
