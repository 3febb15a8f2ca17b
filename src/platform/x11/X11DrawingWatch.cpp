#include "platform/x11/X11DrawingWatch.h"

#include <xcb/damage.h>
#include <xcb/xcb.h>

#include <cstdlib>

namespace {

bool serverOffersDamage(xcb_connection_t *connection)
{
    const xcb_query_extension_reply_t *extension = xcb_get_extension_data(connection, &xcb_damage_id);
    if (!extension || !extension->present)
        return false;
    // The server takes no DAMAGE request from a client that has not agreed
    // on a version first.
    xcb_damage_query_version_reply_t *version = xcb_damage_query_version_reply(
        connection, xcb_damage_query_version(connection, XCB_DAMAGE_MAJOR_VERSION, XCB_DAMAGE_MINOR_VERSION),
        nullptr);
    const bool offered = version != nullptr;
    std::free(version);
    return offered;
}

QRect rootGeometry(xcb_connection_t *connection, std::uint32_t root)
{
    xcb_get_geometry_reply_t *reply = xcb_get_geometry_reply(connection, xcb_get_geometry(connection, root), nullptr);
    if (!reply)
        return {};
    const QRect geometry(reply->x, reply->y, reply->width, reply->height);
    std::free(reply);
    return geometry;
}

} // namespace

X11DrawingWatch::X11DrawingWatch(xcb_connection_t *connection, std::uint32_t root)
    : m_connection(connection)
    , m_root(root)
{
    if (xcb_connection_has_error(connection) || !serverOffersDamage(connection))
        return;
    m_firstEvent = xcb_get_extension_data(connection, &xcb_damage_id)->first_event;
    m_rootGeometry = rootGeometry(connection, root);
    const xcb_damage_damage_t damage = xcb_generate_id(connection);
    // Delta rectangles: the server reports only what drawing adds to the
    // damaged region, and nothing more once all is damaged, so a paused
    // watch that reads no reports for hours lets none pile up; markRead()
    // empties the region again.
    xcb_generic_error_t *error = xcb_request_check(
        connection, xcb_damage_create_checked(connection, damage, root, XCB_DAMAGE_REPORT_LEVEL_DELTA_RECTANGLES));
    if (error) {
        std::free(error);
        return;
    }
    m_damage = damage;
}

X11DrawingWatch::~X11DrawingWatch()
{
    if (m_damage && !xcb_connection_has_error(m_connection))
        xcb_damage_destroy(m_connection, m_damage);
}

void X11DrawingWatch::markRead(const QRect &area)
{
    if (!m_damage)
        return;
    // Reports already queued describe drawing before this point; whatever
    // they say, the read that follows sees it.
    takeReports();
    xcb_damage_subtract(m_connection, m_damage, XCB_NONE, XCB_NONE);
    m_area = area;
    m_drawn = false;
}

bool X11DrawingWatch::drawnSince(const QRect &area)
{
    if (!m_damage || area != m_area)
        return true;
    takeReports();
    if (xcb_connection_has_error(m_connection))
        m_drawn = true;
    return m_drawn;
}

void X11DrawingWatch::takeReports()
{
    while (xcb_generic_event_t *event = xcb_poll_for_event(m_connection)) {
        const std::uint8_t type = event->response_type & 0x7f;
        if (type == 0) {
            // An error on this connection: a request of ours failed, maybe
            // the subtract that starts an interval.
            m_drawn = true;
        } else if (type == m_firstEvent + XCB_DAMAGE_NOTIFY) {
            const auto *notify = reinterpret_cast<const xcb_damage_notify_event_t *>(event);
            const QRect drawn(notify->area.x, notify->area.y, notify->area.width, notify->area.height);
            const QRect geometry(notify->geometry.x, notify->geometry.y, notify->geometry.width,
                                 notify->geometry.height);
            // A resized root (a monitor added or its mode changed) moves
            // pixels without drawing them where the report says.
            if (notify->damage != m_damage || geometry != m_rootGeometry || drawn.intersects(m_area))
                m_drawn = true;
            if (geometry != m_rootGeometry)
                m_rootGeometry = geometry;
        }
        std::free(event);
    }
}
