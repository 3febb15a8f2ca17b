#include "app/MainWindow.h"
#include "app/WindowGroup.h"
#include "monitor/ImageModel.h"
#include "monitor/MonitoringLoop.h"
#include "platform/Timer.h"
#include "ui/WelcomeView.h"

#include <QApplication>
#include <QPointer>
#include <QTest>

#include <memory>

// The group's list of main windows as windows open, close and go, and what a
// closed window takes with it.
class WindowGroupTest : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();
    void closedWindowLeavesTheGroup();
    void destroyingTheGroupDeletesEveryWindow_data();
    void destroyingTheGroupDeletesEveryWindow();
    void closingAWindowEndsItsWatch_data();
    void closingAWindowEndsItsWatch();

private:
    // The first window minimised, so that closing another one does not end
    // the application: the setting in which a closed window's watch could
    // go on running.
    static MainWindow *openBehindAMinimisedWindow(WindowGroup &group);
    static void close(MainWindow *window);
};

void WindowGroupTest::cleanup()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

MainWindow *WindowGroupTest::openBehindAMinimisedWindow(WindowGroup &group)
{
    group.openWindow()->showMinimized();
    MainWindow *window = group.openWindow();
    if (!QTest::qWaitForWindowExposed(window))
        return nullptr;
    return window;
}

void WindowGroupTest::close(MainWindow *window)
{
    QVERIFY(window->close());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void WindowGroupTest::closedWindowLeavesTheGroup()
{
    WindowGroup group;
    MainWindow *second = openBehindAMinimisedWindow(group);
    QVERIFY(second);
    MainWindow *first = group.windows().first();
    QPointer<MainWindow> closed = second;
    close(second);
    QVERIFY(closed.isNull());
    QCOMPARE(group.windows(), QList<MainWindow *>{first});
}

void WindowGroupTest::destroyingTheGroupDeletesEveryWindow_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("closedBefore");

    QTest::newRow("one window") << 1 << -1;
    QTest::newRow("two windows") << 2 << -1;
    QTest::newRow("three windows") << 3 << -1;
    QTest::newRow("five windows") << 5 << -1;
    // Closed, and not deleted yet when the group goes.
    QTest::newRow("three windows, the middle one closed") << 3 << 1;
}

void WindowGroupTest::destroyingTheGroupDeletesEveryWindow()
{
    QFETCH(int, count);
    QFETCH(int, closedBefore);

    auto group = std::make_unique<WindowGroup>();
    QList<QPointer<MainWindow>> windows;
    for (int i = 0; i < count; ++i) {
        MainWindow *window = group->openWindow();
        // Closing one of them must not make the group quit.
        window->showMinimized();
        windows.append(window);
    }
    if (closedBefore >= 0)
        QVERIFY(windows[closedBefore]->close());

    group.reset();
    for (int i = 0; i < count; ++i)
        QVERIFY2(windows[i].isNull(), qPrintable(QStringLiteral("window %1 was left").arg(i + 1)));
}

void WindowGroupTest::closingAWindowEndsItsWatch_data()
{
    QTest::addColumn<bool>("alertsOn");

    QTest::newRow("running") << true;
    // A paused timer never fires again by itself: only its window's end can
    // end it.
    QTest::newRow("paused by the bell") << false;
}

void WindowGroupTest::closingAWindowEndsItsWatch()
{
    QFETCH(bool, alertsOn);

    WindowGroup group;
    MainWindow *second = openBehindAMinimisedWindow(group);
    QVERIFY(second);
    std::weak_ptr<ImageModel> model = second->welcomeView()->mainFocusImageModel();
    model.lock()->setIsPressedBellButton(alertsOn);
    startMonitoring(model.lock(), TopLeftRect{0, 0, 40, 30});
    std::weak_ptr<Timer> repeating = model.lock()->screenshotTimer();
    QTRY_VERIFY(!model.lock()->goldenImgObj().isNull());

    close(second);
    // The model went with its window, the timer with its model, and with the
    // timer's block the grabber and its X connection.
    QVERIFY(model.expired());
    QVERIFY(repeating.expired());
}

QTEST_MAIN(WindowGroupTest)
#include "WindowGroupTest.moc"
