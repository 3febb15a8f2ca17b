// A frameless window filled with one colour at a given place on the screen: the
// area that the acceptance test watches. Each line read on standard input
// ("#rrggbb") repaints it in that colour; after each repaint it writes the
// colour it now shows on standard output, so the test knows the screen changed.
// It quits when standard input closes.
//
// usage: ColourWindow X Y WIDTH HEIGHT #rrggbb

#include <QApplication>
#include <QPainter>
#include <QSocketNotifier>
#include <QTimer>
#include <QWidget>

#include <cstdio>
#include <unistd.h>

namespace {

class ColourWindow : public QWidget
{
public:
    explicit ColourWindow(const QColor &colour) : m_colour(colour)
    {
        setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
        setAttribute(Qt::WA_OpaquePaintEvent);
        setWindowTitle(QStringLiteral("Watched area"));
    }

    void setColour(const QColor &colour)
    {
        m_colour = colour;
        m_reported = false;
        update();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter(this).fillRect(rect(), m_colour);
        if (!m_reported) {
            m_reported = true;
            // Reported from the event loop, after the painted frame has been flushed.
            QTimer::singleShot(0, this, [name = m_colour.name()] {
                std::printf("%s\n", qPrintable(name));
                std::fflush(stdout);
            });
        }
    }

private:
    QColor m_colour;
    bool m_reported = false;
};

// Splits what arrives on standard input into lines and hands each to onLine.
class LineReader : public QObject
{
public:
    template<typename OnLine>
    explicit LineReader(OnLine onLine) : m_notifier(STDIN_FILENO, QSocketNotifier::Read)
    {
        connect(&m_notifier, &QSocketNotifier::activated, this, [this, onLine] {
            char buffer[256];
            const ssize_t count = ::read(STDIN_FILENO, buffer, sizeof buffer);
            if (count <= 0) {
                QApplication::quit();
                return;
            }
            m_pending.append(buffer, count);
            for (qsizetype end; (end = m_pending.indexOf('\n')) >= 0;) {
                onLine(QString::fromLatin1(m_pending.left(end).trimmed()));
                m_pending.remove(0, end + 1);
            }
        });
    }

private:
    QSocketNotifier m_notifier;
    QByteArray m_pending;
};

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 6 || !QColor::isValidColorName(args[5])) {
        std::fprintf(stderr, "usage: ColourWindow X Y WIDTH HEIGHT #rrggbb\n");
        return 2;
    }
    ColourWindow window{QColor(args[5])};
    window.setGeometry(args[1].toInt(), args[2].toInt(), args[3].toInt(), args[4].toInt());
    window.show();

    LineReader reader([&window](const QString &line) {
        if (QColor::isValidColorName(line))
            window.setColour(QColor(line));
    });
    return app.exec();
}
