// Test desktop only: loaded into xdg-desktop-portal-wlr with LD_PRELOAD.
//
// The portal backend (0.7) gives up on a cast unless the compositor names a
// DMA-BUF format for each screencopy frame, and a compositor without a GPU
// (sway headless on pixman, as in the tests) never does. This library
// listens in on every screencopy frame and, where the compositor announced
// only a shared-memory buffer, announces the matching DMA-BUF format just
// before the frame's buffer_done. With no GPU to allocate DMA-BUFs the
// backend then settles on shared memory, which is all the tests need.

#include <wayland-client-core.h>

#include <dlfcn.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <mutex>

namespace {

// The frame's events in protocol order (version 3).
struct FrameListener
{
    void (*buffer)(void *, wl_proxy *, uint32_t format, uint32_t width, uint32_t height, uint32_t stride);
    void (*flags)(void *, wl_proxy *, uint32_t flags);
    void (*ready)(void *, wl_proxy *, uint32_t secHi, uint32_t secLo, uint32_t nsec);
    void (*failed)(void *, wl_proxy *);
    void (*damage)(void *, wl_proxy *, uint32_t x, uint32_t y, uint32_t width, uint32_t height);
    void (*linuxDmabuf)(void *, wl_proxy *, uint32_t format, uint32_t width, uint32_t height);
    void (*bufferDone)(void *, wl_proxy *);
};

struct Frame
{
    wl_proxy *proxy = nullptr;
    const FrameListener *listener = nullptr;
    uint32_t format = 0;
    uint32_t width = 0;
    uint32_t height = 0;
    bool dmabufAnnounced = false;
};

std::mutex framesLock;
std::array<Frame, 64> frames;

Frame *frameOf(wl_proxy *proxy)
{
    std::lock_guard lock(framesLock);
    for (Frame &frame : frames) {
        if (frame.proxy == proxy)
            return &frame;
    }
    return nullptr;
}

constexpr uint32_t fourcc(char a, char b, char c, char d)
{
    return uint32_t(a) | uint32_t(b) << 8 | uint32_t(c) << 16 | uint32_t(d) << 24;
}

// wl_shm names its two mandatory formats 0 and 1; every other wl_shm format
// is already a DRM fourcc.
uint32_t drmFormatOf(uint32_t shmFormat)
{
    if (shmFormat == 0)
        return fourcc('A', 'R', '2', '4');
    if (shmFormat == 1)
        return fourcc('X', 'R', '2', '4');
    return shmFormat;
}

void onBuffer(void *data, wl_proxy *proxy, uint32_t format, uint32_t width, uint32_t height, uint32_t stride)
{
    Frame *frame = frameOf(proxy);
    frame->format = format;
    frame->width = width;
    frame->height = height;
    frame->listener->buffer(data, proxy, format, width, height, stride);
}

void onFlags(void *data, wl_proxy *proxy, uint32_t flags)
{
    frameOf(proxy)->listener->flags(data, proxy, flags);
}

void forget(wl_proxy *proxy)
{
    std::lock_guard lock(framesLock);
    for (Frame &frame : frames) {
        if (frame.proxy == proxy)
            frame = Frame();
    }
}

void onReady(void *data, wl_proxy *proxy, uint32_t secHi, uint32_t secLo, uint32_t nsec)
{
    const FrameListener *listener = frameOf(proxy)->listener;
    forget(proxy);
    listener->ready(data, proxy, secHi, secLo, nsec);
}

void onFailed(void *data, wl_proxy *proxy)
{
    const FrameListener *listener = frameOf(proxy)->listener;
    forget(proxy);
    listener->failed(data, proxy);
}

void onDamage(void *data, wl_proxy *proxy, uint32_t x, uint32_t y, uint32_t width, uint32_t height)
{
    frameOf(proxy)->listener->damage(data, proxy, x, y, width, height);
}

void onLinuxDmabuf(void *data, wl_proxy *proxy, uint32_t format, uint32_t width, uint32_t height)
{
    Frame *frame = frameOf(proxy);
    frame->dmabufAnnounced = true;
    frame->listener->linuxDmabuf(data, proxy, format, width, height);
}

void onBufferDone(void *data, wl_proxy *proxy)
{
    Frame *frame = frameOf(proxy);
    if (!frame->dmabufAnnounced && frame->width != 0)
        frame->listener->linuxDmabuf(data, proxy, drmFormatOf(frame->format), frame->width, frame->height);
    frame->listener->bufferDone(data, proxy);
}

const FrameListener relay = {onBuffer, onFlags, onReady, onFailed, onDamage, onLinuxDmabuf, onBufferDone};

using AddListener = int (*)(wl_proxy *, void (**)(void), void *);

} // namespace

extern "C" int wl_proxy_add_listener(wl_proxy *proxy, void (**implementation)(void), void *data)
{
    static const auto next = reinterpret_cast<AddListener>(dlsym(RTLD_NEXT, "wl_proxy_add_listener"));
    if (std::strcmp(wl_proxy_get_class(proxy), "zwlr_screencopy_frame_v1") != 0)
        return next(proxy, implementation, data);
    {
        std::lock_guard lock(framesLock);
        for (Frame &frame : frames) {
            if (!frame.proxy) {
                frame.proxy = proxy;
                frame.listener = reinterpret_cast<const FrameListener *>(implementation);
                break;
            }
        }
    }
    if (!frameOf(proxy))
        return next(proxy, implementation, data);
    return next(proxy, reinterpret_cast<void (**)(void)>(const_cast<FrameListener *>(&relay)), data);
}
