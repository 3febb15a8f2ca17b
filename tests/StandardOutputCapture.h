#pragma once

#include <QByteArray>

#include <cstdio>

// Catches what the process writes to its standard output (file descriptor 1)
// from construction until text(), for code that prints with no way to hand
// it a stream of its own.
class StandardOutputCapture
{
public:
    StandardOutputCapture();
    ~StandardOutputCapture();
    StandardOutputCapture(const StandardOutputCapture &) = delete;
    StandardOutputCapture &operator=(const StandardOutputCapture &) = delete;

    // Everything written so far; ends the capture.
    QByteArray text();

private:
    void restore();

    std::FILE *m_file = nullptr;
    int m_savedOutput = -1;
};
