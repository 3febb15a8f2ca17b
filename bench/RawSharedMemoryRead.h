#pragma once

#include <QRect>

#include <xcb/shm.h>
#include <xcb/xcb.h>

#include <sys/ipc.h>
#include <sys/shm.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <stdexcept>

// The root window of the default screen, on a connection of its own.
inline xcb_connection_t *connectToRoot(xcb_window_t &root)
{
    int screenNumber = 0;
    xcb_connection_t *connection = xcb_connect(nullptr, &screenNumber);
    auto roots = xcb_setup_roots_iterator(xcb_get_setup(connection));
    for (int i = 0; i < screenNumber; ++i)
        xcb_screen_next(&roots);
    root = roots.data->root;
    return connection;
}

// The baseline the capture benchmarks measure against: one MIT-SHM read of
// `area` of the root into a segment of exactly its size, with nothing of the
// application's grabber in between. Kept apart from it on purpose.
class RawSharedMemoryRead
{
public:
    explicit RawSharedMemoryRead(const QRect &area)
        : m_area(area)
        , m_bytes(std::size_t(area.width()) * std::size_t(area.height()) * 4)
    {
        m_connection = connectToRoot(m_root);
        const int shmId = shmget(IPC_PRIVATE, m_bytes, IPC_CREAT | 0600);
        m_address = shmat(shmId, nullptr, SHM_RDONLY);
        m_segment = xcb_generate_id(m_connection);
        xcb_generic_error_t *error =
            xcb_request_check(m_connection, xcb_shm_attach_checked(m_connection, m_segment, shmId, false));
        shmctl(shmId, IPC_RMID, nullptr);
        if (error)
            throw std::runtime_error("MIT-SHM attach failed");
    }
    ~RawSharedMemoryRead()
    {
        xcb_shm_detach(m_connection, m_segment);
        shmdt(m_address);
        xcb_disconnect(m_connection);
    }
    RawSharedMemoryRead(const RawSharedMemoryRead &) = delete;
    RawSharedMemoryRead &operator=(const RawSharedMemoryRead &) = delete;

    // Reads the area into the segment; returns its first byte once the
    // server has written it. 32-bit pixels, rows of width() * 4 bytes.
    const std::uint8_t *read()
    {
        std::free(xcb_shm_get_image_reply(
            m_connection,
            xcb_shm_get_image(m_connection, m_root, int16_t(m_area.x()), int16_t(m_area.y()),
                              uint16_t(m_area.width()), uint16_t(m_area.height()), ~0u, XCB_IMAGE_FORMAT_Z_PIXMAP,
                              m_segment, 0),
            nullptr));
        return static_cast<const std::uint8_t *>(m_address);
    }

    const QRect &area() const { return m_area; }
    std::size_t bytes() const { return m_bytes; }

private:
    QRect m_area;
    std::size_t m_bytes;
    xcb_connection_t *m_connection = nullptr;
    xcb_window_t m_root = 0;
    xcb_shm_seg_t m_segment = 0;
    void *m_address = nullptr;
};
