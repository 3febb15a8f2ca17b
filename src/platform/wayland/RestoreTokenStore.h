#pragma once

#include <QString>
#include <QStringList>

// The desktop's permission to cast, kept between runs: the restore tokens of
// the screen-cast sessions, one per line in a file in the application's
// standard config folder (QStandardPaths::AppConfigLocation, usually
// ~/.config/Tarnwick/screencast-restore-tokens). With them the next start
// casts the same monitors without asking the user.
class RestoreTokenStore
{
public:
    static QString path();
    static QStringList load();
    // Writes `tokens` (empty ones left out); false when the file cannot be
    // written, which only means the desktop asks again next time.
    static bool save(const QStringList &tokens);
};
