#pragma once

#include "widgets/command_icons.h"

#include <vector>

class MainWindow;
class ProgramCommands;
class QAction;
class QToolButton;

// The menus a command's item stands in: the menu bar's four, and the menu of
// the notification-area icon.
enum class CommandMenu { Measure, Setup, Indicators, Help, Tray };

// One command of the main window: its menu item, the toolbar button that runs
// it too (where it has one), and what it runs.
struct Command {
    CommandMenu menu;
    bool separatorBefore; // a separator line above the item
    const char *itemName; // the item's objectName
    const char *caption;
    CommandIcon icon;
    // 1..5 for an indicator's item, which toggles that indicator and lives in
    // the window's indicator arrays; 0 for the others.
    int channel;
    // Where the main window keeps the item; null for an indicator's item.
    QAction *MainWindow::*action;
    // What the item runs; null for an indicator's item.
    void (ProgramCommands::*run)();
    // The toolbar button: where the window keeps it, its objectName, left edge
    // and hint. No button where button is null.
    QToolButton *MainWindow::*button = nullptr;
    const char *buttonName = nullptr;
    int buttonX = 0;
    const char *hint = nullptr;
};

// Every command in menu order: the menu bar's menus left to right, then the
// notification-area icon's menu. The main window builds its menus and toolbar
// from it, and ProgramCommands connects the items through it.
const std::vector<Command> &commandTable();
