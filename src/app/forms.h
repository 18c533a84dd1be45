#pragma once

class TForm1;
class TForm2;
class TForm3;
class TForm6;
class TForm7;

// Every window of the program, each created once at start-up.
struct Forms {
    TForm1 *form1 = nullptr;
    TForm2 *form2 = nullptr;
    TForm3 *form3 = nullptr;
    TForm6 *form6 = nullptr;
    TForm7 *form7 = nullptr;
};
