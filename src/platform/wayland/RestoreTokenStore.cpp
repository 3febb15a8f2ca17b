/*
 * Keeps portal restore tokens in a plain text file, one per line: load() reads whatever is there,
 * and save() replaces the whole file in one step with owner-only permissions.
 */
#include "platform/wayland/RestoreTokenStore.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>

QString RestoreTokenStore::path()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation)
        + QStringLiteral("/screencast-restore-tokens");
}

QStringList RestoreTokenStore::load()
{
    QFile file(path());
    // No file yet, as on a first run, gives an empty list.
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    QStringList tokens;
    // Blank lines and surrounding whitespace, a trailing carriage return included, are dropped.
    for (const QByteArray &line : file.readAll().split('\n')) {
        const QString token = QString::fromUtf8(line).trimmed();
        if (!token.isEmpty())
            tokens.append(token);
    }
    return tokens;
}

bool RestoreTokenStore::save(const QStringList &tokens)
{
    const QString target = path();
    if (!QDir().mkpath(QFileInfo(target).absolutePath()))
        return false;
    // Whole or not at all: a half-written file would lose every token.
    QSaveFile file(target);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Text))
        return false;
    for (const QString &token : tokens) {
        if (!token.isEmpty())
            file.write(token.toUtf8() + '\n');
    }
    // The tokens grant a screen cast: for the user alone.
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    return file.commit();
}
