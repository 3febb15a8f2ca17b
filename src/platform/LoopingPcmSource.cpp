/*
 * Presents one PCM buffer as a read-only sequential device that replays it from the start once per
 * loop, then stays exhausted.
 */
#include "platform/LoopingPcmSource.h"

#include <algorithm>
#include <cstring>

LoopingPcmSource::LoopingPcmSource(QByteArray pcm, int numberOfLoops)
    : m_pcm(std::move(pcm))
    , m_numberOfLoops(numberOfLoops)
{
    open(QIODevice::ReadOnly);
}

void LoopingPcmSource::setNumberOfLoops(int loops)
{
    m_numberOfLoops = loops;
}

bool LoopingPcmSource::isExhausted() const
{
    return m_exhausted;
}

bool LoopingPcmSource::isSequential() const
{
    return true;
}

qint64 LoopingPcmSource::bytesAvailable() const
{
    // Counts only what is left of the current pass, not the passes still to come.
    const qint64 inThisPass = m_exhausted ? 0 : m_pcm.size() - m_position;
    return inThisPass + QIODevice::bytesAvailable();
}

qint64 LoopingPcmSource::readData(char *data, qint64 maxSize)
{
    qint64 copied = 0;
    while (copied < maxSize && !m_exhausted) {
        // At the buffer's end the next pass starts before copying, so one read can span passes.
        if (m_position == m_pcm.size() && !startNextPass())
            break;
        const qint64 chunk = std::min(maxSize - copied, m_pcm.size() - m_position);
        std::memcpy(data + copied, m_pcm.constData() + m_position, size_t(chunk));
        m_position += chunk;
        copied += chunk;
    }
    return copied;
}

qint64 LoopingPcmSource::writeData(const char *, qint64)
{
    return -1;
}

bool LoopingPcmSource::startNextPass()
{
    // An empty buffer exhausts at once, which keeps the read loop from spinning; with
    // numberOfLoops 1 the buffer plays twice.
    if (m_pcm.isEmpty() || m_passesAfterFirst >= m_numberOfLoops) {
        m_exhausted = true;
        return false;
    }
    ++m_passesAfterFirst;
    m_position = 0;
    return true;
}
