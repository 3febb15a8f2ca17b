#include "app/HelpWindowController.h"

#include "ui/HelpView.h"

#include <QScrollArea>
#include <QVBoxLayout>
#include <QWidget>

namespace {

QWidget *makeHelpWindow()
{
    auto *window = new QWidget(nullptr, Qt::Window);
    window->setAttribute(Qt::WA_DeleteOnClose);
    auto *layout = new QVBoxLayout(window);
    layout->setContentsMargins(0, 0, 0, 0);
    // A window made smaller than the instructions need scrolls them rather
    // than squeezing the lines into each other.
    auto *scroller = new QScrollArea;
    scroller->setFrameShape(QFrame::NoFrame);
    scroller->setWidgetResizable(true);
    scroller->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroller->setWidget(new HelpView);
    layout->addWidget(scroller);
    // The position is the frame's: the whole window, title bar included,
    // starts at the desktop's top-left corner.
    window->resize(780, 760);
    window->move(0, 0);
    window->setWindowTitle(QStringLiteral("Tarnwick Help"));
    return window;
}

} // namespace

HelpWindowController::HelpWindowController()
    : HelpWindowController(makeHelpWindow())
{
}

HelpWindowController::HelpWindowController(QWidget *window)
    : QObject(window)
    , m_window(window)
{
}

void HelpWindowController::showWindow()
{
    m_window->show();
    m_window->raise();
    m_window->activateWindow();
}
