#include "app/program.h"

#include "app/hints.h"
#include "app/tform1.h"
#include "device/tform2.h"
#include "supervision/tform10.h"
#include "supervision/tform8.h"

#include <QLineEdit>

#include <QWidget>

Program::Program(PlatformServices services)
    : platform(std::move(services)), m_events(std::make_unique<ApplicationEvents>())
{
}

Program::~Program()
{
    // Later windows may refer to earlier ones: destroy in reverse order.
    while (!m_windows.empty())
        m_windows.pop_back();
}

template <class W>
W *Program::create()
{
    auto window = std::make_unique<W>(*this);
    W *raw = window.get();
    m_windows.push_back(std::move(window));
    return raw;
}

void Program::start()
{
    // The record starts zero-filled; the main window gives it its start values
    // before any other window exists, and each later window reads them.
    state = MeasurementState{};
    forms.form1 = create<TForm1>();
    forms.form2 = create<TForm2>();
    forms.form8 = create<TForm8>();
    forms.form10 = create<TForm10>(); // the last window created
    // Fill the status panels once; from now on they follow the hint.
    forms.form1->ApplicationEvents1Hint();
}

QString Program::linkStatusText() const
{
    return forms.form2->Edit1->text();
}
