/*
 * Gives the program and its commands one shared set of pointers to the windows, with forward
 * declarations in place of the window headers.
 */
#pragma once

class MainWindow;
class PortWindow;
class InputsWindow;
class PictureViewer;
class ColoursWindow;
class OffsetsWindow;
class ReadingsWindow;
class AlarmsWindow;
class AboutBox;
class OutputsWindow;

// Every window of the program but the indicators, each created once at
// start-up.
struct ProgramWindows {
    // These pointers own nothing: Program holds the windows, and each pointer stays null until
    // start creates its window.
    MainWindow *mainWindow = nullptr;
    PortWindow *portWindow = nullptr;
    InputsWindow *inputsWindow = nullptr;
    PictureViewer *pictureViewer = nullptr;
    ColoursWindow *coloursWindow = nullptr;
    OffsetsWindow *offsetsWindow = nullptr;
    ReadingsWindow *readingsWindow = nullptr;
    AlarmsWindow *alarmsWindow = nullptr;
    AboutBox *aboutBox = nullptr;
    OutputsWindow *outputsWindow = nullptr;
};
