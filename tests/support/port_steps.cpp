/*
 * Sets up a TestProgram on the real serial service and drives its port window with mouse clicks
 * and key strokes.
 */
#include "support/port_steps.h"

#include "device/port_window.h"

#include <QComboBox>
#include <QPushButton>
#include <QTest>

TestProgram::Options realPortOptions()
{
    TestProgram::Options o;
    o.realSerialPort = true;
    return o;
}

void openPortAsUser(TestProgram &t, const QString &path)
{
    PortWindow &f = t.portWindow();
    QTest::mouseClick(f.scanPortsButton, Qt::LeftButton);
    // Cleared first because typed keys are added to whatever the box already shows.
    f.portComboBox->setEditText(QString());
    QTest::keyClicks(f.portComboBox, path);
    f.speedComboBox->setCurrentIndex(f.speedComboBox->findText("9600"));
    QTest::mouseClick(f.openPortButton, Qt::LeftButton);
}
