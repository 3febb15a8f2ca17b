/*
 * Table-driven check of shouldQuitWhenContentDisappears. Each row builds real QWindows in the
 * listed states and passes them in order, then compares the verdict with the quits column. The
 * rows expect a quit exactly when a first window exists and is not minimised, whatever state any
 * later window is in.
 */
#include "app/QuitRule.h"

#include <QTest>
#include <QWindow>

#include <memory>
#include <vector>

class QuitRuleTest : public QObject
{
    Q_OBJECT

private slots:
    void decidesOnTheFirstWindowOnly_data();
    void decidesOnTheFirstWindowOnly();
};

void QuitRuleTest::decidesOnTheFirstWindowOnly_data()
{
    QTest::addColumn<QList<Qt::WindowStates>>("states");
    QTest::addColumn<bool>("quits");

    const Qt::WindowStates normal = Qt::WindowNoState;
    const Qt::WindowStates minimised = Qt::WindowMinimized;
    const Qt::WindowStates maximised = Qt::WindowMaximized;
    // Minimised over maximised still counts as minimised: the row using it expects no quit.
    const Qt::WindowStates minimisedFromMaximised = Qt::WindowMinimized | Qt::WindowMaximized;

    QTest::newRow("no window") << QList<Qt::WindowStates>{} << false;
    QTest::newRow("first normal") << QList{normal} << true;
    QTest::newRow("first maximised") << QList{maximised} << true;
    QTest::newRow("first minimised") << QList{minimised} << false;
    QTest::newRow("first minimised from maximised") << QList{minimisedFromMaximised} << false;
    QTest::newRow("first minimised, others normal") << QList{minimised, normal, normal} << false;
    QTest::newRow("first normal, others minimised") << QList{normal, minimised} << true;
}

void QuitRuleTest::decidesOnTheFirstWindowOnly()
{
    QFETCH(QList<Qt::WindowStates>, states);
    QFETCH(bool, quits);

    // The unique_ptrs own the windows for the whole row, while QWindowList holds only raw pointers
    // into them, so the owners must outlive the call.
    std::vector<std::unique_ptr<QWindow>> owned;
    QWindowList windows;
    for (Qt::WindowStates state : states) {
        owned.push_back(std::make_unique<QWindow>());
        owned.back()->setWindowStates(state);
        windows.append(owned.back().get());
    }
    QCOMPARE(shouldQuitWhenContentDisappears(windows), quits);
}

QTEST_MAIN(QuitRuleTest)
#include "QuitRuleTest.moc"
