#include "app/HelpWindowController.h"

#include "ui/HelpView.h"

#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include <QWidget>
#include <QWindow>

#include <algorithm>

namespace {

constexpr QSize contentSize(780, 760);

// The screen at the origin of the desktop, where the window opens.
QScreen *screenAtOrigin()
{
    if (QScreen *screen = QGuiApplication::screenAt(QPoint(0, 0)))
        return screen;
    return QGuiApplication::primaryScreen();
}

QWidget *makeHelpWindow()
{
    auto *window = new QWidget(nullptr, Qt::Window);
    window->setAttribute(Qt::WA_DeleteOnClose);
    auto *layout = new QVBoxLayout(window);
    layout->setContentsMargins(0, 0, 0, 0);
    // A window made lower than the instructions need scrolls them rather
    // than squeezing the lines into each other.
    auto *scroller = new QScrollArea;
    scroller->setFrameShape(QFrame::NoFrame);
    scroller->setWidgetResizable(true);
    scroller->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *help = new HelpView;
    scroller->setWidget(help);
    // No narrower than the instructions can wrap, with room for the
    // scroll bar: with no horizontal scrolling, anything narrower would cut
    // the text off at the right.
    scroller->setMinimumWidth(help->minimumSizeHint().width()
                              + scroller->verticalScrollBar()->sizeHint().width());
    layout->addWidget(scroller);
    // The position is the frame's: the whole window, title bar included,
    // starts at the desktop's top-left corner, or where the screen's
    // available area starts when a panel holds that corner.
    window->resize(contentSize);
    if (QScreen *screen = screenAtOrigin()) {
        const QRect area = screen->availableGeometry();
        window->resize(contentSize.boundedTo(area.size()));
        window->move(area.contains(QPoint(0, 0)) ? QPoint(0, 0) : area.topLeft());
    } else {
        window->move(0, 0);
    }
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
    m_window->installEventFilter(this);
}

void HelpWindowController::showWindow()
{
    m_window->show();
    m_window->raise();
    m_window->activateWindow();
}

// The window manager's frame is known only once the window is on screen,
// and it arrives with a move or a resize: then the window, frame and all,
// is made to fit the screen's available area. Once it has been fitted with
// its frame the user places it: dragging it to another monitor must not
// pull it back.
bool HelpWindowController::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_window
        && (event->type() == QEvent::Show || event->type() == QEvent::Move || event->type() == QEvent::Resize)
        && keepWithinScreen())
        m_window->removeEventFilter(this);
    return QObject::eventFilter(watched, event);
}

bool HelpWindowController::keepWithinScreen()
{
    QScreen *screen = m_window->screen();
    if (!screen || !m_window->windowHandle())
        return false;
    const QRect area = screen->availableGeometry();
    const QMargins frame = m_window->windowHandle()->frameMargins();
    const QSize room = area.size().shrunkBy(frame);
    const QSize size = m_window->size().boundedTo(room).expandedTo(m_window->minimumSize());
    // Placed as a whole, client area and frame: a mere resize would let the
    // window system take the frame's position for the client area's and
    // push the window down by its title bar.
    QRect outer(m_window->geometry().topLeft() - QPoint(frame.left(), frame.top()), size.grownBy(frame));
    outer.moveLeft(std::max(area.left(), std::min(outer.left(), area.right() + 1 - outer.width())));
    outer.moveTop(std::max(area.top(), std::min(outer.top(), area.bottom() + 1 - outer.height())));
    const QRect inner = outer.marginsRemoved(frame);
    if (inner != m_window->geometry())
        m_window->setGeometry(inner);
    return !frame.isNull();
}
