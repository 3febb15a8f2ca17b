// A plain X client window that repaints late, as busy toolkit windows do: it
// fills its content only DELAY milliseconds after each Expose. With the
// background "none" the server leaves whatever lay on the screen in an
// exposed part until then; with a background colour the server fills the
// part with that colour at once, and the content follows later.
//
// Each line read on standard input ("#rrggbb") repaints the content at once
// in that colour, a real change. After the first paint and after each such
// repaint it writes the colour it now shows on standard output, once the
// server has drawn it. It quits when standard input closes.
//
// usage: LateRepaintWindow X Y WIDTH HEIGHT #content DELAY_MS none|#background

#include <xcb/xcb.h>

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>

namespace {

using Clock = std::chrono::steady_clock;

std::optional<uint32_t> parseColour(const std::string &text)
{
    if (text.size() != 7 || text[0] != '#')
        return std::nullopt;
    char *end = nullptr;
    const unsigned long value = std::strtoul(text.c_str() + 1, &end, 16);
    if (*end)
        return std::nullopt;
    return uint32_t(value); // a 24-bit TrueColor pixel
}

class Window
{
public:
    Window(xcb_connection_t *connection, const xcb_screen_t *screen, int x, int y, int width, int height,
           std::optional<uint32_t> background)
        : m_connection(connection)
        , m_width(uint16_t(width))
        , m_height(uint16_t(height))
    {
        m_window = xcb_generate_id(connection);
        // Values in the order of their mask bits.
        const uint32_t values[] = {
            background ? *background : uint32_t(XCB_BACK_PIXMAP_NONE),
            1, // override-redirect: exactly where it is asked to be, on every server
            XCB_EVENT_MASK_EXPOSURE,
        };
        xcb_create_window(connection, XCB_COPY_FROM_PARENT, m_window, screen->root, int16_t(x), int16_t(y),
                          m_width, m_height, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual,
                          (background ? XCB_CW_BACK_PIXEL : XCB_CW_BACK_PIXMAP) | XCB_CW_OVERRIDE_REDIRECT
                              | XCB_CW_EVENT_MASK,
                          values);
        m_gc = xcb_generate_id(connection);
        xcb_create_gc(connection, m_gc, m_window, 0, nullptr);
        xcb_map_window(connection, m_window);
        xcb_flush(connection);
    }

    void paint(uint32_t colour)
    {
        xcb_change_gc(m_connection, m_gc, XCB_GC_FOREGROUND, &colour);
        const xcb_rectangle_t all{0, 0, m_width, m_height};
        xcb_poly_fill_rectangle(m_connection, m_window, m_gc, 1, &all);
        // A round trip: drawn once the reply is back.
        std::free(xcb_get_input_focus_reply(m_connection, xcb_get_input_focus(m_connection), nullptr));
    }

private:
    xcb_connection_t *m_connection;
    xcb_window_t m_window = 0;
    xcb_gcontext_t m_gc = 0;
    uint16_t m_width;
    uint16_t m_height;
};

void report(uint32_t colour)
{
    std::printf("#%06x\n", colour);
    std::fflush(stdout);
}

// Shows the window and serves it until standard input closes; the exit code.
int run(xcb_connection_t *connection, const xcb_screen_t *screen, char **argv, uint32_t initial,
        std::optional<uint32_t> background)
{
    std::optional<uint32_t> content = initial;
    const auto delay = std::chrono::milliseconds(std::atoi(argv[6]));
    Window window(connection, screen, std::atoi(argv[1]), std::atoi(argv[2]), std::atoi(argv[3]),
                  std::atoi(argv[4]), background);

    bool repaintDue = false;
    Clock::time_point repaintAt;
    bool reportNextPaint = true;
    std::string pending;
    for (;;) {
        int timeoutMs = -1;
        if (repaintDue) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(repaintAt - Clock::now());
            timeoutMs = int(std::max<long long>(0, left.count()));
        }
        pollfd fds[] = {{xcb_get_file_descriptor(connection), POLLIN, 0}, {STDIN_FILENO, POLLIN, 0}};
        poll(fds, 2, timeoutMs);

        while (xcb_generic_event_t *event = xcb_poll_for_event(connection)) {
            // The first Expose of a burst sets the time; the rest join it.
            if ((event->response_type & 0x7f) == XCB_EXPOSE && !repaintDue) {
                repaintDue = true;
                repaintAt = Clock::now() + delay;
            }
            std::free(event);
        }
        if (xcb_connection_has_error(connection))
            return 1;

        if (fds[1].revents) {
            char buffer[256];
            const ssize_t count = read(STDIN_FILENO, buffer, sizeof buffer);
            if (count <= 0)
                return 0;
            pending.append(buffer, std::size_t(count));
            for (std::size_t end; (end = pending.find('\n')) != std::string::npos;) {
                const std::string line = pending.substr(0, end);
                pending.erase(0, end + 1);
                if (const auto colour = parseColour(line)) {
                    content = colour;
                    window.paint(*content);
                    report(*content);
                }
            }
        }

        if (repaintDue && Clock::now() >= repaintAt) {
            repaintDue = false;
            window.paint(*content);
            if (reportNextPaint) {
                reportNextPaint = false;
                report(*content);
            }
        }
    }
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 8) {
        std::fprintf(stderr, "usage: %s X Y WIDTH HEIGHT #content DELAY_MS none|#background\n", argv[0]);
        return 2;
    }
    std::optional<uint32_t> content = parseColour(argv[5]);
    const std::string backgroundArg = argv[7];
    const std::optional<uint32_t> background = backgroundArg == "none" ? std::nullopt : parseColour(backgroundArg);
    if (!content || (backgroundArg != "none" && !background)) {
        std::fprintf(stderr, "colours are #rrggbb\n");
        return 2;
    }
    int screenNumber = 0;
    xcb_connection_t *connection = xcb_connect(nullptr, &screenNumber);
    if (xcb_connection_has_error(connection)) {
        std::fprintf(stderr, "cannot open the display\n");
        return 1;
    }
    auto roots = xcb_setup_roots_iterator(xcb_get_setup(connection));
    for (int i = 0; i < screenNumber; ++i)
        xcb_screen_next(&roots);
    const int code = run(connection, roots.data, argv, *content, background);
    xcb_disconnect(connection);
    return code;
}
