/*
 * Holds the program's commands as data: each row ties a menu item to its place in the main window,
 * to the function it runs and, for some, to a toolbar button. The main window walks the rows in
 * order to build its menus, then takes the rows that have a button and sorts them by left edge for
 * the toolbar. Row order therefore fixes the menus, while the x value alone fixes the buttons.
 * Indicator rows carry a channel in place of the two member pointers, and their items go into
 * arrays indexed by that channel.
 */
#include "app/command_table.h"

#include "app/main_window.h"
#include "app/program_commands.h"
#include "chart/colours_window.h"
#include "desktop/about_box.h"
#include "device/port_window.h"
#include "settings/inputs_window.h"
#include "settings/offsets_window.h"
#include "settings/readings_window.h"
#include "supervision/alarms_window.h"
#include "supervision/outputs_window.h"

// The table is a function-local static, built on the first call and shared by later ones, so
// pointers to its rows stay valid while the program runs. A row that stops after the run function
// has no button, because the remaining members default to null and zero. Two rows may run one
// function, as both "Стоп" items run stopPolling, but each needs its own action member, or the
// second item would overwrite the first. A row with channel 0 must set action, since the window
// follows that pointer; channels 1 to 5 leave it null. Left edges 48 apart leave 7 pixels between
// buttons 41 wide.
const std::vector<Command> &commandTable()
{
    using M = CommandMenu;
    using W = MainWindow;
    using P = ProgramCommands;
    using Ws = ProgramWindows;
    using I = CommandIcon;
    // clang-format off
    static const std::vector<Command> table = {
        // "Измерения" (measurements)
        {M::Measure, false, "N2", "Старт", I::Start, 0, &W::startAction, &P::startPolling,
         &W::startButton, "BitBtn1", 8, "Старт"},
        {M::Measure, false, "N3", "Стоп", I::Stop, 0, &W::stopAction, &P::stopPolling,
         &W::stopButton, "BitBtn2", 56, "Стоп"},
        {M::Measure, true, "N5", "Сохранить", I::SaveChart, 0, &W::saveChartAction, &P::saveChartPicture,
         &W::saveChartButton, "BitBtn11", 392, "Сохранить график в файл"},
        {M::Measure, false, "N8", "Просмотр", I::ViewFile, 0, &W::viewPictureAction, &P::viewPictureFile,
         &W::viewPictureButton, "BitBtn10", 344, "Просмотр из файла"},
        {M::Measure, false, "N9", "Печать", I::Print, 0, &W::printChartAction, &P::printChart,
         &W::printChartButton, "BitBtn12", 440, "Печать с экрана"},
        {M::Measure, false, "historyItem", "История…", I::History, 0, &W::historyAction, &P::showHistory},
        {M::Measure, true, "N11", "Выход", I::Exit, 0, &W::exitAction, &P::exitProgram,
         &W::exitButton, "BitBtn5", 775, "Выход"},
        // "Настройка" (setup)
        {M::Setup, false, "COM1", "COM-порт", I::PortSetup, 0, &W::portSetupAction, &P::show<&Ws::portWindow>,
         &W::portSetupButton, "BitBtn3", 104, "Настройка порта"},
        {M::Setup, false, "N13", "Входы", I::Inputs, 0, &W::inputsAction, &P::show<&Ws::inputsWindow>,
         &W::inputsButton, "BitBtn4", 152, "Настройка входов"},
        {M::Setup, false, "N37", "Выходы", I::Outputs, 0, &W::outputsAction, &P::show<&Ws::outputsWindow>,
         &W::outputsButton, "BitBtn22", 200, "Настройка выходов"},
        {M::Setup, false, "N23", "Эмуляция", I::Emulation, 0, &W::emulationAction, &P::toggleEmulation,
         &W::emulationButton, "BitBtn9", 296, "Эмуляция ( вкл / выкл )"},
        {M::Setup, false, "N6", "Смещения", I::Offsets, 0, &W::offsetsAction, &P::show<&Ws::offsetsWindow>,
         &W::offsetsButton, "BitBtn13", 488, "Смещения (корректировка)"},
        {M::Setup, false, "N35", "Показания", I::Readings, 0, &W::readingsAction, &P::show<&Ws::readingsWindow>,
         &W::readingsButton, "BitBtn20", 536, "Настройка показаний"},
        {M::Setup, false, "N36", "Сигнализация", I::Alarm, 0, &W::alarmsAction, &P::show<&Ws::alarmsWindow>,
         &W::alarmsButton, "BitBtn21", 584, "Сигнализация"},
        // "Индикаторы" (indicators); "Главное окно" (main window) sets the colours
        {M::Indicators, false, "N22", "Главное окно", I::MainWindow, 0, &W::coloursAction, &P::show<&Ws::coloursWindow>,
         &W::coloursButton, "BitBtn8", 248, "Настройка цвета"},
        {M::Indicators, false, "N7", "Свернуть окно", I::ToTray, 0, &W::foldToTrayAction, &P::foldToTray,
         &W::foldToTrayButton, "BitBtn19", 632, "Свернуть в трей"},
        {M::Indicators, false, "N15", " канал", I::Indicator, 1, nullptr, nullptr},
        {M::Indicators, false, "N21", " канал", I::Indicator, 2, nullptr, nullptr},
        {M::Indicators, false, "N31", " канал", I::Indicator, 3, nullptr, nullptr},
        {M::Indicators, false, "N41", " канал", I::Indicator, 4, nullptr, nullptr},
        {M::Indicators, false, "N51", " канал", I::Indicator, 5, nullptr, nullptr},
        // "Помощь" (help)
        {M::Help, false, "N17", "Справка", I::Help, 0, &W::helpAction, &P::showHelp,
         &W::helpButton, "BitBtn7", 679, "Справка"},
        {M::Help, false, "N18", "О программе", I::About, 0, &W::aboutAction, &P::show<&Ws::aboutBox>,
         &W::aboutButton, "BitBtn6", 727, "Об авторах"},
        // The notification-area icon's menu
        {M::Tray, false, "PopupExit", "Выход", I::Exit, 0, &W::trayExitAction, &P::exitProgram},
        {M::Tray, true, "N19", "канал", I::Indicator, 1, nullptr, nullptr},
        {M::Tray, false, "N20", "канал", I::Indicator, 2, nullptr, nullptr},
        {M::Tray, false, "N24", "канал", I::Indicator, 3, nullptr, nullptr},
        {M::Tray, false, "N25", "канал", I::Indicator, 4, nullptr, nullptr},
        {M::Tray, false, "N26", "канал", I::Indicator, 5, nullptr, nullptr},
        {M::Tray, true, "PopupStop", "Стоп", I::Stop, 0, &W::trayStopAction, &P::stopPolling},
        {M::Tray, false, "PopupStart", "Старт", I::Start, 0, &W::trayStartAction, &P::startPolling},
        {M::Tray, true, "PopupRestore", "Развернуть", I::Restore, 0, &W::restoreFromTrayAction, &P::restoreFromTray},
    };
    // clang-format on
    return table;
}
