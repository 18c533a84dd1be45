#include "support/port_steps.h"

#include "device/tform2.h"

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
    TForm2 &f = t.form2();
    QTest::mouseClick(f.Button1, Qt::LeftButton);
    f.ComboBox1->setEditText(QString());
    QTest::keyClicks(f.ComboBox1, path);
    f.ComboBox2->setCurrentIndex(f.ComboBox2->findText("9600"));
    QTest::mouseClick(f.Button2, Qt::LeftButton);
}
