#include "app/Tarnwick_0_5App.h"

#include "app/WindowGroup.h"
#include "platform/QuitOnTermination.h"
#include "ui/DarkPalette.h"

#include <QApplication>
#include <QIcon>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace {

void describeApplication()
{
    QApplication::setApplicationName(QStringLiteral("Tarnwick"));
    QApplication::setApplicationVersion(QStringLiteral(TARNWICK_VERSION));
    QApplication::setOrganizationDomain(QStringLiteral("tarnwick.example"));
    // Lets the desktop match our windows to the installed entry and its icon.
    QGuiApplication::setDesktopFileName(QStringLiteral(TARNWICK_APP_ID));
    QApplication::setWindowIcon(QIcon::fromTheme(QStringLiteral(TARNWICK_APP_ID),
                                                 QIcon(QStringLiteral(":/app-icon.svg"))));
}

// A missing translation is no error: the texts then show as written.
void installTranslator(QApplication &app, const QString &name, const QString &directory)
{
    auto *translator = new QTranslator(&app);
    if (translator->load(QLocale(), name, QStringLiteral("_"), directory))
        QApplication::installTranslator(translator);
    else
        delete translator;
}

} // namespace

void Tarnwick_0_5App::setUp(QApplication &app)
{
    describeApplication();
    DarkPalette::apply(app);
    installTranslator(app, QStringLiteral("qtbase"), QLibraryInfo::path(QLibraryInfo::TranslationsPath));
    installTranslator(app, QStringLiteral("tarnwick"), QStringLiteral(":/i18n"));
    // Closing a main window ends the application by the group's own rule,
    // which keeps it running while the first window is minimised. Qt's rule
    // stays on beneath it: an application whose last window has gone has
    // nothing left to reach it on this desktop, and may still be holding the
    // screen awake.
    QApplication::setQuitOnLastWindowClosed(true);
}

int Tarnwick_0_5App::main(int &argc, char **argv)
{
    QApplication app(argc, argv);
    setUp(app);
    const QuitOnTermination quitOnTermination;
    WindowGroup group;
    group.openWindow();
    const int exitCode = QApplication::exec();
    // Windows closed on the way out are still waiting for their deletion.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return exitCode;
}
