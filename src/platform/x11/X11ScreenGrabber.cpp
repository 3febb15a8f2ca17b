#include "platform/x11/X11ScreenGrabber.h"

#include <QSysInfo>

#include <xcb/shm.h>
#include <xcb/xcb.h>

#include <sys/ipc.h>
#include <sys/shm.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <limits>

namespace {

const xcb_screen_t *screenOf(const xcb_setup_t *setup, int number)
{
    auto it = xcb_setup_roots_iterator(setup);
    for (int i = 0; i < number && it.rem; ++i)
        xcb_screen_next(&it);
    return it.rem ? it.data : nullptr;
}

const xcb_visualtype_t *visualOf(const xcb_screen_t *screen, xcb_visualid_t id)
{
    for (auto depth = xcb_screen_allowed_depths_iterator(screen); depth.rem; xcb_depth_next(&depth)) {
        for (auto visual = xcb_depth_visuals_iterator(depth.data); visual.rem; xcb_visualtype_next(&visual)) {
            if (visual.data->visual_id == id)
                return visual.data;
        }
    }
    return nullptr;
}

int bitsPerPixelAtDepth(const xcb_setup_t *setup, uint8_t depth)
{
    for (auto format = xcb_setup_pixmap_formats_iterator(setup); format.rem; xcb_format_next(&format)) {
        if (format.data->depth == depth)
            return format.data->bits_per_pixel;
    }
    return 0;
}

// Whether a ZPixmap of the root is laid out exactly like QImage::Format_RGB32.
bool rootIsHostXrgb32(const xcb_setup_t *setup, const xcb_screen_t *screen)
{
    if (screen->root_depth != 24 && screen->root_depth != 32)
        return false;
    const uint8_t hostOrder =
        QSysInfo::ByteOrder == QSysInfo::LittleEndian ? XCB_IMAGE_ORDER_LSB_FIRST : XCB_IMAGE_ORDER_MSB_FIRST;
    const xcb_visualtype_t *visual = visualOf(screen, screen->root_visual);
    return bitsPerPixelAtDepth(setup, screen->root_depth) == 32 && setup->image_byte_order == hostOrder
        && visual && visual->red_mask == 0xff0000 && visual->green_mask == 0x00ff00
        && visual->blue_mask == 0x0000ff;
}

bool serverOffersSharedMemory(xcb_connection_t *connection)
{
    const xcb_query_extension_reply_t *extension = xcb_get_extension_data(connection, &xcb_shm_id);
    if (!extension || !extension->present)
        return false;
    xcb_shm_query_version_reply_t *version =
        xcb_shm_query_version_reply(connection, xcb_shm_query_version(connection), nullptr);
    const bool offered = version != nullptr;
    std::free(version);
    return offered;
}

// The request fields are 16 bits wide: a larger value would wrap around and
// name some other area of the root.
bool fitsRequest(const QRect &rect)
{
    constexpr int maxOffset = std::numeric_limits<int16_t>::max();
    constexpr int maxExtent = std::numeric_limits<uint16_t>::max();
    return !rect.isEmpty() && rect.x() >= 0 && rect.y() >= 0 && rect.x() <= maxOffset && rect.y() <= maxOffset
        && rect.width() <= maxExtent && rect.height() <= maxExtent;
}

std::size_t bytesFor(const QRect &rect)
{
    return std::size_t(rect.width()) * std::size_t(rect.height()) * 4;
}

// Copies `count` pixels with their pad byte set. The fixed-length inner loop
// is what GCC vectorizes at -O2; a plain loop over `count` stays scalar there
// and takes about three times as long as a memcpy of a full screen.
void setOpaque(const quint32 *__restrict source, quint32 *__restrict target, std::size_t count)
{
    constexpr std::size_t block = 16;
    std::size_t i = 0;
    for (; i + block <= count; i += block) {
        for (std::size_t k = 0; k < block; ++k)
            target[i + k] = source[i + k] | 0xff000000u;
    }
    for (; i < count; ++i)
        target[i] = source[i] | 0xff000000u;
}

// The same in place, for pixels the server wrote into a segment of ours.
void setOpaqueInPlace(quint32 *pixels, std::size_t count)
{
    constexpr std::size_t block = 16;
    std::size_t i = 0;
    for (; i + block <= count; i += block) {
        for (std::size_t k = 0; k < block; ++k)
            pixels[i + k] |= 0xff000000u;
    }
    for (; i < count; ++i)
        pixels[i] |= 0xff000000u;
}

// The one copy out of the server's buffer. The pad byte of a depth-24 pixel
// is whatever the server left there, while Format_RGB32 promises 0xff in it
// and some of Qt's raster paths read it as alpha.
QImage copyToImage(const uint8_t *pixels, std::size_t available, const QRect &rect)
{
    if (available < bytesFor(rect))
        return {};
    QImage image(rect.size(), QImage::Format_RGB32);
    if (image.isNull())
        return {};
    setOpaque(reinterpret_cast<const quint32 *>(pixels), reinterpret_cast<quint32 *>(image.bits()),
              std::size_t(rect.width()) * std::size_t(rect.height()));
    return image;
}

} // namespace

// One shared-memory segment that the server writes captures into. It lives
// as long as the grabber or an image on it, whichever is longer; the server
// forgets it when the grabber goes.
struct X11ScreenGrabber::SharedFrame {
    quint32 id = 0;
    void *address = nullptr;
    std::size_t size = 0;
    // An image shows this segment's pixels: the server must not write them.
    std::atomic<bool> inUse = false;

    ~SharedFrame() { shmdt(address); }
};

X11ScreenGrabber::X11ScreenGrabber(Transport transport)
{
    int screenNumber = 0;
    m_connection = xcb_connect(nullptr, &screenNumber);
    if (xcb_connection_has_error(m_connection))
        return;
    const xcb_setup_t *setup = xcb_get_setup(m_connection);
    const xcb_screen_t *screen = screenOf(setup, screenNumber);
    if (!screen)
        return;
    m_root = screen->root;
    m_readable = rootIsHostXrgb32(setup, screen);
    m_useSharedMemory = transport == Transport::sharedMemoryWhereOffered && serverOffersSharedMemory(m_connection);
    if (m_readable)
        m_drawingWatch = std::make_unique<X11DrawingWatch>(m_connection, m_root);
}

X11ScreenGrabber::~X11ScreenGrabber()
{
    m_drawingWatch.reset();
    for (const std::shared_ptr<SharedFrame> &frame : m_frames)
        detachFrame(*frame);
    xcb_flush(m_connection);
    xcb_disconnect(m_connection);
}

QImage X11ScreenGrabber::grab(const QRect &deviceRect, qreal devicePixelRatio)
{
    if (!m_readable || !fitsRequest(deviceRect))
        return {};
    if (!m_lastImage.isNull() && deviceRect == m_lastRect && m_lastImage.devicePixelRatio() == devicePixelRatio
        && !m_drawingWatch->drawnSince(deviceRect))
        return m_lastImage;
    // Before the read: whatever is drawn while the server copies the pixels
    // is reported afterwards and read again next time.
    m_drawingWatch->markRead(deviceRect);
    QImage image = read(deviceRect);
    if (image.isNull()) {
        m_drawingWatch->forget();
        m_lastImage = QImage();
        return {};
    }
    // A fresh image, held nowhere else: setting its ratio copies nothing.
    image.setDevicePixelRatio(devicePixelRatio);
    m_lastImage = image;
    m_lastRect = deviceRect;
    return image;
}

QImage X11ScreenGrabber::read(const QRect &deviceRect)
{
    if (m_useSharedMemory) {
        QImage image = grabShared(deviceRect);
        if (m_useSharedMemory)
            return image;
    }
    return grabPlain(deviceRect);
}

// A free segment of at least `size` bytes. Free segments that are too small
// are given up, so a run that moves to a larger area keeps no old ones.
std::shared_ptr<X11ScreenGrabber::SharedFrame> X11ScreenGrabber::freeFrame(std::size_t size)
{
    std::shared_ptr<SharedFrame> found;
    std::erase_if(m_frames, [&](const std::shared_ptr<SharedFrame> &frame) {
        if (frame->inUse)
            return false;
        if (!found && frame->size >= size) {
            found = frame;
            return false;
        }
        detachFrame(*frame);
        return true;
    });
    if (found)
        return found;
    std::shared_ptr<SharedFrame> attached = attachFrame(size);
    if (attached)
        m_frames.push_back(attached);
    return attached;
}

std::shared_ptr<X11ScreenGrabber::SharedFrame> X11ScreenGrabber::attachFrame(std::size_t size)
{
    const int shmId = shmget(IPC_PRIVATE, size, IPC_CREAT | 0600);
    if (shmId < 0)
        return nullptr;
    // Writable here too: the pad byte of each pixel is set in place.
    void *address = shmat(shmId, nullptr, 0);
    if (address == reinterpret_cast<void *>(-1)) {
        shmctl(shmId, IPC_RMID, nullptr);
        return nullptr;
    }
    const xcb_shm_seg_t id = xcb_generate_id(m_connection);
    xcb_generic_error_t *error =
        xcb_request_check(m_connection, xcb_shm_attach_checked(m_connection, id, shmId, false));
    // Once both sides are attached (or the server refused), the segment is
    // marked for removal: it then disappears with the last detach, even if
    // this process is killed.
    shmctl(shmId, IPC_RMID, nullptr);
    if (error) {
        std::free(error);
        shmdt(address);
        return nullptr;
    }
    auto frame = std::make_shared<SharedFrame>();
    frame->id = id;
    frame->address = address;
    frame->size = size;
    return frame;
}

void X11ScreenGrabber::detachFrame(const SharedFrame &frame)
{
    if (!xcb_connection_has_error(m_connection))
        xcb_shm_detach(m_connection, frame.id);
}

QImage X11ScreenGrabber::grabShared(const QRect &deviceRect)
{
    const std::size_t bytes = bytesFor(deviceRect);
    std::shared_ptr<SharedFrame> frame = freeFrame(bytes);
    if (!frame) {
        m_useSharedMemory = false;
        return {};
    }
    const auto cookie = xcb_shm_get_image(m_connection, m_root, int16_t(deviceRect.x()), int16_t(deviceRect.y()),
                                          uint16_t(deviceRect.width()), uint16_t(deviceRect.height()), ~0u,
                                          XCB_IMAGE_FORMAT_Z_PIXMAP, frame->id, 0);
    xcb_generic_error_t *error = nullptr;
    xcb_shm_get_image_reply_t *reply = xcb_shm_get_image_reply(m_connection, cookie, &error);
    std::free(error);
    if (!reply)
        return {};
    const std::size_t written = reply->size;
    std::free(reply);
    if (written < bytes)
        return {};
    // Format_RGB32 promises 0xff in the pad byte, which the server leaves as
    // it likes, and some of Qt's raster paths read it as alpha.
    setOpaqueInPlace(static_cast<quint32 *>(frame->address), bytes / 4);
    frame->inUse = true;
    auto *keeper = new std::shared_ptr<SharedFrame>(frame);
    QImage image(
        static_cast<uchar *>(frame->address), deviceRect.width(), deviceRect.height(), deviceRect.width() * 4,
        QImage::Format_RGB32,
        [](void *info) {
            auto *held = static_cast<std::shared_ptr<SharedFrame> *>(info);
            (*held)->inUse = false;
            delete held;
        },
        keeper);
    if (image.isNull()) {
        frame->inUse = false;
        delete keeper;
    }
    return image;
}

QImage X11ScreenGrabber::grabPlain(const QRect &deviceRect)
{
    const auto cookie = xcb_get_image(m_connection, XCB_IMAGE_FORMAT_Z_PIXMAP, m_root, int16_t(deviceRect.x()),
                                      int16_t(deviceRect.y()), uint16_t(deviceRect.width()),
                                      uint16_t(deviceRect.height()), ~0u);
    xcb_generic_error_t *error = nullptr;
    xcb_get_image_reply_t *reply = xcb_get_image_reply(m_connection, cookie, &error);
    std::free(error);
    if (!reply)
        return {};
    QImage image = copyToImage(xcb_get_image_data(reply), std::size_t(xcb_get_image_data_length(reply)), deviceRect);
    std::free(reply);
    return image;
}
