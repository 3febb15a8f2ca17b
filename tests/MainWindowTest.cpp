/*
 * Tests the main window that WindowGroup opens. It covers the window's title and welcome view, the
 * File and Help menus, that each help choice opens a separate help window, that New Window gives
 * each window its own view and image model, and whether closing a window through File > Close
 * Window ends the application. Each test builds its own WindowGroup. cleanup closes every
 * delete-on-close window and flushes the deferred deletes, so no window carries over into the next
 * test. The quit test runs the real event loop through quitsAfter, using table rows that pair a
 * window setup with the expected outcome.
 */
#include "MainWindowDriver.h"

#include "app/HelpWindowController.h"
#include "app/MainWindow.h"
#include "app/WindowGroup.h"
#include "ui/HelpView.h"
#include "ui/WelcomeView.h"

#include <QApplication>
#include <QPointer>
#include <QTest>

#include <functional>
#include <memory>

namespace {

// Counts a top-level widget as a help window when it is visible and holds a HelpView anywhere
// among its descendants. A window that has been closed but not yet deleted is hidden, so it is not
// counted.
QList<QWidget *> helpWindows()
{
    QList<QWidget *> windows;
    for (QWidget *widget : QApplication::topLevelWidgets())
        if (widget->isVisible() && widget->findChild<HelpView *>())
            windows.append(widget);
    return windows;
}

} // namespace

using Setup = std::function<QWidget *(WindowGroup &)>;

class MainWindowTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void isTitledTarnwickAndShowsAWelcomeView();
    void fileMenuOffersTheWindowGroupCommands();
    void helpMenuHoldsOnlyTarnwickHelp();
    void eachHelpChoiceOpensANewWindow();
    void newWindowGetsItsOwnContent();
    void closingAMainWindowFollowsTheQuitRule_data();
    void closingAMainWindowFollowsTheQuitRule();
};

void MainWindowTest::initTestCase()
{
    // The application's own setting: the group's rule over Qt's last-window rule.
    QApplication::setQuitOnLastWindowClosed(true);
}

// Closing a delete-on-close window only schedules its deletion. Sending DeferredDelete right away
// runs those deletions now, so the windows are gone before the next test starts.
void MainWindowTest::cleanup()
{
    for (QWidget *widget : QApplication::topLevelWidgets())
        if (widget->testAttribute(Qt::WA_DeleteOnClose))
            widget->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void MainWindowTest::isTitledTarnwickAndShowsAWelcomeView()
{
    WindowGroup group;
    MainWindow *window = group.openWindow();
    QVERIFY(QTest::qWaitForWindowExposed(window));
    QCOMPARE(window->windowTitle(), QStringLiteral("Tarnwick"));
    QVERIFY(qobject_cast<WelcomeView *>(window->centralWidget()));
    // welcomeView() must return the very widget that is installed as the central widget, not a
    // second instance.
    QCOMPARE(window->welcomeView(), window->centralWidget());
}

void MainWindowTest::fileMenuOffersTheWindowGroupCommands()
{
    WindowGroup group;
    MainWindow *window = group.openWindow();
    // Menus and actions are matched by their exact text, including the '&' mnemonic marker.
    QMenu *file = menuTitled(window, QStringLiteral("&File"));
    QVERIFY(file);

    struct Expected { QString text; QKeySequence key; };
    const Expected expected[] = {
        {QStringLiteral("&New Window"), QKeySequence(Qt::CTRL | Qt::Key_N)},
        {QStringLiteral("&Close Window"), QKeySequence(Qt::CTRL | Qt::Key_W)},
        {QStringLiteral("&Quit"), QKeySequence(Qt::CTRL | Qt::Key_Q)},
    };
    for (const Expected &item : expected) {
        QAction *action = actionTexted(file, item.text);
        QVERIFY2(action, qPrintable(item.text));
        // The check uses contains() rather than an equality test, so extra alternative shortcuts
        // still pass. The failure message names the missing key.
        QVERIFY2(action->shortcuts().contains(item.key), qPrintable(item.key.toString()));
    }
}

void MainWindowTest::helpMenuHoldsOnlyTarnwickHelp()
{
    WindowGroup group;
    MainWindow *window = group.openWindow();
    QMenu *help = menuTitled(window, QStringLiteral("&Help"));
    QVERIFY(help);
    // Separators are actions too, so anything besides the single item fails this count.
    QCOMPARE(help->actions().size(), 1);
    QAction *item = help->actions().first();
    QCOMPARE(item->text(), QStringLiteral("Tarnwick Help"));
    QVERIFY(item->shortcuts().isEmpty());
    QVERIFY(!item->menu());
}

void MainWindowTest::eachHelpChoiceOpensANewWindow()
{
    WindowGroup group;
    MainWindow *window = group.openWindow();
    QAction *item = menuTitled(window, QStringLiteral("&Help"))->actions().first();

    // trigger() runs the action's handler synchronously, so the help window already exists on the
    // next line.
    item->trigger();
    QCOMPARE(helpWindows().size(), 1);
    QPointer<QWidget> first = helpWindows().first();
    QVERIFY(QTest::qWaitForWindowExposed(first));
    first->setGeometry(300, 200, 700, 720);
    // The window system may apply the geometry later, so the comparison is retried until it holds.
    QTRY_COMPARE(first->geometry(), QRect(300, 200, 700, 720));

    item->trigger();
    const QList<QWidget *> open = helpWindows();
    QCOMPARE(open.size(), 2);
    // topLevelWidgets() gives no order, so the new window is whichever entry is not the first one.
    QWidget *second = open.at(0) == first ? open.at(1) : open.at(0);
    QVERIFY(QTest::qWaitForWindowExposed(second));
    QCOMPARE(second->windowTitle(), QStringLiteral("Tarnwick Help"));
    QCOMPARE(second->pos(), QPoint(0, 0));
    // A second help window opens at its own default place and size (0,0, 780x760). It is not
    // placed relative to the moved first window. The next check confirms that opening it left the
    // first window where it was.
    QCOMPARE(second->size(), QSize(780, 760));
    QCOMPARE(first->geometry(), QRect(300, 200, 700, 720));

    first->close();
    // The QPointer turns null once the window is deleted, which shows that closing a help window
    // destroys it.
    QTRY_VERIFY(first.isNull());
    QCOMPARE(helpWindows(), QList<QWidget *>{second});
}

void MainWindowTest::newWindowGetsItsOwnContent()
{
    WindowGroup group;
    MainWindow *first = group.openWindow();
    menuAction(first, QStringLiteral("&File"), QStringLiteral("&New Window"))->trigger();

    const QList<MainWindow *> windows = group.windows();
    QCOMPARE(windows.size(), 2);
    // windows() lists the windows in the order they were opened, so the new one is last.
    QCOMPARE(windows.first(), first);
    MainWindow *second = windows.last();
    QVERIFY(second->isVisible());
    QCOMPARE(second->windowTitle(), QStringLiteral("Tarnwick"));
    QVERIFY(second->welcomeView() != first->welcomeView());
    // Both the views and their image models must be distinct objects, not shared between windows.
    QVERIFY(second->welcomeView()->mainFocusImageModel() != first->welcomeView()->mainFocusImageModel());
}

void MainWindowTest::closingAMainWindowFollowsTheQuitRule_data()
{
    QTest::addColumn<Setup>("setup");
    QTest::addColumn<bool>("quits");

    // Each setup opens windows and returns the one to close.
    QTest::newRow("only window") << Setup([](WindowGroup &group) -> QWidget * {
        return group.openWindow();
    }) << true;
    // A help window is a top-level window but not a main window, so closing the only main window
    // still quits.
    QTest::newRow("only main window, help open") << Setup([](WindowGroup &group) -> QWidget * {
        MainWindow *window = group.openWindow();
        (new HelpWindowController)->showWindow();
        return window;
    }) << true;
    QTest::newRow("second of two") << Setup([](WindowGroup &group) -> QWidget * {
        group.openWindow();
        return group.openWindow();
    }) << true;
    // Closing the second main window while the first is minimised keeps the application running.
    QTest::newRow("second of two, first minimised") << Setup([](WindowGroup &group) -> QWidget * {
        group.openWindow()->showMinimized();
        return group.openWindow();
    }) << false;
    QTest::newRow("first of two, second minimised") << Setup([](WindowGroup &group) -> QWidget * {
        // With the order reversed, closing the first window while the second is minimised is
        // expected to quit.
        MainWindow *first = group.openWindow();
        group.openWindow()->showMinimized();
        return first;
    }) << true;
    // Nothing would be left to reach the application by: Qt's own rule ends it.
    QTest::newRow("minimised window itself, nothing else open") << Setup([](WindowGroup &group) -> QWidget * {
        MainWindow *window = group.openWindow();
        window->showMinimized();
        return window;
    }) << true;
    // When a help window is open as well, closing the lone minimised main window does not end the
    // application.
    QTest::newRow("minimised window itself, help open") << Setup([](WindowGroup &group) -> QWidget * {
        MainWindow *window = group.openWindow();
        window->showMinimized();
        (new HelpWindowController)->showWindow();
        return window;
    }) << false;
}

void MainWindowTest::closingAMainWindowFollowsTheQuitRule()
{
    QFETCH(Setup, setup);
    QFETCH(bool, quits);

    auto group = std::make_unique<WindowGroup>();
    // The QPointer lets the test see afterwards whether the closed window was deleted.
    QPointer<QWidget> closing = setup(*group);
    // A minimised window may never be exposed, so either condition is accepted.
    QVERIFY(QTest::qWaitForWindowExposed(closing) || closing->isMinimized());
    // The close is queued as the event loop's first task, so any quit it causes ends exec().
    // quitsAfter reports false if its one-second failsafe had to stop the loop instead.
    QCOMPARE(quitsAfter([closing] {
                 menuAction(qobject_cast<MainWindow *>(closing.data()), QStringLiteral("&File"),
                            QStringLiteral("&Close Window"))->trigger();
             }),
             quits);
    // Whether or not the application quit, the closed window must be deleted. quitsAfter flushes
    // deferred deletes before it returns.
    QVERIFY(closing.isNull());
}

QTEST_MAIN(MainWindowTest)
#include "MainWindowTest.moc"
