#include "app/program.h"

#include "app/tform1.h"
#include "chart/tform5.h"
#include "desktop/tform9.h"
#include "device/polling_link.h"
#include "device/tform2.h"
#include "recording/detail_log.h"
#include "recording/tform4.h"
#include "settings/settings_file.h"
#include "settings/settings_section.h"
#include "settings/tform3.h"
#include "settings/tform6.h"
#include "settings/tform7.h"
#include "supervision/tform10.h"
#include "supervision/tform8.h"
#include "widgets/frame_pacer.h"
#include "widgets/hints.h"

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

template <class W> W *Program::add(std::unique_ptr<W> window)
{
    W *raw = window.get();
    new FramePacer(raw); // owned by the window
    m_windows.push_back(std::move(window));
    if constexpr (std::is_base_of_v<ColourView, W>)
        colourViews.push_back(raw);
    if constexpr (std::is_base_of_v<SettingsSection, W>)
        settingsSections.push_back(raw);
    return raw;
}

template <class W> W *Program::indicator(int k)
{
    W *w = add(std::make_unique<W>(state, platform, *forms.form1, indicators));
    indicators.at(std::size_t(k - 1)) = w;
    return w;
}

void Program::start()
{
    // The record starts zero-filled; the main window gives it its start values
    // before any other window exists, and each later window reads them.
    state = MeasurementState{};
    colourViews.clear();
    settingsSections.clear();
    indicators = {};
    RemoveStaleSettingsTemporaries();
    TForm1 *main = forms.form1 = add(std::make_unique<TForm1>(*this));
    ErrorReport &errors = *platform.errors;
    link = std::make_unique<PollingLink>(state, *platform.serial, *main->Timer1, *main->Timer2,
                                         errors);
    detailLog = std::make_unique<DetailLog>(state, main->logControls(), *platform.clock, errors);
    detailLog->removeStaleTemporaries();
    main->attachEngine(*link, *detailLog);

    forms.form2 = add(std::make_unique<TForm2>(state, platform, *link));
    forms.form3 = add(std::make_unique<TForm3>(state, platform));
    forms.form4 = add(std::make_unique<TForm4>(platform));
    forms.form5 = add(std::make_unique<TForm5>(state, platform, colourViews));
    QObject::connect(forms.form5, &TForm5::redrawWanted, main,
                     guarded(errors, [main] { main->Button3Click(); }));
    forms.form6 = add(std::make_unique<TForm6>(state, platform, *main));
    forms.form7 = add(std::make_unique<TForm7>(state, platform, *main, settingsSections));
    forms.form8 = add(std::make_unique<TForm8>(state, platform, *main));
    forms.form9 = add(std::make_unique<TForm9>(platform));
    forms.form11 = indicator<TForm11>(1);
    forms.form12 = indicator<TForm12>(2);
    forms.form13 = indicator<TForm13>(3);
    forms.form14 = indicator<TForm14>(4);
    forms.form15 = indicator<TForm15>(5);
    forms.form10 = add(std::make_unique<TForm10>(state, platform, *main, *link)); // the last window
    // Fill the status panels once; from now on they follow the hint.
    main->ApplicationEvents1Hint();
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
