/*
 * Registers the resources search path at application start-up, then resolves a name and extension
 * to a path through that prefix.
 */
#include "platform/AppResources.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace {

void registerResourceSearchPath()
{
    QDir::setSearchPaths(QLatin1String(AppResources::searchPathPrefix), {QStringLiteral(":/resources")});
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(registerResourceSearchPath)

QString AppResources::findResource(const QString &name, const QString &type)
{
    const QString fileName = type.isEmpty() ? name : name + u'.' + type;
    const QFileInfo info(QLatin1String(searchPathPrefix) + u':' + fileName);
    // Only regular files count, so a directory with that name also gives an empty string.
    return info.isFile() ? info.filePath() : QString();
}
