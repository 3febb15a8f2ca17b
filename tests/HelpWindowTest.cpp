/*
 * Checks the help window. A controller builds a top-level window holding a HelpView, shows it at
 * 0,0 with size 780x760, and is freed together with that window when it closes. Most tests read
 * the view's non-empty labels sorted top to bottom, so each index names a fixed row: 0 to 2 are
 * the title, the intro and the second heading, 3 to 11 are the nine entries of stepLines, 12 is
 * the thanks and 13 is the support line, with the picture between the last two. Other tests cover
 * font sizes, indents, resizing, translation and wrapping.
 */
#include "app/HelpWindowController.h"
#include "ui/HelpView.h"

#include <QApplication>
#include <QLabel>
#include <QPointer>
#include <QTest>
#include <QTranslator>

#include <algorithm>

namespace {

// The nine step lines exactly as shown, trailing spaces included; zero-based entries 4, 5 and 8
// are continuation lines that begin with six spaces.
const QStringList stepLines = {
    QStringLiteral("1. Move main application window to the screen you wish to monitor. In case you have more than one screen. "),
    QStringLiteral("2. Press button \"Select watch bounds\". "),
    QStringLiteral("3. Press the left mouse button and draw a rectangle across your area of interest. "),
    QStringLiteral("4. Release left mouse button. Once this is done Application will monitor changes that happened in the selected area. "),
    QStringLiteral("      If anything changes on the selected area of interest application will start playing Alert sound and change "),
    QStringLiteral("      image border to RED colour. "),
    QStringLiteral("5. You can stop and resume alerts by pressing the button with the Bell icon on it. "),
    QStringLiteral("6. You can prevent computer from going to sleep mode by pressing \"No Sleep Mode\" toggle. "),
    QStringLiteral("      When it is enabled computer will not go to sleep mode "),
};

// The labels of a view that show text, top to bottom as the user reads them.
QList<QLabel *> textLabelsTopToBottom(QWidget *view)
{
    // Labels with empty text, such as one that only shows a pixmap, are left out so they take no
    // index.
    QList<QLabel *> labels;
    for (QLabel *label : view->findChildren<QLabel *>())
        if (!label->text().isEmpty())
            labels.append(label);
    // Sorted by each label's top edge mapped into the view, so nesting in sub-layouts does not
    // matter; stable_sort keeps findChildren order for labels at equal height.
    std::stable_sort(labels.begin(), labels.end(), [view](QLabel *a, QLabel *b) {
        return a->mapTo(view, QPoint()).y() < b->mapTo(view, QPoint()).y();
    });
    return labels;
}

// Found by object name because the picture label has no text and so never appears in
// textLabelsTopToBottom; nullptr if the view has no such child.
QLabel *picture(QWidget *view)
{
    return view->findChild<QLabel *>(QStringLiteral("helpImage"));
}

} // namespace

class HelpWindowTest : public QObject
{
    Q_OBJECT

private slots:
    void newWindowIsPlacedAtTheOriginAndTitled();
    void eachChoiceOpensAnotherWindowAndLeavesTheFirstAlone();
    void closingAWindowFreesItAndItsController();
    void textsShowExactlyAsWritten();
    void stepLinesKeepTheirIndent();
    void headingsAreLargerThanTheText();
    void pictureStaysCentredAndFixedWidthWhenResized_data();
    void pictureStaysCentredAndFixedWidthWhenResized();
    void leftoverHeightGoesBelowTheContent();
    void translatedTextsReplaceTheKeysButNotTheTitle();
    void textStaysWholeAtEveryWidth_data();
    void textStaysWholeAtEveryWidth();
};

void HelpWindowTest::newWindowIsPlacedAtTheOriginAndTitled()
{
    // Created with new and not deleted here; closing the window frees it, as
    // closingAWindowFreesItAndItsController checks.
    auto *controller = new HelpWindowController;
    QPointer<QWidget> window = controller->window();
    controller->showWindow();
    QVERIFY(QTest::qWaitForWindowExposed(window));

    QCOMPARE(window->pos(), QPoint(0, 0));
    QCOMPARE(window->size(), QSize(780, 760));
    QCOMPARE(window->windowTitle(), QStringLiteral("Tarnwick Help"));
    QVERIFY(window->isWindow());
    QVERIFY(window->windowFlags() & Qt::WindowCloseButtonHint);
    QVERIFY(window->windowFlags() & Qt::WindowMinimizeButtonHint);
    // Unequal minimum and maximum sizes mean the user can resize the window.
    QVERIFY(window->minimumSize() != window->maximumSize());
    QVERIFY(window->findChild<HelpView *>());
    window->close();
}

// A second controller must build its own window and view at the default place, leaving the first
// window's changed geometry as it was.
void HelpWindowTest::eachChoiceOpensAnotherWindowAndLeavesTheFirstAlone()
{
    auto *first = new HelpWindowController;
    QPointer<QWidget> firstWindow = first->window();
    first->showWindow();
    QVERIFY(QTest::qWaitForWindowExposed(firstWindow));
    firstWindow->setGeometry(200, 150, 700, 720);
    // The window system may apply a new geometry later, so it is polled before the second window
    // opens.
    QTRY_COMPARE(firstWindow->geometry(), QRect(200, 150, 700, 720));

    auto *second = new HelpWindowController;
    QPointer<QWidget> secondWindow = second->window();
    second->showWindow();
    QVERIFY(QTest::qWaitForWindowExposed(secondWindow));

    QVERIFY(firstWindow != secondWindow);
    QVERIFY(firstWindow->isVisible());
    QCOMPARE(firstWindow->geometry(), QRect(200, 150, 700, 720));
    QCOMPARE(secondWindow->pos(), QPoint(0, 0));
    QCOMPARE(secondWindow->size(), QSize(780, 760));
    QVERIFY(firstWindow->findChild<HelpView *>() != secondWindow->findChild<HelpView *>());
    firstWindow->close();
    secondWindow->close();
}

void HelpWindowTest::closingAWindowFreesItAndItsController()
{
    QPointer<HelpWindowController> controller = new HelpWindowController;
    QPointer<QWidget> window = controller->window();
    controller->showWindow();
    QVERIFY(QTest::qWaitForWindowExposed(window));

    // close returns true when the window accepts closing; deletion is deferred, hence the polling,
    // and the controller must already be gone once the window is.
    QVERIFY(window->close());
    QTRY_VERIFY(window.isNull());
    QVERIFY(controller.isNull());
}

void HelpWindowTest::textsShowExactlyAsWritten()
{
    HelpView view;
    view.resize(780, 760);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));

    QStringList texts;
    for (QLabel *label : textLabelsTopToBottom(&view)) {
        // Plain text, so any markup-like characters would show as typed instead of being
        // interpreted.
        QCOMPARE(label->textFormat(), Qt::PlainText);
        texts.append(label->text());
    }
    // Three heading lines, the nine steps and two closing lines: 14 in all.
    QCOMPARE(texts.size(), 3 + stepLines.size() + 2);
    QCOMPARE(texts.at(0), QStringLiteral("Tarnwick v1.14 Help"));
    QCOMPARE(texts.at(1), QStringLiteral("This little application will help you to monitor your screen while you are not looking at it."));
    QCOMPARE(texts.at(2), QStringLiteral("Here is how you can use it"));
    QCOMPARE(texts.mid(3, stepLines.size()), stepLines);
    QVERIFY(!texts.at(12).trimmed().isEmpty()); // the thanks, in our own words
    const QString support = texts.at(13);
    QVERIFY(support.startsWith(QStringLiteral("If you need further assistance, please contact our support team at ")));
    QVERIFY(support.endsWith(QLatin1Char('.')));
    // 67 is the length of the fixed prefix, and chopped(1) drops the closing full stop, leaving
    // only the address.
    const QString address = support.mid(67).chopped(1);
    QVERIFY2(address.endsWith(QStringLiteral(".example")), qPrintable(address));
    QVERIFY(address.contains(QLatin1Char('@')));

    QLabel *image = picture(&view);
    QVERIFY(image);
    // The picture must sit below the thanks (index 12) and above the support line (index 13).
    QVERIFY(image->mapTo(&view, QPoint()).y() > textLabelsTopToBottom(&view).at(12)->mapTo(&view, QPoint()).y());
    QVERIFY(image->mapTo(&view, QPoint()).y() < textLabelsTopToBottom(&view).at(13)->mapTo(&view, QPoint()).y());
}

// The six spaces must show as an indent, not only sit in the string: the
// continuation lines start further right than the numbered ones.
void HelpWindowTest::stepLinesKeepTheirIndent()
{
    HelpView view;
    view.resize(780, 760);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));

    const QList<QLabel *> steps = textLabelsTopToBottom(&view).mid(3, stepLines.size());
    // Width of six spaces in the step font; it must be positive, or the check below would pass for
    // any line.
    const int indent = steps.first()->fontMetrics().horizontalAdvance(QStringLiteral("      "));
    QVERIFY(indent > 0);
    for (int line : {4, 5, 8}) {
        QLabel *label = steps.at(line);
        QImage shot = label->grab().toImage();
        // The left edge at mid height is taken as background, which holds because these lines
        // start with spaces.
        const QColor background = shot.pixelColor(0, shot.height() / 2);
        // firstInk shrinks to the leftmost non-background column over all rows; the inner loop
        // stops at the current minimum, so later rows scan only up to it.
        int firstInk = shot.width();
        for (int y = 0; y < shot.height(); ++y)
            for (int x = 0; x < firstInk; ++x)
                if (shot.pixelColor(x, y) != background)
                    firstInk = x;
        // grab() renders at the device pixel ratio, so the column is divided by it to get widget
        // units. Ink must start no further left than the left margin plus six spaces, with 1
        // allowed for rounding: with margin 0 and indent 24, firstInk must be at least 23 at ratio
        // 1, or 46 at ratio 2.
        QVERIFY2(firstInk * 1.0 / shot.devicePixelRatio() >= label->contentsMargins().left() + indent - 1,
                 qPrintable(QStringLiteral("line %1 starts at %2").arg(line + 1).arg(firstInk)));
    }
}

void HelpWindowTest::headingsAreLargerThanTheText()
{
    // Not shown, since only fonts are read. The title must be larger than the second heading, the
    // second heading larger than the intro, and every label from index 3 on must match the intro's
    // size.
    HelpView view;
    const QList<QLabel *> labels = textLabelsTopToBottom(&view);
    const qreal body = labels.at(1)->font().pointSizeF();
    const qreal title = labels.at(0)->font().pointSizeF();
    const qreal title2 = labels.at(2)->font().pointSizeF();
    QVERIFY(title > title2);
    QVERIFY(title2 > body);
    for (int i = 3; i < labels.size(); ++i)
        QCOMPARE(labels.at(i)->font().pointSizeF(), body);
}

// Includes a size narrower than the opening one, so the fixed 250 px width cannot come from
// following the window.
void HelpWindowTest::pictureStaysCentredAndFixedWidthWhenResized_data()
{
    QTest::addColumn<QSize>("size");
    QTest::newRow("as opened") << QSize(780, 760);
    QTest::newRow("wider") << QSize(1400, 900);
    QTest::newRow("narrower") << QSize(600, 1000);
}

void HelpWindowTest::pictureStaysCentredAndFixedWidthWhenResized()
{
    QFETCH(QSize, size);
    auto *controller = new HelpWindowController;
    QPointer<QWidget> window = controller->window();
    controller->showWindow();
    QVERIFY(QTest::qWaitForWindowExposed(window));
    window->resize(size);
    QTRY_COMPARE(window->size(), size);

    QLabel *image = picture(window);
    const QImage source(QStringLiteral(":/help-image"));
    QVERIFY(!source.isNull());
    QCOMPARE(image->width(), 250);
    // The height keeps the source image's aspect ratio at width 250, within 1 px of rounding; a
    // 500x300 source would give 150.
    QVERIFY(qAbs(image->height() - 250.0 * source.height() / source.width()) <= 1.0);
    // The picture's centre in window coordinates must be within 1 px of half the window width.
    const int centre = image->mapTo(window, image->rect().center()).x();
    QVERIFY2(qAbs(centre - window->width() / 2) <= 1, qPrintable(QString::number(centre)));

    // Texts stay at the leading edge.
    QLabel *title = textLabelsTopToBottom(window).first();
    // Any x beyond the title's own left margin would mean the texts were centred like the picture.
    QVERIFY(title->mapTo(window, QPoint()).x() <= title->contentsMargins().left());
    window->close();
}

void HelpWindowTest::leftoverHeightGoesBelowTheContent()
{
    HelpView view;
    view.resize(780, 760);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    const QList<QLabel *> before = textLabelsTopToBottom(&view);
    // geometry() is relative to the label's parent, so an unchanged bottom after a taller resize
    // shows that no extra height went to the labels or the gaps between them, and the first label
    // must still start at the top.
    const int lastBottom = before.last()->geometry().bottom();

    view.resize(780, 1400);
    QTRY_COMPARE(view.height(), 1400);
    QCOMPARE(before.first()->mapTo(&view, QPoint()).y(), 0);
    QCOMPARE(before.last()->geometry().bottom(), lastBottom);
}

void HelpWindowTest::translatedTextsReplaceTheKeysButNotTheTitle()
{
    // QTreeTranslator::load with a locale looks for a file named from the prefix "tarnwick", "_"
    // and the locale name under the :/i18n resource directory, trying shorter locale names if the
    // full one is missing.
    QTranslator german;
    QVERIFY(german.load(QLocale(QLocale::German, QLocale::Germany), QStringLiteral("tarnwick"), QStringLiteral("_"),
                        QStringLiteral(":/i18n")));
    // Installed only while the controller builds its window and removed right after, so the German
    // texts must have been taken when the window was built.
    QCoreApplication::installTranslator(&german);
    auto *controller = new HelpWindowController;
    QPointer<QWidget> window = controller->window();
    QCoreApplication::removeTranslator(&german);

    QCOMPARE(window->windowTitle(), QStringLiteral("Tarnwick Help"));
    const QList<QLabel *> labels = textLabelsTopToBottom(window);
    QCOMPARE(labels.first()->text(), QStringLiteral("Hilfe zu Tarnwick v1.14"));
    // The continuation lines, at label indices 7, 8 and 11, must keep their six leading spaces in
    // the translation too.
    for (int line : {4, 5, 8})
        QVERIFY(labels.at(3 + line)->text().startsWith(QStringLiteral("      ")));
    // The window was never shown, so it is deleted directly instead of closed.
    delete window;
}

// Widths from the smallest the window accepts up to the opening width.
void HelpWindowTest::textStaysWholeAtEveryWidth_data()
{
    QTest::addColumn<int>("width");
    QTest::newRow("narrowest it can take") << 1;
    QTest::newRow("narrower than opened") << 520;
    QTest::newRow("as opened") << 780;
}

// Every text must fit inside what the window shows: no line runs past the
// right edge, and every wrapped text has the height its lines need.
void HelpWindowTest::textStaysWholeAtEveryWidth()
{
    QFETCH(int, width);
    auto *controller = new HelpWindowController;
    QPointer<QWidget> window = controller->window();
    controller->showWindow();
    QVERIFY(QTest::qWaitForWindowExposed(window));
    window->resize(width, 600);
    // A width of 1 is clamped to minimumWidth, so the expected width is the larger of the two.
    QTRY_COMPARE(window->width(), std::max(width, window->minimumWidth()));
    // Gives queued layout updates time to run once the new size is in place.
    QTest::qWait(50);

    auto *view = window->findChild<HelpView *>();
    // Right edges are measured in the view's parent, whose width is the width the labels must fit
    // into.
    QWidget *viewport = view->parentWidget();
    for (QLabel *label : textLabelsTopToBottom(view)) {
        const int right = label->mapTo(viewport, QPoint(label->width(), 0)).x();
        QVERIFY2(right <= viewport->width(), qPrintable(QStringLiteral("%1 ends at %2 of %3")
                                                            .arg(label->text().left(20))
                                                            .arg(right)
                                                            .arg(viewport->width())));
        // heightForWidth gives the height the text needs when wrapped to the label's current
        // width; a smaller height would cut off lines.
        QVERIFY2(label->height() >= label->heightForWidth(label->width()), qPrintable(label->text().left(20)));
    }
    window->close();
}

QTEST_MAIN(HelpWindowTest)
#include "HelpWindowTest.moc"
