#pragma once

#include <QColor>
#include <QProcess>
#include <QRect>
#include <QStringList>

// A LateRepaintWindow client in a process of its own: a window that fills
// its content only `delayMs` after each Expose, as busy toolkit windows do.
// An invalid `background` gives it none, so the server leaves the old pixels
// in an exposed part until the client repaints.
class LateRepaintProcess
{
public:
    LateRepaintProcess(const QRect &globalRect, const QColor &content, int delayMs, const QColor &background)
    {
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.start(QStringLiteral(LATE_REPAINT_WINDOW),
                        {QString::number(globalRect.x()), QString::number(globalRect.y()),
                         QString::number(globalRect.width()), QString::number(globalRect.height()), content.name(),
                         QString::number(delayMs), background.isValid() ? background.name() : QStringLiteral("none")});
        m_shown = expect(content, delayMs + 5000);
    }

    ~LateRepaintProcess()
    {
        m_process.closeWriteChannel();
        if (!m_process.waitForFinished(3000))
            m_process.kill();
        m_process.waitForFinished();
    }

    // Whether the first paint has reached the screen.
    bool isShown() const { return m_shown; }

    // Repaints the content at once; returns once it is on the screen.
    bool setColor(const QColor &color)
    {
        m_process.write((color.name() + QLatin1Char('\n')).toLatin1());
        return expect(color, 5000);
    }

private:
    bool expect(const QColor &color, int timeoutMs)
    {
        while (!m_process.canReadLine()) {
            if (!m_process.waitForReadyRead(timeoutMs))
                return false;
        }
        return QString::fromLatin1(m_process.readLine().trimmed()) == color.name();
    }

    QProcess m_process;
    bool m_shown = false;
};
