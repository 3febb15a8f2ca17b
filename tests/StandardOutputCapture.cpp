/*
 * Points file descriptor 1 at an anonymous temporary file. The constructor flushes stdio, keeps a
 * duplicate of the real output and moves the file onto descriptor 1. text() and the destructor
 * both call restore, which puts the saved descriptor back only once. text() then reads the file
 * from its start.
 */
#include "StandardOutputCapture.h"

#include <unistd.h>

StandardOutputCapture::StandardOutputCapture()
{
    std::fflush(stdout);
    m_file = std::tmpfile();
    m_savedOutput = dup(STDOUT_FILENO);
    if (m_file && m_savedOutput >= 0)
        dup2(fileno(m_file), STDOUT_FILENO);
}

StandardOutputCapture::~StandardOutputCapture()
{
    restore();
    if (m_file)
        std::fclose(m_file);
}

QByteArray StandardOutputCapture::text()
{
    restore();
    QByteArray text;
    if (!m_file)
        return text;
    std::rewind(m_file);
    char buffer[4096];
    while (const size_t read = std::fread(buffer, 1, sizeof buffer, m_file))
        text.append(buffer, qsizetype(read));
    return text;
}

void StandardOutputCapture::restore()
{
    if (m_savedOutput < 0)
        return;
    std::fflush(stdout);
    dup2(m_savedOutput, STDOUT_FILENO);
    close(m_savedOutput);
    m_savedOutput = -1;
}
