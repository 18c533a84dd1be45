#pragma once

class TForm1;
class TForm2;
class TForm8;
class TForm10;

// Every window of the program, each created once at start-up.
struct Forms {
    TForm1 *form1 = nullptr;
    TForm2 *form2 = nullptr;
    TForm8 *form8 = nullptr;
    TForm10 *form10 = nullptr;
};
