#include "app/program.h"

#include "widgets/frame_pacer.h"
#include "widgets/hints.h"
#include "app/tform1.h"
#include "chart/tform5.h"
#include "device/tform2.h"
#include "indicators/indicator_window.h"
#include "settings/settings_section.h"
#include "settings/tform3.h"
#include "settings/tform6.h"
#include "settings/tform7.h"
#include "supervision/tform10.h"
#include "supervision/tform8.h"

#include <QLineEdit>

#include <QWidget>
#include <type_traits>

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
    new FramePacer(raw); // owned by the window
    m_windows.push_back(std::move(window));
    if constexpr (std::is_base_of_v<ColourView, W>)
        colourViews.push_back(raw);
    if constexpr (std::is_base_of_v<SettingsSection, W>)
        settingsSections.push_back(raw);
    return raw;
}

void Program::start()
{
    // The record starts zero-filled; the main window gives it its start values
    // before any other window exists, and each later window reads them.
    state = MeasurementState{};
    colourViews.clear();
    forms.form1 = create<TForm1>();
    forms.form2 = create<TForm2>();
    forms.form3 = create<TForm3>();
    forms.form5 = create<TForm5>();
    forms.form6 = create<TForm6>();
    forms.form7 = create<TForm7>();
    forms.form8 = create<TForm8>();
    forms.form11 = create<TForm11>();
    forms.form12 = create<TForm12>();
    forms.form13 = create<TForm13>();
    forms.form14 = create<TForm14>();
    forms.form15 = create<TForm15>();
    forms.form10 = create<TForm10>(); // the last window created
    // Fill the status panels once; from now on they follow the hint.
    forms.form1->ApplicationEvents1Hint();
}

IndicatorWindow *Forms::indicator(int k) const
{
    const std::array<IndicatorWindow *, 5> all = {form11, form12, form13, form14, form15};
    return all.at(std::size_t(k - 1));
}

QString Program::linkStatusText() const
{
    return forms.form2->Edit1->text();
}
