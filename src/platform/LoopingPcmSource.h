#pragma once

#include <QByteArray>
#include <QIODevice>

// Raw PCM in memory, read from the start as many times as it loops: an audio
// sink pulls from it as from any stream. The number of loops may change while
// it is being read; once a reading has run out it stays at its end.
class LoopingPcmSource : public QIODevice
{
public:
    explicit LoopingPcmSource(QByteArray pcm, int numberOfLoops = 0);

    void setNumberOfLoops(int loops);
    // Every pass has been read and no loop is left to start.
    bool isExhausted() const;

    bool isSequential() const override;
    qint64 bytesAvailable() const override;

protected:
    qint64 readData(char *data, qint64 maxSize) override;
    qint64 writeData(const char *data, qint64 maxSize) override;

private:
    bool startNextPass();

    const QByteArray m_pcm;
    qint64 m_position = 0;
    int m_numberOfLoops;
    int m_passesAfterFirst = 0;
    bool m_exhausted = false;
};
