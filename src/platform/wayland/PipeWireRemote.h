#pragma once

#include "platform/wayland/ScreenCastPortal.h"

#include <QImage>
#include <QObject>
#include <QRect>
#include <QSize>

#include <memory>
#include <vector>

class QSocketNotifier;
struct pw_loop;
struct pw_context;
struct pw_core;

// The PipeWire connection of one screen-cast session and the video streams
// of its monitors. It runs on the application's event loop (a socket
// notifier wakes it), so frames are handled on the main thread, between
// ticks, with no locks.
//
// Frames come only when the monitor's picture changes. Of each stream only
// the newest frame is kept, as the buffer PipeWire delivered it in: taking a
// frame costs handing the previous buffer back, nothing more. Pixels are
// read only when a capture asks for them.
class PipeWireRemote : public QObject
{
    Q_OBJECT

public:
    // Takes ownership of pipeWireFd.
    PipeWireRemote(int pipeWireFd, const QList<CastSource> &sources, QObject *parent = nullptr);
    ~PipeWireRemote() override;

    const QList<CastSource> &sources() const { return m_sources; }
    bool isAlive() const { return m_alive; }

    // The monitor's picture size in pixels, once its format is known.
    QSize frameSize(qsizetype sourceIndex) const;
    // `rect` (pixels of that monitor, top-left origin) of the newest frame
    // of stream `sourceIndex`, as opaque Format_RGB32; a null image when no
    // frame has come yet, the stream has ended or `rect` lies outside it.
    QImage copy(qsizetype sourceIndex, const QRect &rect) const;

    // The screen has just changed in a way no frame so far shows: copy()
    // fails for each stream until its next frame comes.
    void outdateFrames();

signals:
    // The connection or a stream has ended; every copy() fails from now.
    void ended(const QString &why);

private:
    class Stream;

    void dispatch();
    void end(const QString &why);

    QList<CastSource> m_sources;
    pw_loop *m_loop = nullptr;
    pw_context *m_context = nullptr;
    pw_core *m_core = nullptr;
    std::unique_ptr<QSocketNotifier> m_notifier;
    std::vector<std::unique_ptr<Stream>> m_streams;
    struct CoreListener;
    std::unique_ptr<CoreListener> m_coreListener;
    bool m_alive = false;
};
