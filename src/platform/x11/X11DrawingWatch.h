#pragma once

#include <QRect>

#include <cstdint>

struct xcb_connection_t;

// Tells whether anything has been drawn in a rectangle of the X11 root since
// a given moment, from the X DAMAGE extension and without a round trip to
// the server: the server reports each area that drawing adds to a damage
// object on the root (every window drawn on screen, the compositor's output
// included), and this watch reads those reports from the connection's
// queue.
//
// It errs towards "drawn": no DAMAGE extension, a broken connection, an
// error from the server, a root whose size changed, or a rectangle other
// than the one last marked all count as drawn.
class X11DrawingWatch
{
public:
    X11DrawingWatch(xcb_connection_t *connection, std::uint32_t root);
    ~X11DrawingWatch();
    X11DrawingWatch(const X11DrawingWatch &) = delete;
    X11DrawingWatch &operator=(const X11DrawingWatch &) = delete;

    bool isWatching() const { return m_damage != 0; }

    // Starts a new interval for `area`: drawing from here on counts. Call it
    // before reading the area, so that drawing while it is read counts too
    // (and costs at most one extra read).
    void markRead(const QRect &area);
    // Something may have been read wrong: the next question answers "drawn".
    void forget() { m_drawn = true; }
    // Whether anything may have been drawn in `area` since markRead(area).
    bool drawnSince(const QRect &area);

private:
    void takeReports();

    xcb_connection_t *m_connection;
    std::uint32_t m_root;
    std::uint32_t m_damage = 0;
    std::uint8_t m_firstEvent = 0;
    QRect m_rootGeometry;
    QRect m_area;
    bool m_drawn = true;
};
