/*
 * Builds one main window: its WelcomeView switches the window's own SleepHold through a callback,
 * its File menu actions are passed on as signals for the owner to act on, and an accepted close is
 * announced as contentDisappeared.
 */
#include "app/MainWindow.h"

#include "app/HelpWindowController.h"
#include "ui/WelcomeView.h"

#include <QCloseEvent>
#include <QMenu>
#include <QMenuBar>

namespace {

// Each choice makes an independent window; the controller lives as long as
// its window and nobody here keeps either.
void openHelpWindow()
{
    (new HelpWindowController)->showWindow();
}

} // namespace

MainWindow::MainWindow(QWidget *parent)
    : QMainWindow(parent)
{
    // Deleted after its close, which lets the owner's destroyed() handling drop it.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(tr("Tarnwick"));
    setCentralWidget(new WelcomeView([this](bool enable) { m_sleepHold.preventSleep(enable); }));
    addFileMenu();
    addHelpMenu();
}

WelcomeView *MainWindow::welcomeView() const
{
    // Valid only while the central widget is the WelcomeView set in the constructor.
    return static_cast<WelcomeView *>(centralWidget());
}

void MainWindow::closeEvent(QCloseEvent *event)
{
    // The base class settles acceptance first; a refused close announces nothing.
    QMainWindow::closeEvent(event);
    if (event->isAccepted())
        emit contentDisappeared();
}

void MainWindow::addFileMenu()
{
    QMenu *file = menuBar()->addMenu(tr("&File"));
    QAction *newWindow = file->addAction(tr("&New Window"), this, &MainWindow::newWindowRequested);
    newWindow->setShortcuts(QKeySequence::New);
    QAction *closeWindow = file->addAction(tr("&Close Window"), this, &QWidget::close);
    closeWindow->setShortcuts(QKeySequence::Close);
    file->addSeparator();
    QAction *quit = file->addAction(tr("&Quit"), this, &MainWindow::quitRequested);
    quit->setShortcuts(QKeySequence::Quit);
}

void MainWindow::addHelpMenu()
{
    QMenu *help = menuBar()->addMenu(tr("&Help"));
    help->addAction(tr("Tarnwick Help"), this, &openHelpWindow);
}
